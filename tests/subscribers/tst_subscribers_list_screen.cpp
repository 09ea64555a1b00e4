/*
 * Drives the real subscribers screen, profile picker and virtual list as widgets, with replies
 * scripted by a fake backend. Most screen tests go the same way: a fixture supplies the store and
 * the backend, startWith builds a signed-in controller that may already hold views, and a Window
 * shows the screen, which begins loading as it opens. Replies and stored settings that the opening
 * depends on must therefore be in place before the Window is made. Results that depend on the
 * event loop are waited for, while those that must hold at once are compared directly. The list
 * viewport is also tested alone, with 20000 rows.
 */
#include "app/base/texts.h"
#include "app/debts/debts_notifier.h"
#include "app/kit/app_fonts.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "app/subscribers/subscriber_list.h"
#include "app/subscribers/subscribers_notifier.h"
#include "app/subscribers/ui/ppp_profile_picker.h"
#include "app/subscribers/ui/subscriber_card.h"
#include "app/subscribers/ui/subscriber_list_viewport.h"
#include "app/subscribers/ui/subscribers_list_controls.h"
#include "app/subscribers/ui/subscribers_list_screen.h"
#include "tests/controller/controller_fixture.h"
#include "tests/support/shell_areas.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kUsers = u"orvex-api/reseller/users.php"_s;

// Each name also gives the subscriber's display name in upper case, so "a" carries "A", and every
// profile is "Plus"; later checks rely on both. A negative total means the number of names, while
// 40 with two names stands for a backend that counts more than it sent.
JsonValue viewJson(const QString& view, const QStringList& usernames, qint64 total = -1)
{
    JsonArray users;
    for (const QString& u : usernames) {
        JsonObject o;
        o["username"] = jsonString(u);
        o["subscriber_name"] = jsonString(u.toUpper());
        o["profile"] = "Plus";
        users.push_back(o);
    }
    JsonObject data;
    data["view"] = jsonString(view);
    data["total"] = total < 0 ? qint64(usernames.size()) : total;
    data["users"] = users;
    return data;
}

// Goes through the same JSON as the scripted replies, so a held copy and a reload differ only in
// what the test puts in them.
SubscriberView viewOf(const QString& view, const QStringList& usernames, qint64 total = -1)
{
    return SubscriberView::fromJson(viewJson(view, usernames, total).get_object());
}

QStringList names(const QList<Subscriber>& list)
{
    QStringList out;
    for (const Subscriber& s : list)
        out << s.username;
    return out;
}

// The user name is part of the key the list options are stored under, ppp_list_prefs_manager, so
// changing the default breaks the tests that use that key.
SessionUser manager(const QString& username = u"manager"_s)
{
    SessionUser u;
    u.id = u"1"_s;
    u.username = username;
    u.role = u"admin"_s;
    return u;
}

// The controller of a signed-in manager on router 7 that holds `views` from the start.
AppController& startWith(ControllerFixture& f, QMap<QString, SubscriberView> views = {})
{
    auto startup = std::make_shared<StartupState>();
    startup->settings = defaultSettings();
    startup->settings.token = u"tok"_s;
    startup->settings.routerId = u"7"_s;
    startup->settings.language = u"en"_s;
    startup->user = manager();
    startup->routerCaches.insert(
        QByteArray(SubscribersNotifier::kSessionPartName), SubscribersCaches{std::nullopt, std::move(views)});
    f.store->saveToken(u"tok"_s);
    AppController::Options options;
    options.probe = f.probe.probe();
    // The fixture owns the controller. The returned reference is good only while the fixture lives
    // and until startWith is called on it again, which replaces the controller.
    f.controller = std::make_unique<AppController>(f.store, startup, shellAreas(), options);
    return *f.controller;
}

// A shown window holding the screen, with an overlay host for sheets and toasts.
struct Window
{
    // Owns the widgets below: adding the screen to the layout makes it a child of root, so the
    // plain pointers need no delete and must not be used after the Window is gone.
    QWidget root;
    OverlayHost* host = OverlayHost::install(&root);
    SubscribersListScreen* screen;
    Window(AppController& controller, const QString& view)
    {
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new SubscribersListScreen(controller, view);
        layout->addWidget(screen);
        root.resize(420, 800);
        root.show();
    }
};

} // namespace

// The subscribers list against a backend on 127.0.0.1: what it shows on opening, how reloads keep
// or take the order, late replies, the stored options and search field, and the virtual list.
class TestSubscribersListScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installAppFonts();
        // Several checks compare with English titles such as "All Users", so the language is fixed
        // before the first test.
        LanguageScope::current().setCode(u"en"_s);
    }

    void opensOnTheHeldCopyAndReloadsKeepingOrTakingTheOrder()
    {
        ControllerFixture f;
        AppController& c = startWith(f, {{u"users"_s, viewOf(u"users"_s, {u"c"_s, u"a"_s}, 40)}});
        f.backend.clearRequests();
        // Differs from the held copy in order, in size and in total (41 against 40), so each check
        // below can tell which of the two the screen is showing.
        f.backend.setDefault(kUsers, FakeReply::success(viewJson(u"users"_s, {u"a"_s, u"b"_s, u"c"_s}, 41)));

        Window w(c, u"users"_s);
        // Shown at once from the held copy, with the backend's total in the chip.
        QCOMPARE(names(w.screen->displayedSubscribers()), (QStringList{u"c"_s, u"a"_s}));
        QCOMPARE(w.screen->countText(), u"40"_s);
        // The opening reload (the copy has no load time) keeps the cards where they were.
        QVERIFY(QTest::qWaitFor([&] { return f.backend.count(kUsers) == 1 && !w.screen->isLoading(); }));
        QVERIFY(QTest::qWaitFor([&] { return w.screen->displayedSubscribers().size() == 3; }));
        // c and a keep their places although the reply puts a first; b, which the copy lacked,
        // goes to the end.
        QCOMPARE(names(w.screen->displayedSubscribers()), (QStringList{u"c"_s, u"a"_s, u"b"_s}));
        QCOMPARE(w.screen->countText(), u"41"_s);
        // A cached reload inside ten seconds asks nothing.
        await(w.screen->refresh(true, false));
        QCOMPARE(f.backend.count(kUsers), 1);
        // A pull takes the backend's order.
        await(w.screen->refresh(false, true));
        QCOMPARE(names(w.screen->displayedSubscribers()), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        // Typing counts the cards instead of the total.
        w.screen->searchEdit()->setText(u"  B "_s);
        // The search drops the spaces around the text and ignores case, so "  B " finds b.
        QCOMPARE(names(w.screen->displayedSubscribers()), QStringList{u"b"_s});
        QCOMPARE(w.screen->countText(), u"1"_s);
    }

    void aReplyForAViewNoLongerShownIsDropped()
    {
        ControllerFixture f;
        AppController& c = startWith(f);
        Window w(c, u"online"_s);
        // The opening reload must be over before replies are queued, or it would take the first of
        // them.
        QVERIFY(QTest::qWaitFor([&] { return !w.screen->isLoading() && f.backend.count(kUsers) >= 1; }));
        f.backend.clearRequests();
        // The queue is shared by both views, so order decides who gets what: the online reload
        // takes the slow reply and the switch to offline takes the quick one.
        f.backend.enqueue(kUsers, FakeReply::success(viewJson(u"online"_s, {u"late1"_s, u"late2"_s})).after(1500ms));
        f.backend.enqueue(kUsers, FakeReply::success(viewJson(u"offline"_s, {u"off"_s})));
        auto slow = w.screen->refresh(false, true);
        // Waits until the online request has reached the backend. Switching earlier could let the
        // offline request take the slow reply.
        QVERIFY(f.backend.waitForRequests(1));
        w.screen->selectView(u"offline"_s);
        QCOMPARE(orvex::subscribersOf(c.registry()).state().listView, u"offline"_s);
        QVERIFY(QTest::qWaitFor([&] { return names(w.screen->displayedSubscribers()) == QStringList{u"off"_s}; }));
        // Only after the slow reload has ended do the checks below prove something: late1 and
        // late2 have arrived by then and must not have replaced off.
        await(std::move(slow));
        QCOMPARE(w.screen->view(), u"offline"_s);
        QCOMPARE(names(w.screen->displayedSubscribers()), QStringList{u"off"_s});
        // The dropped reply must still end its reload, or the screen would go on showing progress.
        QVERIFY(!w.screen->isRefreshing() && !w.screen->isLoading());
    }

    void aCardWhoseSubscriberLeftTheViewOpensNothing()
    {
        ControllerFixture f;
        AppController& c = startWith(f, {{u"users"_s, viewOf(u"users"_s, {u"a"_s})}});
        Window w(c, u"users"_s);
        // Known by user name only and not in the held view, as when a reload removes a subscriber
        // whose card is still being tapped.
        Subscriber gone;
        gone.username = u"gone"_s;
        await(w.screen->openDetailsSheet(gone));
        QVERIFY(w.host->entries(OverlayLayer::modal).isEmpty());
        ToastView* toast = ToastCenter::instance().current();
        QVERIFY(toast);
        QCOMPARE(toast->type(), ToastType::warning);
        QCOMPARE(toast->text(), translate("subscriber_state_changed"));
        // The record shown now is what a card's action gets.
        Subscriber older = viewOf(u"users"_s, {u"a"_s}).users.first();
        older.subscriberName = u"Old name"_s;
        // The name "A" comes from the held view, not from the older record passed in, so a card
        // that has fallen behind still acts on current data.
        QCOMPARE(w.screen->findOrWarn(older)->subscriberName, u"A"_s);
    }

    void optionsAndSearchFieldAreStoredPerUser()
    {
        ControllerFixture f;
        f.store->setText(u"ppp_search_mode"_s, u"phone"_s);
        // These options belong to another user name, so the manager's screen must open with the
        // defaults. The search field's key holds no user name.
        f.store->setText(u"ppp_list_prefs_other"_s, u"{\"exp_sort\":\"desc\",\"hide_free\":true}"_s);
        AppController& c = startWith(f);
        {
            Window w(c, u"users"_s);
            QCOMPARE(w.screen->searchField(), SearchField::phone);
            QCOMPARE(w.screen->options(), PppListViewOptions{});
            // Options equal to the current ones are not written. Of the three calls here only the
            // second changes anything, so the counter ends at 1.
            w.screen->applyViewOptions({});
            QCOMPARE(w.screen->optionWrites(), 0);
            PppListViewOptions o;
            o.expSort = PppListViewOptions::ExpSort::asc;
            o.showNotes = true;
            w.screen->applyViewOptions(o);
            w.screen->applyViewOptions(o);
            QCOMPARE(w.screen->optionWrites(), 1);
            w.screen->selectSearchField(SearchField::note);
        }
        // The first window is gone by now, so the windows opened below cannot take anything from
        // its screen.
        const auto stored = parseJson(f.store->text(u"ppp_list_prefs_manager"_s).value_or(QString()).toUtf8());
        QVERIFY(stored && stored->is_object());
        // The options are stored whole, with the ones left at false written out too.
        QCOMPARE(*stored, js("{'exp_sort':'asc','hide_free':false,'sort_by_profile':false,'show_notes':true}"));
        QCOMPARE(f.store->text(u"ppp_search_mode"_s).value_or(QString()), u"note"_s);
        Window again(c, u"users"_s);
        QCOMPARE(again.screen->options().expSort, PppListViewOptions::ExpSort::asc);
        QCOMPARE(again.screen->searchField(), SearchField::note);
        // A stored field outside the five is ignored.
        f.store->setText(u"ppp_search_mode"_s, u"email"_s);
        Window third(c, u"users"_s);
        QCOMPARE(third.screen->searchField(), SearchField::all);
    }

    void windowViewsAndTheViewsRow()
    {
        ControllerFixture f;
        AppController& c = startWith(f);
        // This view has a title but no chip of its own, so no chip may look selected, and the row
        // of day windows stays hidden.
        Window w(c, u"total_active"_s);
        QCOMPARE(w.screen->titleText(), u"Active Users"_s);
        for (ListChip* chip : w.screen->viewChips())
            QVERIFY(!chip->isSelected());
        QVERIFY(!w.screen->windowRow()->isVisibleTo(&w.root));
        // A view with day windows shows their row and hides the search menu. Visibility is asked
        // relative to the root, so it does not depend on the state of the window itself.
        w.screen->selectView(u"recently_expired"_s);
        QVERIFY(w.screen->windowRow()->isVisibleTo(&w.root));
        QVERIFY(!w.screen->searchMenu()->isVisibleTo(&w.root));
        QCOMPARE(w.screen->windowChips().size(), 4);
        w.screen->selectWindow(14);
        QCOMPARE(w.screen->windowDays(), 14);
        w.screen->selectView(u"expiring_soon"_s);
        QCOMPARE(w.screen->windowChips().size(), 5);
        // The 14 days chosen for recently_expired do not carry over: expiring_soon has five
        // windows of its own and starts at 7.
        QCOMPARE(w.screen->windowDays(), 7);
        // A view name the screen does not know falls back to the title of the full list.
        Window unknown(c, u"nonsense"_s);
        QCOMPARE(unknown.screen->titleText(), u"All Users"_s);
    }

    // The chosen day window is scrolled into view when the view opens, in a narrow window and
    // right to left too.
    void chosenWindowChipStaysInView()
    {
        LanguageScope::current().setCode(u"ar"_s);
        // A failed check returns from the test early; the guard restores English even then, so
        // later tests do not compare against Arabic texts.
        const auto restore = qScopeGuard([] { LanguageScope::current().setCode(u"en"_s); });
        ControllerFixture f;
        AppController& c = startWith(f);
        Window w(c, u"expiring_soon"_s);
        w.root.setLayoutDirection(Qt::RightToLeft);
        w.root.resize(380, 800);
        w.screen->selectWindow(30);
        // Leaving the view and coming back makes it open again with 30 already chosen, so the
        // scrolling has to come from the opening and not from a tap on the chip.
        w.screen->selectView(u"online"_s);
        w.screen->selectView(u"expiring_soon"_s);
        ListChip* chosen = nullptr;
        for (ListChip* chip : w.screen->windowChips())
            if (chip->isSelected())
                chosen = chip;
        QVERIFY(chosen);
        QCOMPARE(chosen->property("days").toInt(), 30);
        // The chip sits in a content widget inside the scroll viewport, hence the two parent
        // steps; another layer between them would measure against the wrong widget. The chip's
        // whole rectangle must fit, so one cut off at the edge fails.
        const auto inView = [&] {
            const QWidget* viewport = chosen->parentWidget()->parentWidget();
            const QRect shown(chosen->mapTo(viewport, QPoint()), chosen->size());
            return viewport->rect().contains(shown);
        };
        // Polled, because the row can reach its final position only after pending layout events
        // have run.
        QTRY_VERIFY(inView());
    }

    void profilePickerOffersOnlyWhatItHas()
    {
        QCOMPARE(profileDescription(u"ADMIN"_s), translate("profile_admin_desc"));
        QCOMPARE(profileDescription(u"default"_s), translate("profile_default_desc"));
        // The match is case-sensitive: "ADMIN" has a description, "admin" has none.
        QVERIFY(!profileDescription(u"admin"_s));
        QVERIFY(!profileDescription(u"Plus"_s));

        PppProfilePicker picker(u"Profile"_s);
        picker.setValue(u"Plus"_s);
        // Nothing to choose from: the field shows its value and does not react.
        QVERIFY(!picker.isEnabled());
        picker.setProfiles({u"Basic"_s, u"Turbo"_s});
        QVERIFY(picker.isEnabled());
        // Loading disables the picker even though it has profiles to offer; both conditions must
        // hold for it to react.
        picker.setLoading(true);
        QVERIFY(!picker.isEnabled());
        picker.setLoading(false);
        picker.setValue(std::nullopt);
        // With no value set, the first profile offered becomes the current option.
        QCOMPARE(picker.currentOption(), u"Basic"_s);
        picker.setValue(u"ADMIN"_s);
        // The free profile's description takes a line of its own.
        PppProfilePicker plain(u"Profile"_s);
        plain.setValue(u"Plus"_s);
        // Both are measured at the same width. "Plus" has no description, so the extra height
        // comes from the line under "ADMIN".
        QVERIFY(picker.heightForWidth(400) > plain.heightForWidth(400));
    }

    // A large view paints its first cards before the whole sort and searches before the worker's
    // texts are made: both must end as the full list does.
    void aLargeSortedViewOpensInOrderAndTakesASearchAtOnce()
    {
        ControllerFixture f;
        f.store->setText(u"ppp_list_prefs_manager"_s, u"{\"sort_by_profile\":true}"_s);
        QStringList usernames;
        // Names go in from u2499 down to u0, so an unsorted list would start with u2499. All share
        // the profile "Plus", which leaves the user name to settle the order, and as text: u0, u1,
        // u10, not u0, u1, u2.
        for (int i = 2499; i >= 0; --i)
            usernames << u"u%1"_s.arg(i);
        AppController& c = startWith(f, {{u"users"_s, viewOf(u"users"_s, usernames)}});
        // The opening reload never answers: what the screen shows is its own doing.
        f.backend.setDefault(kUsers, FakeReply::stall());
        // Reads the rows the list widget holds, which may trail the screen's own full result; the
        // test is that the two end up equal.
        const auto shownNames = [](SubscriberListViewport* list) {
            QStringList out;
            for (int i = 0; i < list->rowCount(); ++i)
                out << list->subscriberAt(i).username;
            return out;
        };
        {
            Window w(c, u"users"_s);
            QVERIFY(w.screen->options().sortByProfile);
            // The screen gives the full sorted result at once, while the list widget may begin
            // with fewer rows and is therefore waited for.
            const QStringList sorted = names(w.screen->displayedSubscribers());
            QCOMPARE(sorted.mid(0, 3), (QStringList{u"u0"_s, u"u1"_s, u"u10"_s}));
            QVERIFY(QTest::qWaitFor([&] { return shownNames(w.screen->listView()) == sorted; }));
            QCOMPARE(w.screen->listView()->usernamesInView().first(), u"u0"_s);
        }
        Window w(c, u"users"_s);
        // Typed straight after the window is made, before the test waits on the event loop. The
        // expected count is 1 + 10 + 100 = 111; a name such as u124 does not contain "u24" and
        // stays out.
        w.screen->searchEdit()->setText(u"u24"_s);
        // u24, u240 to u249 and u2400 to u2499.
        QVERIFY(QTest::qWaitFor([&] { return w.screen->listView()->rowCount() == 111; }));
        QCOMPARE(shownNames(w.screen->listView()), names(w.screen->displayedSubscribers()));
        QCOMPARE(w.screen->countText(), u"111"_s);
    }

    void aHiddenListMakesTheDebtTextsOnlyWhenShownAgain()
    {
        ControllerFixture f;
        AppController& c = startWith(f, {{u"users"_s, viewOf(u"users"_s, {u"ali"_s, u"bob"_s})}});
        SubscribersNotifier* subscribers = c.registry().part<SubscribersNotifier>();
        QVERIFY(subscribers);
        int made = 0;
        // Builds the real texts from the current debts and counts each time it is asked, so the
        // test sees both when the work is done and what comes out.
        subscribers->setDebtTextsMaker([&] {
            ++made;
            return debtTextsOf(debtsOf(c.registry()).state().debts);
        });
        // Replaces the debts of router 7 with a single debtor, ali, who owes the given amount.
        const auto owes = [&](qint64 amount) {
            Debtor ali;
            ali.username = u"ali"_s;
            ali.totalDebtFull = amount;
            debtsOf(c.registry()).showSnapshot(DebtsSnapshot{{u"7"_s, {}}, {1, 0, amount}, {ali}, 0, {}});
        };
        Window w(c, u"users"_s);
        QVERIFY(w.screen->debtTexts().isEmpty());

        // Another tab in front: payments there make no texts for the hidden list.
        w.root.hide();
        // Opening the window may have made texts already, so counting starts over once it is
        // hidden.
        made = 0;
        owes(10000);
        owes(15000);
        QCOMPARE(made, 0);
        w.root.show();
        // Two changes while hidden cost one build on showing, and it uses the latest amount,
        // 15,000.
        QCOMPARE(made, 1);
        QCOMPARE(w.screen->debtTexts().value(u"ali"_s), u"15,000"_s);
        // Shown, it follows at once.
        owes(20000);
        QCOMPARE(w.screen->debtTexts().value(u"ali"_s), u"20,000"_s);
    }

    void theListBuildsOnlyTheCardsInViewAndKeepsItsPlace()
    {
        QStringList usernames;
        for (int i = 0; i < 20000; ++i)
            usernames << u"user%1"_s.arg(i);
        auto view = std::make_shared<const SubscriberView>(viewOf(u"users"_s, usernames));
        // Rows are indexes into the view's users, here every one in its given order.
        QList<int> all(usernames.size());
        for (int i = 0; i < all.size(); ++i)
            all[i] = i;

        SubscriberListViewport list;
        list.resize(420, 700);
        list.show();
        QSignalSpy entered(&list, &SubscriberListViewport::rowsEntered);
        QSignalSpy left(&list, &SubscriberListViewport::rowsLeft);
        list.setRows(view, all, SubscriberListViewport::Hold::top);
        // A height of 700 has room for a few cards, so of 20000 rows only a handful may exist as
        // widgets.
        QVERIFY(list.liveCardCount() > 2);
        QVERIFY(list.liveCardCount() < 20);
        QCOMPARE(list.usernamesInView().first(), u"user0"_s);
        // The first fill reports its rows in one signal, not one for each card.
        QCOMPARE(entered.count(), 1);

        list.scrollToRow(10000);
        QCOMPARE(list.usernamesInView().first(), u"user10000"_s);
        QVERIFY(list.liveCardCount() < 20);
        // The jump reports both sides: the rows scrolled away, user0 among them, and the rows that
        // came in. Row 0 has no card afterwards.
        QVERIFY(left.last().at(0).toStringList().contains(u"user0"_s));
        QVERIFY(entered.last().at(0).toStringList().contains(u"user10000"_s));
        QVERIFY(list.cardAt(10000));
        QCOMPARE(list.cardAt(10000)->subscriber().username, u"user10000"_s);
        QVERIFY(!list.cardAt(0));

        // A reload with new rows above keeps the same card at the top.
        const int before = list.cardAt(10000)->y();
        QStringList more = QStringList{u"new1"_s, u"new2"_s} + usernames;
        auto reloaded = std::make_shared<const SubscriberView>(viewOf(u"users"_s, more));
        QList<int> rows(more.size());
        for (int i = 0; i < rows.size(); ++i)
            rows[i] = i;
        list.setRows(reloaded, rows, SubscriberListViewport::Hold::position);
        QCOMPARE(list.usernamesInView().first(), u"user10000"_s);
        QCOMPARE(list.cardAt(10002)->y(), before);
        // Another list starts at the top.
        list.setRows(reloaded, rows, SubscriberListViewport::Hold::top);
        // Hold::top gives up the place even though the view and the rows are the same as in the
        // call before.
        QCOMPARE(list.usernamesInView().first(), u"new1"_s);
    }
};

// Widgets need a full QApplication, which this main creates.
QTEST_MAIN(TestSubscribersListScreen)
#include "tst_subscribers_list_screen.moc"
