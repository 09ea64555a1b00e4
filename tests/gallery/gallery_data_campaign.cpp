// Gallery pages of the debt-reminder campaign: the composer (with and without phones, the editor
// open) and the progress (running, held, done, stopped), over a local fake backend.

#include "app/data/ui/whatsapp_campaign_screen.h"
#include "app/data/whatsapp_campaign_state.h"
#include "app/kit/overlay_host.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "tests/gallery/gallery.h"
#include "tests/gallery/gallery_session.h"
#include "tests/support/fake_backend.h"

#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::gallery;
using namespace Qt::StringLiterals;

namespace {

// Shows the campaign screen in seven states by running it on a controller whose backend replies
// are scripted here. debtsOf and campaignOf build the reply bodies, and campaignPage installs
// them, creates the screen and, where needed, opens the editor or triggers a poll once loading is
// over. The ended campaigns take two steps, a running reply first and the final one on the poll.
// Each registrar also carries a check that tells when its page has reached the state to be shown.
SessionUser campaignUser()
{
    SessionUser user;
    user.id = u"15"_s;
    user.username = u"ahmed.k"_s;
    user.displayName = tr2("أحمد كريم", "Ahmed Karim");
    user.role = u"admin"_s;
    return user;
}

// Builds the debts reply from six fixed customers. With phones set to false every number is sent
// empty. With true, two customers still have none, so the composer meets a mixed list. The row
// "karrar" has no display name and a number with spaces in it.
JsonValue debtsOf(bool phones)
{
    const struct
    {
        const char* user;
        const char* ar;
        const char* en;
        const char* phone;
        qint64 total;
    } rows[] = {
        {"ali.h", "علي حسين", "Ali Hussein", "07701234567", 105000},
        {"omar.s", "عمر سالم", "Omar Salem", "07809876543", 70000},
        {"zainab.m", "زينب محمد", "Zainab Mohammed", "", 140000},
        {"karrar", "", "", "0771 555 0101", 35000},
        {"huda.a", "هدى عباس", "Huda Abbas", "07501112233", 25000},
        {"mustafa.q", "مصطفى قاسم", "Mustafa Qasim", "", 60000},
    };
    JsonArray debts;
    for (const auto& r : rows) {
        JsonObject d;
        d["username"] = r.user;
        d["display_name"] = jsonString(tr2(r.ar, r.en));
        d["phone_number"] = phones ? r.phone : "";
        d["total_debt_full"] = r.total;
        // Has to match the number of months in the loop below, which adds one unpaid item for
        // each.
        d["monthly_debt_count"] = 2;
        JsonArray items;
        for (const char* month : {"2026-10", "2026-11"}) {
            JsonObject item;
            item["type"] = "monthly";
            item["month_key"] = month;
            // The total is split evenly over the two months, for example 105000 into 52500 and
            // 52500. An odd total would lose one unit in the integer division, and the items would
            // no longer add up to total_debt_full.
            item["amount_full"] = r.total / 2;
            items.push_back(item);
        }
        d["unpaid_items"] = items;
        debts.push_back(d);
    }
    JsonObject data;
    data["router"] = JsonObject{{"id", "7"}, {"name", "Tower"}};
    data["summary"] = JsonObject{};
    data["debts"] = debts;
    return data;
}

// Builds a campaign reply with six recipients whose states follow from the arguments. A status of
// "done" decides the states by itself, so stoppedHalfway counts only for the other statuses.
JsonValue campaignOf(const char* status, const char* note, bool stoppedHalfway)
{
    const char* names[][2] = {{"علي حسين", "Ali Hussein"}, {"عمر سالم", "Omar Salem"}, {"كرار", "Karrar"},
        {"هدى عباس", "Huda Abbas"}, {"سجاد ناصر", "Sajjad Naser"}, {"نور الهدى", "Noor Alhuda"}};
    // Matched by index with the names and the states. The short third number belongs to the
    // recipient that is skipped with "invalid_phone" in all three lists.
    const char* phones[] = {"07701234567", "07809876543", "0771", "07501112233", "07712223344", "07823334455"};
    // Compares the characters. Using == on two char pointers would compare addresses.
    const bool done = std::string_view(status) == "done";
    QStringList states;
    if (done)
        states = {u"sent"_s, u"sent"_s, u"skipped"_s, u"sent"_s, u"failed"_s, u"sent"_s};
    else if (stoppedHalfway)
        states = {u"sent"_s, u"sent"_s, u"skipped"_s, u"cancelled"_s, u"cancelled"_s, u"cancelled"_s};
    else
        states = {u"sent"_s, u"sent"_s, u"skipped"_s, u"queued"_s, u"waiting"_s, u"waiting"_s};
    JsonArray items;
    // Counted from the states so that the summary cannot disagree with the items. A done campaign
    // gives sent 4, skipped 1 and failed 1, which add up to the total of 6. A state that does not
    // occur gets no key at all.
    QMap<QString, qint64> counts;
    for (int i = 0; i < 6; ++i) {
        JsonObject item;
        item["u"] = "user" + std::to_string(i);
        item["n"] = jsonString(tr2(names[i][0], names[i][1]));
        item["p"] = phones[i];
        item["s"] = jsonString(states[i]);
        if (states[i] == u"skipped")
            item["e"] = "invalid_phone";
        if (states[i] == u"failed")
            item["e"] = "not_on_whatsapp";
        items.push_back(item);
        counts[states[i]] += 1;
    }
    JsonObject countsJson;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        countsJson[it.key().toStdString()] = it.value();
    JsonObject campaign;
    campaign["id"] = 41;
    campaign["status"] = status;
    campaign["note"] = note;
    campaign["total"] = 6;
    campaign["counts"] = countsJson;
    campaign["items"] = items;
    return JsonObject{{"campaign", campaign}};
}

// `later`: what the first poll brings (a campaign that ended is shown only after running).
QWidget* campaignPage(
    bool phones, const JsonValue& campaign, bool openEditor = false, std::optional<JsonValue> later = std::nullopt)
{
    auto* root = new QWidget;
    std::shared_ptr<LocalStore> store = freshGalleryStore();
    // Without a store there is no screen to build. The bare root is returned, and loaded then
    // stays false because it finds no screen in it.
    if (!store)
        return root;
    // Captures by value, so the replies do not depend on this function's arguments still being
    // alive when the script runs.
    const auto script = [phones, campaign, later](test::FakeBackend& b) {
        b.setDefault(u"orvex-api/debts/list.php"_s, test::FakeReply::success(debtsOf(phones)));
        b.setDefault(u"orvex-api/whatsapp/get_settings.php"_s, test::FakeReply::success(JsonObject{}));
        // Queued ahead of the default, so the first request gets the running campaign and later
        // ones get the ended campaign.
        if (later)
            b.enqueue(u"orvex-api/whatsapp/campaign.php"_s, test::FakeReply::success(campaign));
        b.setDefault(u"orvex-api/whatsapp/campaign.php"_s, test::FakeReply::success(later ? *later : campaign));
    };
    AppController* controller = galleryController(root, store, campaignUser(), script, onGalleryTower);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new WhatsAppCampaignScreen(*controller, u"orvex"_s);
    layout->addWidget(screen);
    OverlayHost::install(root);
    // The editor is opened only after loading has finished, as the second function is the
    // condition for running the first.
    if (openEditor)
        whenSettled(
            root, [screen] { screen->setEditorOpen(true); }, [screen] { return !screen->state().isLoading(); });
    // Polls by hand once the first campaign has arrived, which brings in the second reply.
    if (later)
        whenSettled(
            root, [screen] { screen->state().pollTick(); }, [screen] { return bool(screen->state().campaign()); });
    return root;
}

// True once the screen exists, has stopped loading and has also left its "loading" view. The null
// check covers a root that was returned without a screen.
bool loaded(QWidget* root)
{
    auto* screen = root->findChild<WhatsAppCampaignScreen*>();
    return screen && !screen->state().isLoading() && screen->currentView() != u"loading";
}

// An object without a "campaign" key, which leads to the composer instead of the progress view.
const JsonValue kNoCampaign = JsonObject{};

GalleryRegistrar composer{
    {u"whatsapp-campaign-composer"_s, [] { return campaignPage(true, kNoCampaign); }, {420, 900}, loaded}};
GalleryRegistrar composerNoPhones{
    {u"whatsapp-campaign-composer-no-phones"_s, [] { return campaignPage(false, kNoCampaign); }, {420, 900}, loaded}};
GalleryRegistrar composerEditor{
    {u"whatsapp-campaign-composer-editor"_s, [] { return campaignPage(true, kNoCampaign, true); }, {420, 1100},
        [](QWidget* root) {
            // loaded must come first in the condition below, because it rules out a null screen
            // before the next calls use the pointer.
            auto* screen = root->findChild<WhatsAppCampaignScreen*>();
            return loaded(root) && screen->isEditorOpen() && screen->composerHeaderSettled();
        }}};
GalleryRegistrar running{{u"whatsapp-campaign-running"_s,
    [] { return campaignPage(true, campaignOf("running", "", false)); }, {420, 900}, loaded}};
// Differs from the running page only in its note, "not_connected". The recipients and their states
// are the same.
GalleryRegistrar held{{u"whatsapp-campaign-held"_s,
    [] { return campaignPage(true, campaignOf("running", "not_connected", false)); }, {420, 900}, loaded}};
GalleryRegistrar finished{{u"whatsapp-campaign-done"_s,
    [] { return campaignPage(true, campaignOf("running", "", false), false, campaignOf("done", "", false)); },
    {420, 900},
    [](QWidget* root) {
        // loaded is already true while the first, running reply is on show, so this check also
        // waits until the campaign has stopped running.
        auto* screen = root->findChild<WhatsAppCampaignScreen*>();
        return loaded(root) && screen->state().campaign() && !screen->state().campaign()->isRunning();
    }}};
// Passing true for stoppedHalfway turns the last three recipients into cancelled ones, after two
// sent and one skipped.
GalleryRegistrar stopped{{u"whatsapp-campaign-stopped"_s,
    [] { return campaignPage(true, campaignOf("running", "", false), false, campaignOf("cancelled", "", true)); },
    {420, 900},
    [](QWidget* root) {
        auto* screen = root->findChild<WhatsAppCampaignScreen*>();
        return loaded(root) && screen->state().campaign() && !screen->state().campaign()->isRunning();
    }}};

} // namespace
