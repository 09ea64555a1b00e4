// Gallery pages of the subscribers list: several views, a search with notes and tier order, a
// day window, no results, and the sort and filter sheet.

#include "app/base/clock.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/debts_snapshot.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/ui_style.h"
#include "app/session/app_controller.h"
#include "app/session/local_store.h"
#include "app/session/startup_state.h"
#include "app/subscribers/subscribers_notifier.h"
#include "app/subscribers/ui/subscribers_list_controls.h"
#include "app/subscribers/ui/subscribers_list_screen.h"
#include "tests/gallery/gallery.h"
#include "tests/gallery/gallery_session.h"

#include <QLineEdit>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::gallery;
using namespace Qt::StringLiterals;

namespace {

// Hours may be fractional or negative: 24 * 2.5 is 60 hours, or 216,000 seconds ahead of the
// application's clock.
QString inHours(double hours)
{
    return appClock().now().addSecs(qint64(hours * 3600)).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// `hours` decides the expiry and the expired flag together. Zero is a marker, not "now": it stores
// "up-" in place of a date and leaves the person unexpired. A negative value gives a past date and
// sets `isExpired`, so omar88 with -30 ran out 30 hours ago.
Subscriber person(const char* user, const char* ar, const char* en, const char* profile, double hours,
    bool online = false, const char* note = "", const char* phone = "0770")
{
    Subscriber s;
    // Built from the user name, so ids stay distinct as long as the names in people() do.
    s.id = u"*"_s + QString::fromUtf8(user);
    s.username = QString::fromUtf8(user);
    s.subscriberName = tr2(ar, en);
    s.profile = QString::fromUtf8(profile);
    s.expirationDate = hours == 0 ? u"up-"_s : inHours(hours);
    s.isOnline = online;
    s.isExpired = hours < 0;
    s.userNote = QString::fromUtf8(note);
    // The prefix is followed by at most seven digits, without zero padding. They come from a hash
    // of the user name, so a person has the same number in each view of a run. An empty `phone`
    // drops the prefix, not the digits.
    s.phone = QString::fromUtf8(phone) + QString::number(qHash(s.username) % 10000000);
    return s;
}

// Rebuilt on each call, with dates counted from that moment. The ten people split into six with a
// future date, two expired and two with "up-", which gives each view below something to keep and
// something to leave out.
QList<Subscriber> people()
{
    return {
        person("ali.hassan", "علي حسن كريم", "Ali Hassan Kareem", "Plus", 24 * 12, true, "يدفع يوم الخميس"),
        person("zainab.m", "زينب مصطفى", "Zainab Mustafa", "Turbo", 20, true),
        person("omar88", "عمر الكبيسي", "Omar Al-Kubaisi", "Basic", -30, false, "Router on the roof"),
        person("office.net", "", "", "ADMIN", 0, true),
        person("hussein.j", "حسين الجبوري", "Hussein Al-Jubouri", "Business", 24 * 2.5, false),
        person("fatima.s", "فاطمة سعدي", "Fatima Saadi", "Economy", -24 * 2, false, "", ""),
        person("test.line", "خط تجريبي", "Test line", "default", 0, false),
        person("mustafa.k", "مصطفى كاظم", "Mustafa Kadhim", "Standard", 24 * 6, true, "Pays half now"),
        person("noor.a", "نور عادل", "Noor Adel", "Light", 24 * 25, false),
        person("karrar", "كرار العبيدي", "Karrar Al-Obaidi", "More", 5, true),
    };
}

// Each view filters its own fresh copy of people(). `total` equals the rows kept, so the view
// announces no more subscribers than it carries; "online", for example, gets 5 of the 10.
SubscriberView viewOf(const QString& key, const std::function<bool(const Subscriber&)>& keep)
{
    SubscriberView v;
    v.view = key;
    for (const Subscriber& s : people())
        if (keep(s))
            v.users.append(s);
    v.total = v.users.size();
    return v;
}

// Builds a root widget, a signed-in controller seeded with data, and the screen on top. It returns
// the screen so that `then` and the callers can work on it; the root is reached through
// parentWidget().
SubscribersListScreen* listScreen(const QString& view, const std::function<void(SubscribersListScreen&)>& then = {})
{
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    SessionUser user;
    user.id = u"1"_s;
    user.username = u"manager"_s;
    user.role = u"admin"_s;
    // The fake backend gets no script. The list's content comes from the start-up state filled in
    // here, so the data has to be in place before the screen is built on the controller.
    AppController* controller = galleryController(root, freshGalleryStore(), user, {}, [](StartupState& start) {
        start.settings.routerId = u"1"_s;
        start.settings.routerName = u"Tower"_s;
        QMap<QString, SubscriberView> views;
        views.insert(u"users"_s, viewOf(u"users"_s, [](const Subscriber&) { return true; }));
        views.insert(u"online"_s, viewOf(u"online"_s, [](const Subscriber& s) { return s.isOnline; }));
        // "up-" must be excluded by name: such people are not flagged as expired either, so the
        // first test alone would let them through. Six people remain.
        views.insert(u"expiring_soon"_s,
            viewOf(u"expiring_soon"_s, [](const Subscriber& s) { return !s.isExpired && s.expirationDate != u"up-"; }));
        views.insert(
            u"recently_expired"_s, viewOf(u"recently_expired"_s, [](const Subscriber& s) { return s.isExpired; }));
        DebtsSnapshot debts;
        // Names the same router as the settings above; change the id or name in both places.
        debts.router = DebtsRouter{u"1"_s, u"Tower"_s};
        Debtor d;
        // Both debtors use user names found in people(), so the debts belong to subscribers on the
        // list: one expired with 25000, one online with 1500.
        d.username = u"omar88"_s;
        d.totalDebtFull = 25000;
        debts.debts.append(d);
        Debtor e;
        e.username = u"zainab.m"_s;
        e.totalDebtFull = 1500;
        debts.debts.append(e);
        // Each cache is filed under its notifier's own part name, and the two entries hold
        // different types. Pairing a key with the other type would hand a notifier data it does
        // not expect.
        start.routerCaches.insert(QByteArray(DebtsNotifier::kSessionPartName), debts);
        start.routerCaches.insert(
            QByteArray(SubscribersNotifier::kSessionPartName), SubscribersCaches{std::nullopt, std::move(views)});
    });
    auto* screen = new SubscribersListScreen(*controller, view);
    layout->addWidget(screen);
    // Runs once the screen sits in the root's layout. The check is needed because calling an empty
    // std::function throws.
    if (then)
        then(*screen);
    return screen;
}

// Adding the screen to the root's layout made the root its parent, so parentWidget() gives back
// the root. The gallery must receive that one, since the root is the top of everything built here.
QWidget* page(const QString& view, const std::function<void(SubscribersListScreen&)>& then = {})
{
    SubscribersListScreen* screen = listScreen(view, then);
    return screen->parentWidget();
}

QWidget* allUsers()
{
    return page(u"users"_s);
}

QWidget* searchWithNotes()
{
    // The options go in before the search text, so the search runs on a list that already has its
    // notes, order and filter. A single "a" is short enough to match several people.
    return page(u"users"_s, [](SubscribersListScreen& s) {
        PppListViewOptions o;
        o.showNotes = true;
        o.sortByProfile = true;
        o.hideFree = true;
        s.applyViewOptions(o);
        s.searchEdit()->setText(u"a"_s);
    });
}

QWidget* online()
{
    return page(u"online"_s);
}

QWidget* expiringWindow()
{
    // The view's dates run from 5 hours to 25 days ahead, so a narrow window has rows to keep and
    // rows to drop.
    return page(u"expiring_soon"_s, [](SubscribersListScreen& s) { s.selectWindow(3); });
}

QWidget* recentlyExpired()
{
    return page(u"recently_expired"_s);
}

QWidget* noResults()
{
    return page(u"users"_s, [](SubscribersListScreen& s) {
        s.selectSearchField(SearchField::phone);
        // Eight nines cannot occur in a generated number: at most seven digits follow the prefix,
        // and "0770" ends in 0. The list is therefore empty whatever the hash gives.
        s.searchEdit()->setText(u"99999999"_s);
    });
}

QWidget* sortSheet()
{
    // Needs no store, controller or subscribers: the sheet works from the options passed to it.
    // Two of them differ from the defaults' plain object, so the picture shows choices already
    // made.
    auto* frame = new BottomSheetFrame(QColor(), style::kSheetRadius);
    PppListViewOptions o;
    o.expSort = PppListViewOptions::ExpSort::desc;
    o.showNotes = true;
    frame->setContent(new PppSortSheet(o));
    return frame;
}

// Each page function creates its own store and controller, so what one page searches or selects
// does not carry over to the next.
GalleryRegistrar r1{{u"subscribers_list_all"_s, allUsers, {420, 860}}};
GalleryRegistrar r2{{u"subscribers_list_search_notes"_s, searchWithNotes, {420, 860}}};
GalleryRegistrar r3{{u"subscribers_list_online"_s, online, {420, 860}}};
GalleryRegistrar r4{{u"subscribers_list_expiring_window"_s, expiringWindow, {420, 860}}};
GalleryRegistrar r5{{u"subscribers_list_recently_expired"_s, recentlyExpired, {420, 860}}};
GalleryRegistrar r6{{u"subscribers_list_no_results"_s, noResults, {420, 600}}};
GalleryRegistrar r7{{u"subscribers_list_sort_sheet"_s, sortSheet, {420, 0}}};

} // namespace
