// Gallery pages of one subscriber's screens: the details sheet, the action sheet by role and
// state, the edit form and the add form, served by an in-process fake backend.

#include "app/base/clock.h"
#include "app/kit/app_theme.h"
#include "app/net/backend_client.h"
#include "app/subscribers/ui/add_pppoe_user_screen.h"
#include "app/subscribers/ui/subscriber_details_sheet.h"
#include "app/subscribers/ui/subscriber_edit_screen.h"
#include "app/subscribers/ui/subscriber_page.h"
#include "tests/gallery/gallery.h"
#include "tests/support/fake_backend.h"

#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::gallery;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Same rule as in the card's pages: days from the application's clock, negative for the past.
// Living in an unnamed namespace, it does not clash with the function of the same name there.
QString inDays(double days)
{
    return appClock().now().addSecs(qint64(days * 86400)).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// The parse result is dereferenced without a check, so `json` must be valid and have an object at
// its top level. It is meant for the literals of this page set, not for outside input.
JsonObject object(const QByteArray& json)
{
    return parseJson(json)->get_object();
}

// One fake backend for the gallery run, answering by user name.
FakeBackend& backend()
{
    // Created on the first call, so not during static initialisation, and never deleted, so
    // clients of any page can keep using its address until the run ends.
    static FakeBackend* b = [] {
        auto* fake = new FakeBackend;
        // The standing answer for an online subscriber. Line breaks in these raw strings fall
        // between JSON tokens, where white space is allowed; a break inside a quoted value would
        // make the text invalid.
        fake->setDefault(u"orvex-api/reseller/user_status.php"_s,
            FakeReply::success(object(R"({"status": "online", "data": {"address": "10.20.0.14", "caller_id":
                "4C:5E:0C:11:22:33", "uptime": "3d4h12m", "rx_rate_bps": 2450000, "tx_rate_bps": 18700000,
                "session_rx_bytes": 1893000000, "session_tx_bytes": 25400000000}})")));
        fake->setDefault(u"orvex-api/reseller/profiles.php"_s,
            FakeReply::success(object(R"({"profiles": ["Basic", "Plus", "Turbo", "default"]})")));
        return fake;
    }();
    return *b;
}

// Asking backend() for its address also creates it, so the server exists before a client is
// configured for it. The callback supplies a fixed text.
std::shared_ptr<BackendClient> client()
{
    return BackendClient::configure(backend().baseUrl(), [] { return u"t"_s; });
}

// The base record for the pages here: online, 12.3 days left. It is returned by value, so a page
// can change its copy without affecting the others. The id and user name are repeated in
// editForm().
Subscriber ali()
{
    Subscriber s;
    s.id = u"*1A"_s;
    s.username = u"ali.hassan"_s;
    s.subscriberName = tr2("علي حسن كريم", "Ali Hassan Kareem");
    s.phone = u"07701234567"_s;
    s.profile = u"Plus"_s;
    s.expirationDate = inDays(12.3);
    s.isOnline = true;
    return s;
}

// A screen root holding `content` filling it, as a sheet or page would.
QWidget* holder(QWidget* content)
{
    // Adding `content` to the layout makes the root its owner. The root paints the surface colour
    // itself, because a sheet's content taken out of its frame has no background to rely on.
    auto* root = new QWidget;
    root->setAutoFillBackground(true);
    QPalette p = root->palette();
    p.setColor(QPalette::Window, appColors().surface);
    root->setPalette(p);
    auto* l = new QVBoxLayout(root);
    l->setContentsMargins(0, 12, 0, 0);
    l->addWidget(content);
    return root;
}

QWidget* detailsOnline()
{
    return holder(new SubscriberDetailsSheet(u"7"_s, ali(), client()));
}

QWidget* detailsOffline()
{
    // Queued before the sheet is built, so that the offline reply is waiting when the sheet asks.
    // The backend is shared by all pages, and the standing reply for this path says "online".
    backend().enqueue(u"orvex-api/reseller/user_status.php"_s,
        FakeReply::success(object(R"({"status": "offline", "data": {"last_logged_out": "2026-12-16 22:41:09",
            "last_disconnect_reason": "peer-not-responding"}})")));
    // The record has to tell the same story as the queued reply, and ali() starts out online.
    Subscriber s = ali();
    s.isOnline = false;
    s.disabled = true;
    return holder(new SubscriberDetailsSheet(u"7"_s, s, client()));
}

QWidget* pageManagerOnline()
{
    // Default permissions, in contrast to the collector's page, which spells out its four values.
    return holder(new SubscriberPage(u"7"_s, ali(), SubscriberPermissions{}, client()));
}

QWidget* pageCollectorExpired()
{
    // Three fields change together: ali() is online with a future date, so setting only
    // `isExpired` would leave a contradictory record. The permissions are given by position, so
    // reordering that struct's members would change what this page shows.
    Subscriber s = ali();
    s.isOnline = false;
    s.isExpired = true;
    s.expirationDate = inDays(-3);
    return holder(new SubscriberPage(u"7"_s, s, SubscriberPermissions{true, false, false, false}, client()));
}

QWidget* pageDisabled()
{
    // Still online and with days left, as ali() made it; only the two flags make the account
    // disabled.
    Subscriber s = ali();
    s.disabled = true;
    s.isManuallyDisabled = true;
    return holder(new SubscriberPage(u"7"_s, s, SubscriberPermissions{}, client()));
}

QWidget* editForm()
{
    // The reply is joined from pieces so that the name follows the language and the date follows
    // the clock. The quote just before each closing bracket belongs to the JSON: one piece ends by
    // opening a value and the next begins by closing it. Nothing is escaped, so an inserted text
    // must not contain quotes or backslashes.
    backend().enqueue(u"orvex-api/reseller/user.php"_s,
        FakeReply::success(object(QByteArray(R"({"user": {"id": "*1A", "username": "ali.hassan", "password": "s3cret",
            "profile": "Plus", "subscriber_name": ")")
            + tr2("علي حسن كريم", "Ali Hassan Kareem").toUtf8()
            + R"(", "phone_number": "07701234567", "user_note": "", "is_online": true, "expiration_date": ")"
            + inDays(12).toUtf8() + R"("}, "profiles": ["Basic", "Plus", "Turbo", "default"]})")));
    // The id and user name must match those in the reply queued above.
    return new SubscriberEditScreen(u"7"_s, u"*1A"_s, u"ali.hassan"_s, client());
}

// The profile is "expired" and is also in the list of profiles, with a date 4 days back: the form
// opens on an account whose profile field no longer names a real plan. The reply is queued first,
// as in editForm().
QWidget* editExpired()
{
    backend().enqueue(u"orvex-api/reseller/user.php"_s,
        FakeReply::success(object(QByteArray(R"({"user": {"id": "*2", "username": "omar_77", "password": "x",
            "profile": "expired", "disabled": false, "expiration_date": ")")
            + inDays(-4).toUtf8() + R"("}, "profiles": ["Basic", "Plus", "expired"]})")));
    return new SubscriberEditScreen(u"7"_s, u"*2"_s, u"omar_77"_s, client());
}

// Nothing is queued for the two add pages, so they depend on the standing answers set up in
// backend(). They differ only in the kind passed.
QWidget* addMonthly()
{
    return new AddPppoeUserScreen(u"7"_s, u"monthly"_s, client());
}

QWidget* addTest()
{
    return new AddPppoeUserScreen(u"7"_s, u"test"_s, client());
}

// These short names are reused in other gallery sources, which works because each sits in its own
// unnamed namespace. The quoted page names are the ones that have to stay distinct.
GalleryRegistrar r1{{u"subscriber_details_online"_s, detailsOnline, {420, 720}}};
GalleryRegistrar r2{{u"subscriber_details_offline"_s, detailsOffline, {420, 560}}};
GalleryRegistrar r3{{u"subscriber_page_manager_online"_s, pageManagerOnline, {420, 860}}};
GalleryRegistrar r4{{u"subscriber_page_collector_expired"_s, pageCollectorExpired, {420, 520}}};
GalleryRegistrar r5{{u"subscriber_page_disabled"_s, pageDisabled, {420, 360}}};
GalleryRegistrar r6{{u"subscriber_edit_form"_s, editForm, {420, 900}}};
GalleryRegistrar r7{{u"subscriber_edit_expired"_s, editExpired, {420, 900}}};
GalleryRegistrar r8{{u"add_pppoe_user_monthly"_s, addMonthly, {420, 820}}};
GalleryRegistrar r9{{u"add_pppoe_user_test"_s, addTest, {420, 820}}};

} // namespace
