// Gallery pages of the debts tab: the manager's and the collector's screen, a card open with its
// items and partial payments, and the undo banner over the screen.

#include "app/base/deployment.h"
#include "app/base/detach.h"
#include "app/base/in_app_banner.h"
#include "app/base/texts.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/ui/debts_screen.h"
#include "app/kit/in_app_banner_view.h"
#include "app/kit/overlay_host.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/session/startup_state.h"
#include "app/store/guide_seen_store.h"
#include "app/store/prefs_store.h"
#include "tests/gallery/gallery.h"
#include "tests/gallery/gallery_session.h"
#include "tests/support/fake_backend.h"

#include <QLineEdit>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::gallery;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Returns only the value that belongs under "data"; debtsController wraps it in the success
// envelope and the screen gets it through the fake backend. The debtors cover separate states:
// deleted, with a phone and a note, with a locked partial payment, disabled, and with an empty
// display name. The summary is written by hand and has to follow the debts: 25 + 82 + 60 + 50 + 30
// gives the 247.0 of total_debts_k.
QByteArray debtsReply()
{
    const bool ar = languageCodeOf() == u"ar";
    // The chosen text goes into the JSON unescaped, so it must not hold a double quote or a
    // backslash, or the whole reply stops being valid JSON.
    const auto n = [ar](const char* a, const char* e) { return QString::fromUtf8(ar ? a : e); };
    // The literal is cut wherever a name or a note goes in, with the opening quote at the end of
    // one piece and the closing quote at the start of the next. Totals agree with their items:
    // ali.hassan has 3 x 25000 + 7000 = 82000, and noor has 35000 + 40000 less the 15 thousand
    // already paid, which is 60000.
    return QString(
        uR"({"router":{"id":"7","name":"Tower"},"summary":{"debtors_count":5,"total_debts_k":247.0,"total_debts_full":247000},
"pending_by_user":{"ali.hassan":10000},
"debts":[
{"username":"sami","display_name":")"_s
        + n("سامي جبار", "Sami Jabbar") + uR"(","total_debt_k":25.0,"total_debt_full":25000,
 "monthly_debt_count":1,"deleted":true,"unpaid_items":[{"type":"monthly","month_key":"2026-11","amount_k":25.0,"amount_full":25000,
 "activation_date":"2026-11-04 18:20:00"}]},
{"username":"ali.hassan","display_name":")"_s
        + n("علي حسن (محل الجسر)", "Ali Hassan (bridge shop)") + uR"(","phone_number":"07701234567",
 "note":")"_s
        + n("يدفع نهاية الشهر", "pays at the end of the month") + uR"(","total_debt_k":82.0,"total_debt_full":82000,
 "monthly_debt_count":3,"special_debt_count":1,"toggle_available":true,"unpaid_items":[
 {"type":"monthly","month_key":"2026-09","amount_k":25.0,"amount_full":25000,"activation_date":"2026-09-03 10:05:00","row_username":"ali.hassan","plan":"Plus"},
 {"type":"monthly","month_key":"2026-10","amount_k":25.0,"amount_full":25000,"activation_date":"2026-10-03 10:05:00","row_username":"ali.hassan~2","plan":"Plus"},
 {"type":"monthly","month_key":"2026-11","amount_k":25.0,"amount_full":25000,"activation_date":"2026-11-03 10:05:00","row_username":"ali.hassan~3","plan":"Plus","transfer_serial":"T-991","carried_until":"2026-11-20 00:00:00"},
 {"type":"special","id":"s1","note":")"_s
        + n("راوتر جديد", "New router") + uR"(","amount_k":7.0,"amount_full":7000}]},
{"username":"noor","display_name":")"_s
        + n("نور الهدى", "Noor Alhuda") + uR"(","total_debt_k":60.0,"total_debt_full":60000,
 "monthly_debt_count":2,"partial_paid_k":15.0,"partial_locked":true,"unpaid_items":[
 {"type":"monthly","month_key":"2026-10","amount_k":35.0,"amount_full":35000},{"type":"monthly","month_key":"2026-11","amount_k":40.0,"amount_full":40000}]},
{"username":"kareem","display_name":")"_s
        + n("كريم", "Kareem") + uR"(","total_debt_k":50.0,"total_debt_full":50000,"is_user_disabled":true,
 "monthly_debt_count":2,"unpaid_items":[{"type":"monthly","month_key":"2026-10","amount_k":25.0,"amount_full":25000},
 {"type":"monthly","month_key":"2026-11","amount_k":25.0,"amount_full":25000,"restored_from":"kareem-old"}]},
{"username":"hadi","display_name":"","total_debt_k":30.0,"total_debt_full":30000,"special_debt_count":1,
 "unpaid_items":[{"type":"special","id":"s2","amount_k":30.0,"amount_full":30000}]}
]})"_s)
        .toUtf8();
}

// Makes a session for the given role over a fake backend and starts loading the debts. It returns
// without waiting for that load, so callers that need a card have to wait until the screen has it.
AppController* debtsController(QWidget* owner, const QString& role, const QStringList& granted)
{
    SessionUser user;
    user.id = u"g9"_s;
    user.username = u"ahmed"_s;
    user.role = role;
    // Only granted keys get an entry; a key left out is absent from the map, not stored as false.
    for (const QString& key : granted)
        user.permissions.insert(key, true);
    auto* controller = galleryController(
        owner, freshGalleryStore(), user,
        [](FakeBackend& backend) {
            // The body is joined as text: the envelope up to "data", then debtsReply, then the
            // brace that closes the envelope.
            backend.setDefault(u"orvex-api/debts/list.php"_s,
                FakeReply::raw(
                    200, R"({"status":"success","message":"","data":)" + debtsReply() + "}", "application/json"));
            // This request is answered with a failure, so no user record comes back from it that
            // could differ from the role and permissions set above.
            backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        },
        onGalleryTower);
    detach(debtsOf(controller->registry()).refreshDebts(true));
    return controller;
}

// Puts the debts screen alone in a column without margins. The usernames in open are cards to
// unfold, and banner adds the overlay host and the undo banner; all of it hangs under root, which
// the caller receives while the debts may still be loading.
QWidget* debtsPage(const QString& role, const QStringList& granted, const QStringList& open, bool banner)
{
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    AppController* controller = debtsController(root, role, granted);
    // With an overlay host the screen would start its tours over the page, and the capture's timing
    // would decide whether they show: the user of this page has finished them.
    if (banner)
        controller->store().prefs()->set(guidesSeenKey(controller->state().user->id), u"[\"debts\",\"debts_card\"]"_s);
    // Built after the guides entry has been written, so the screen finds the tours finished from
    // its first look at the store.
    auto* screen = new DebtsScreen(controller);
    column->addWidget(screen);
    if (banner) {
        // The host and the held countdowns are set up before the settled step further down shows
        // the banner, so both are in place when it appears.
        installInAppBannerHost(OverlayHost::install(root), InAppBanner::instance());
        holdBannerCountdowns(root);
    }
    // The cards stay open as a user keeps them, also when a later load builds the list again.
    duringSettle(root, [screen, open] {
        // A card that is not loaded yet is passed over and gets its turn on a later run. The
        // isExpanded check is what allows repeated runs: toggleExpanded flips the state, so a
        // second call without the check would close the card again.
        for (const QString& username : open)
            if (DebtListEntry* card = screen->card(username); card && !card->isExpanded())
                card->toggleExpanded();
    });
    // The banner waits for ali.hassan's card, since its text speaks of his debt and should appear
    // over a filled list.
    if (banner)
        whenSettled(
            root,
            [] {
                // The amount is written by hand and equals his total_debt_full in debtsReply, so a
                // change to one needs the other.
                showUndoBanner(tr2("تسديد كامل · علي حسن", "Full payment · Ali Hassan"), u"payAll:ali.hassan"_s,
                    u"82,000 "_s + translate("currency_symbol"), nullptr, nullptr);
            },
            [screen] { return screen->card(u"ali.hassan"_s) != nullptr; });
    return root;
}

// The open cards have grown to their full height: their opening runs on a timeline of its own.
std::function<bool(QWidget*)> cardsOpen(const QStringList& open)
{
    // The list is captured by value because the returned test runs long after cardsOpen has ended.
    // An empty list makes the test true at once.
    return [open](QWidget* root) {
        auto* screen = root->findChild<DebtsScreen*>();
        for (const QString& username : open) {
            // A missing screen and a missing card both come out as null here, which counts as not
            // ready yet and not as an error.
            DebtListEntry* card = screen ? screen->card(username) : nullptr;
            if (!card || !card->isExpanded())
                return false;
            // Item rows and transfer rows have different types, so they are gathered as plain
            // widgets to share one height test.
            QList<QWidget*> rows;
            for (DebtItemRow* row : card->itemRows())
                rows.append(row);
            for (TransferQuestionRow* row : card->transferRows())
                rows.append(row);
            // A row lower than its size hint is still growing: with a hint of 60, a height of 40
            // keeps the page waiting. The as_const keeps the loop from detaching the list.
            for (const QWidget* row : std::as_const(rows))
                if (row->height() < row->sizeHint().height())
                    return false;
        }
        return true;
    };
}

// The registrar is a namespace-scope object built at program start; the widgets are left to the
// lambda, which makes them when it is called.
const GalleryRegistrar manager{
    {u"debts-tab-manager"_s, [] { return debtsPage(u"admin"_s, {}, {}, false); }, {480, 900}}};
// The collector is given two permission keys explicitly, while the manager's pages pass an empty
// list.
const GalleryRegistrar collector{{u"debts-tab-collector"_s,
    [] {
        return debtsPage(u"collector"_s, {u"pay_items"_s, u"pay_partial"_s}, {}, false);
    },
    {480, 900}}};
// The page and cardsOpen must name the same users: a name given only to cardsOpen would be a card
// that nobody opens, and the test would stay false.
const GalleryRegistrar cardOpen{{u"debts-card-open"_s,
    [] { return debtsPage(u"admin"_s, {}, {u"ali.hassan"_s}, false); }, {480, 1100}, cardsOpen({u"ali.hassan"_s})}};
// noor brings the partial payment and kareem the disabled account with a restored month, so one
// page shows both kinds of card.
const GalleryRegistrar cardPartial{{u"debts-card-partial"_s,
    [] {
        return debtsPage(u"admin"_s, {}, {u"noor"_s, u"kareem"_s}, false);
    },
    {480, 1100}, cardsOpen({u"noor"_s, u"kareem"_s})}};
// A search that finds nobody: the block over the list, the header's totals kept.
const GalleryRegistrar noMatch{{u"debts-search-no-match"_s,
    [] {
        QWidget* root = debtsPage(u"admin"_s, {}, {}, false);
        auto* screen = root->findChild<DebtsScreen*>();
        // The search text is set only after a card exists; on a list still loading, an empty
        // result would not show that the search matched nobody. No username in debtsReply contains
        // zzz.
        whenSettled(
            root, [screen] { screen->searchField()->setText(u"zzz"_s); },
            [screen] { return screen->card(u"ali.hassan"_s) != nullptr; });
        return root;
    },
    {480, 900}}};
const GalleryRegistrar undoBanner{
    {u"debts-undo-banner"_s, [] { return debtsPage(u"admin"_s, {}, {}, true); }, {480, 900}}};

} // namespace
