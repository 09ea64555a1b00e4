// The EarthLink subscriber list and page over the sample EarthLink API on 127.0.0.1, in a window with
// a navigator and an overlay: the chips' counts and the narrowing by chip, search and debtors, the
// sort sheet's stored preferences, a card's tap and options; the page's detail, tiles, connection
// and Disconnect, its refusal, a reply dropped after the EarthLink session ended, and the way back.
// ORVEX_SHOTS_DIR=<folder> saves the list, its sort sheet and the page in Arabic and English, light
// and dark.

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_session.h"
#include "app/earthlink/el_subscriber_detail.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/el_actions_sheet.h"
#include "app/earthlink/ui/el_confirm_sheet.h"
#include "app/earthlink/ui/el_passwords_card.h"
#include "app/earthlink/ui/el_subscriber_card.h"
#include "app/earthlink/ui/el_subscriber_list_page.h"
#include "app/earthlink/ui/el_subscriber_page.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/overlay_host.h"
#include "app/nano/nano_session.h"
#include "app/net/backend_client.h"
#include "app/subscribers/ui/subscribers_list_controls.h"
#include "sample_backend/sample_backend.h"
#include "sample_backend/world.h"
#include "tests/earthlink/el_memory_host.h"
#include "tests/support/el_screen_window.h"
#include "tests/support/toast_log.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Each case builds its own Window, so the sample world, the session and the hooks' records start
// fresh. The hooks given to the pages capture this object, which must therefore outlive any page
// that can still call them.
struct Window : ElScreenWindow
{
    // What the hooks saw.
    QHash<QString, qint64> debts;
    // Works both ways: a case may fill it before openList() to act as the text of an earlier run,
    // and the page's own writes replace it. No value means nothing was stored yet.
    std::optional<QString> storedPrefs;
    // User ids in the order of the taps. The hook only records and pushes no page, so the list
    // stays on top and can be tapped again.
    QStringList opened;
    QStringList actions;
    QStringList managed;

    // From now: the sample panel's expiries lie around today.
    explicit Window(int subscribers = 620, std::chrono::milliseconds delay = {})
        : ElScreenWindow({.clockFromNow = true, .world = world(subscribers, delay)})
    {
        auto client = panelClient();
        // The client speaks English in all runs, also when applyElLook() has put the screens in
        // Arabic.
        client->setLanguage(u"en"_s);
        openSession(client);
        signInSession();
        showWindow();
    }
    // The window closes in the destructor's body, while the members the hooks read and write still
    // exist; they are destroyed only after it.
    ~Window() { closeWindow(); }

    // Static because it is called for the base class's argument, before any member of Window
    // exists.
    static sample::SampleBackend::Options world(int subscribers, std::chrono::milliseconds delay)
    {
        sample::SampleBackend::Options o;
        o.earthlinkSubscribers = subscribers;
        o.delay = delay;
        return o;
    }

    // Both conditions are needed: a session that has not begun its first refresh is not busy
    // either, and only lastRefresh tells that one came through. On a timeout it returns false,
    // which the caller must check.
    bool loaded()
    {
        return QTest::qWaitFor([&] { return !session->state().busy && session->state().lastRefresh; }, 10000);
    }

    // Pushes a list whose hooks work on this window's members. `more` runs first, so it can add
    // hooks such as the Nano ones, but whatever it sets for the five hooks below is overwritten.
    ElSubscriberListPage* openList(const std::function<void(ElSubscriberListHooks&)>& more = {})
    {
        ElSubscriberListHooks h;
        if (more)
            more(h);
        // Read at each call, so a change to `debts` is there the next time the page asks.
        h.debts = [this] { return debts; };
        h.readPrefs = [this] { return storedPrefs; };
        h.writePrefs = [this](const QString& text) { storedPrefs = text; };
        h.openPage = [this](const ElSubscriber& s) { opened.append(s.userId); };
        h.openActions = [this](QWidget*, const ElSubscriber& s) { actions.append(s.userId); };
        auto* page = new ElSubscriberListPage(*session, std::move(h));
        // The push is not waited for: the page may still be sliding in on return, so a case that
        // clicks a card waits for the view first.
        [[maybe_unused]] auto pushed = navigator->push(page);
        return page;
    }

    ElSubscriberPage* openPage(const ElSubscriber& row)
    {
        ElSubscriberPageHooks h;
        // An id missing from the hash gives 0, the same as having no debt.
        h.debtOf = [this](const QString& id) { return debts.value(id); };
        h.manageDebt = [this](const QString& id) { managed.append(id); };
        auto* page = new ElSubscriberPage(*session, row, std::move(h));
        [[maybe_unused]] auto pushed = navigator->push(page);
        return page;
    }

    // The result points into the session's own list, so it holds only while that list is left
    // unchanged. It is null when nobody fits, and a caller checks it before use.
    const ElSubscriber* subscriber(const std::function<bool(const ElSubscriber&)>& which) const
    {
        for (const ElSubscriber& s : session->state().subscribers)
            if (which(s))
                return &s;
        return nullptr;
    }
};

// Finds the spot from the delegate's own geometry: the item's rectangle, the card inside it, then
// the options button or the card's centre. The row must be scrolled into view, or the point falls
// outside the viewport.
void clickCard(QListView* view, int row, bool options)
{
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    const QRect card = elcard::cardRect(rect);
    const QPoint at
        = options ? elcard::optionsRect(card, view->layoutDirection() == Qt::RightToLeft).center() : card.center();
    // visualRect() is in viewport coordinates and an item view takes its mouse events there, so
    // the click goes to the viewport and not to the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestElSubscriberScreens : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this before each case, so one that switches to Arabic cannot change the look of
    // the next.
    void init() { applyElLook(u"en"_s, true); }

    // Works out the expected counts from the session's state with the app's clock, then compares
    // them with what the chips and rows show.
    void chipsCountAndNarrowTheList()
    {
        Window w;
        QVERIFY(w.loaded());
        ElSubscriberListPage* page = w.openList();
        const EarthlinkSessionState& st = w.session->state();
        const std::array<qint64, 8> counts
            = countSubscribersByFilter(st.subscribers, st.activeSessions, appClock().now());
        // The window's default of 620 subscribers, with no chip chosen yet.
        QCOMPARE(page->rowCount(), 620);
        for (qsizetype i = 0; i < page->chips().size(); ++i) {
            // Chips stand in display order while `counts` is indexed by the filter's value, so the
            // chip's position is first turned into its filter. Indexing `counts` with i would
            // compare a chip with another filter's number.
            const ElUsersFilter f = kElFilterChipOrder[size_t(i)];
            QVERIFY2(page->chips()[i]->text().endsWith(QString::number(counts[size_t(f)])),
                qPrintable(page->chips()[i]->text()));
        }
        QTest::mouseClick(page->chips()[2], Qt::LeftButton); // online
        QCOMPARE(page->rowCount(), int(counts[size_t(ElUsersFilter::online)]));
        QVERIFY(page->headerText().startsWith(u"Online"_s));
        // The right count alone could hide wrong rows, so each one is checked against the active
        // sessions.
        for (int r = 0; r < page->rowCount(); ++r)
            QCOMPARE(connectionOf(sessionLookupOf(st.activeSessions), page->subscriberAt(r)), ElConn::online);

        // The search narrows the chip's list: by mobile, by name in any case; nothing gives the text.
        page->setFilter(ElUsersFilter::all);
        // The count is compared right after the keys, with no wait: the search must narrow the
        // list at once.
        QTest::keyClicks(page->searchField(), u"07701000000"_s);
        QCOMPARE(page->rowCount(), 1);
        QCOMPARE(page->subscriberAt(0).userId, u"el1001"_s);
        // keyClicks() adds to what the field holds, so the number has to go before a name is
        // typed.
        page->searchField()->clear();
        QTest::keyClicks(page->searchField(), u"zainab"_s);
        // Makes sure the loop below has rows to check; on an empty list it would pass without
        // testing anything.
        QVERIFY(page->rowCount() > 10);
        for (int r = 0; r < page->rowCount(); ++r)
            QVERIFY(page->subscriberAt(r).displayName.startsWith(u"Zainab"_s));
        // Added to the text still in the field, which becomes "zainabqq" and matches nobody.
        QTest::keyClicks(page->searchField(), u"qq"_s);
        QCOMPARE(page->rowCount(), 0);
        QVERIFY(page->emptyLabel()->isVisible());
        QCOMPARE(page->emptyLabel()->text(), u"No results"_s);
        w.shoot(u"el_list_no_results_en_light"_s);
    }

    // Taps the card's body and its options button, and checks that each reaches its own hook and
    // no other.
    void cardsOpenThePageAndTheActions()
    {
        Window w;
        QVERIFY(w.loaded());
        ElSubscriberListPage* page = w.openList();
        QTRY_VERIFY(page->view()->isVisible());
        clickCard(page->view(), 1, false);
        // Comparing the whole list also proves that the tap was reported once.
        QCOMPARE(w.opened, QStringList{page->subscriberAt(1).userId});
        clickCard(page->view(), 2, true);
        QCOMPARE(w.actions, QStringList{page->subscriberAt(2).userId});
        // Still one: the tap on the options button did not open the page as well.
        QCOMPARE(w.opened.size(), 1);

        // The same in right to left: the options button stands on the left.
        applyElLook(u"ar"_s, true);
        // A new list is built after the switch of language. The window and its records are the
        // same, so the check below looks at the last entry only.
        ElSubscriberListPage* arabic = w.openList();
        QTRY_VERIFY(arabic->view()->isVisible());
        QCOMPARE(arabic->view()->layoutDirection(), Qt::RightToLeft);
        clickCard(arabic->view(), 0, true);
        QCOMPARE(w.actions.last(), arabic->subscriberAt(0).userId);
    }

    // With the run's Nano readings the cards in view keep their radios watched, the addresses are
    // told to the backend once, a scroll holds reads back and moves the watch, and a badge's tap
    // opens the radio's sheet.
    void cardsInViewWatchTheirNano()
    {
        Window w;
        QVERIFY(w.loaded());
        int reports = 0;
        // Counts only the requests that tell the backend the radios' addresses; other calls to the
        // same path carry another action.
        w.server.setObserver([&reports](const sample::SampleRequest& r) {
            if (r.path() == u"orvex-api/reseller/nano.php" && r.text(u"action") == u"targets")
                ++reports;
        });
        // The readings go through the app's own backend with a token of its sample user, apart
        // from the EarthLink sign-in.
        const QString token = w.server.world().userByUsername(u"manager"_s)->token;
        auto backend = BackendClient::configure(w.server.baseUrl(), [token] { return token; });
        NanoReadingsSession readings([backend] { return backend; });
        NanoSettingsHolder settings;
        settings.set(NanoSettings{u"ubnt"_s, u"pw"_s, u"nano"_s});
        const QString routerId = u"el-1-elreseller"_s;
        ElSubscriberListPage* page = w.openList([&](ElSubscriberListHooks& h) {
            h.nanoReadings = &readings;
            h.nanoSettings = &settings;
            h.routerId = [routerId] { return routerId; };
        });
        // Which cards are in view depends on the geometry, so the slide must have ended before the
        // watched keys are judged.
        QTRY_VERIFY(page->view()->isVisible() && !w.navigator->isSliding());
        // Only the cards in view with a running session have a radio to read.
        QTRY_VERIFY(!page->watchedNanoKeys().isEmpty());
        // A point just inside the bottom edge, 40 pixels from the left, gives the last card in
        // view. With row 6 there, rows 0 to 6 are shown and at most 7 keys may be watched. If no
        // card lay there the row would be -1 and the limit 0, which fails the check.
        const QModelIndex lastShown
            = page->view()->indexAt(page->view()->viewport()->rect().bottomLeft() + QPoint(40, -2));
        QVERIFY(page->watchedNanoKeys().size() <= lastShown.row() + 1);
        for (const QString& key : page->watchedNanoKeys())
            QVERIFY(key.startsWith(u"el|ip|"_s));
        QTRY_COMPARE(reports, 1);
        // A full refresh passes the same sessions through the page again; the number of reports
        // must not grow.
        QCoro::waitFor(w.session->refresh());
        QCOMPARE(reports, 1);

        // A scroll holds new reads back and watches the cards now in view.
        const QStringList before = page->watchedNanoKeys();
        // Halfway down, far from the first cards, so the cards in view are others.
        page->view()->verticalScrollBar()->setValue(page->view()->verticalScrollBar()->maximum() / 2);
        // Checked without a wait: the pause must begin with the scroll itself. It ends on its own,
        // which the last wait here confirms.
        QVERIFY(readings.notifier().isPaused());
        QTRY_VERIFY(page->watchedNanoKeys() != before);
        QTRY_VERIFY(!readings.notifier().isPaused());

        // A tap on a badge of a card with a radio opens its sheet.
        int row = page->view()->indexAt(QPoint(40, 20)).row();
        // The card at the top may have no radio, so the search goes down to the first row that has
        // one.
        while (row < page->rowCount() && !page->nanoTargetOf(page->subscriberAt(row)))
            ++row;
        QVERIFY(row < page->rowCount());
        const QRect card = elcard::cardRect(page->view()->visualRect(page->view()->model()->index(row, 0)));
        // The false stands for left to right, which init() has set for this case.
        QTest::mouseClick(page->view()->viewport(), Qt::LeftButton, {}, elcard::nanoRect(card, false).center());
        QTRY_VERIFY(w.navigator->currentPage() != page);
        // The badge takes the tap for itself: neither the card's page nor its actions were asked
        // for.
        QVERIFY(w.opened.isEmpty() && w.actions.isEmpty());
    }

    // The preferences go a full round: from the stored text into the page, through the sheet, and
    // back into the store.
    void sortSheetAndDebtorsFollowTheStoredPrefs()
    {
        Window w;
        QVERIFY(w.loaded());
        // Set before openList(), because the page's preferences are checked right after it is
        // made.
        w.storedPrefs = u"{\"exp\":\"desc\",\"plan\":false,\"debtors\":false}"_s;
        // One real debt and one of 0, to test the limit of the debtors' filter.
        w.debts = {{u"el1003"_s, 5000}, {u"el1010"_s, 0}};
        ElSubscriberListPage* page = w.openList();
        QCOMPARE(page->list().prefs().sort, ElListPrefs::ExpirySort::desc);
        // Latest expiry first, equal ones allowed. The check dereferences expiresAt, so each
        // subscriber of the sample must have one.
        for (int r = 1; r < page->rowCount(); ++r)
            QVERIFY(*page->subscriberAt(r - 1).expiresAt >= *page->subscriberAt(r).expiresAt);

        // Through the sheet: debtors only, applied and stored.
        auto opening = page->openSortSheet();
        ElSortSheet* sheet = nullptr;
        // The sheet appears only after the event loop has run, so it is looked up again on each
        // try.
        QTRY_VERIFY((sheet = w.root.findChild<ElSortSheet*>()) != nullptr);
        w.shoot(u"el_sort_sheet_en_light"_s);
        QTest::mouseClick(sheet->debtorsSwitch(), Qt::LeftButton);
        QTest::mouseClick(sheet->applyButton(), Qt::LeftButton);
        // The task ends when the sheet has closed. Waiting for it earlier would block, as only the
        // clicks above let it finish.
        QTRY_VERIFY(opening.isReady());
        QVERIFY(page->list().prefs().debtorsOnly);
        // The stored text is parsed and compared as preferences, so its exact spelling does not
        // matter.
        QCOMPARE(readElListPrefs(*w.storedPrefs), page->list().prefs());
        // Only a debt above 0 counts.
        QCOMPARE(page->rowCount(), 1);
        QCOMPARE(page->subscriberAt(0).userId, u"el1003"_s);
    }

    // Follows one online subscriber from the row's data to the loaded detail, then through a
    // confirmed disconnect and a refused one.
    void pageLoadsTheDetailAndDisconnects()
    {
        Window w;
        QVERIFY(w.loaded());
        w.debts = {{u"el1002"_s, 12500}};
        // el1002 is online in the sample world (every index not divisible by 3).
        const ElSubscriber* row = w.subscriber([](const ElSubscriber& s) { return s.userId == u"el1002"; });
        QVERIFY(row);
        ElSubscriberPage* page = w.openPage(*row);
        // Compared before any wait, so these are the tiles drawn from the row alone.
        QCOMPARE(page->tiles(), (QStringList{u"refill"_s, u"extend"_s, u"password"_s, u"more"_s}));
        QTRY_VERIFY(page->detail().has_value());
        QVERIFY(page->errorText().isEmpty());
        QVERIFY(page->rowValue(u"IP address"_s).endsWith(u"10.40.0.2"_s));
        QVERIFY(!page->rowValue(u"Session time"_s).isEmpty());
        QCOMPARE(page->rowValue(u"Name"_s), u"Hussein Al-Saadi (sample)"_s);
        QCOMPARE(page->debtText(), u"Owes 12,500 IQD"_s);
        QVERIFY(page->disconnectButton());
        w.shoot(u"el_subscriber_page_en_light"_s);

        QTest::mouseClick(page->debtCard(), Qt::LeftButton);
        QCOMPARE(w.managed, QStringList{u"el1002"_s});

        // Disconnect: confirmed, told, and his connection read again two seconds later.
        ToastLog toasts;
        // Held and not waited for: it cannot end before the sheet is confirmed below.
        auto disconnecting = page->disconnectNow();
        ElConfirmSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = w.root.findChild<ElConfirmSheet*>()) != nullptr);
        QCOMPARE(sheet->title(), u"Disconnect subscriber?"_s);
        QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(disconnecting.isReady());
        QVERIFY(toasts.has(u"Hussein Al-Saadi disconnected"_s));
        // The page reads the connection again after two seconds, so the five allowed here leave
        // room for that pause and the reply.
        QTRY_VERIFY_WITH_TIMEOUT(page->connection() == ElConn::offline && !page->disconnectButton(), 5000);
        QTRY_VERIFY(page->rowValue(u"Connection"_s) == u"Offline"_s);

        // A second disconnect is refused by EarthLink: an error toast, nothing else changes.
        toasts.clear();
        // Calls the request directly, because the page no longer offers a button once he is
        // offline.
        auto again = disconnectElSession(w.session->client(), row->userIndex, row->userId);
        bool refused = false;
        // Keeps the expected exception from leaving the task and notes whether the message was the
        // right one. The lambda captures nothing: a coroutine keeps its parameters in its frame,
        // but captures stay in the lambda object. `out` must outlive the task.
        const auto catching = [](QCoro::Task<> task, bool* out) -> QCoro::Task<> {
            try {
                co_await task;
            } catch (const EarthlinkError& e) {
                *out = e.message.contains(u"no active session"_s);
            }
        };
        auto caught = catching(std::move(again), &refused);
        QTRY_VERIFY(caught.isReady());
        QVERIFY(refused);
    }

    // Three states in turn: the row alone, the detail of a disabled subscriber, and a detail that
    // EarthLink refuses.
    void disabledSubscriberHasNoRefillAndAnUnknownOneShowsTheError()
    {
        Window w;
        QVERIFY(w.loaded());
        // Every 23rd drawn subscriber is disabled: the panel refuses his refill.
        const ElSubscriber* disabled = w.subscriber([](const ElSubscriber& s) { return !s.active; });
        QVERIFY(disabled);
        ElSubscriberPage* page = w.openPage(*disabled);
        QVERIFY(page->tiles().contains(u"refill"_s)); // before the detail: shown
        QTRY_VERIFY(page->detail().has_value());
        // Only the detail takes the tiles away, so the wait above must come first.
        QVERIFY(!page->tiles().contains(u"refill"_s));
        QVERIFY(!page->tiles().contains(u"extend"_s));
        QCOMPARE(page->debtText(), u"No debt"_s);

        ElSubscriber ghost = *disabled;
        // Only the index is wrong. The name and user id are still the real ones, which lets the
        // check below tell the row's data from an empty page.
        ghost.userIndex = 999999;
        ElSubscriberPage* missing = w.openPage(ghost);
        QTRY_COMPARE(missing->errorText(), u"Subscriber not found."_s);
        // The row's data stays on screen.
        QCOMPARE(missing->rowValue(u"Username"_s).mid(1), ghost.userId);
        w.shoot(u"el_subscriber_page_error_en_light"_s);
        // The page can be left.
        const int depth = w.navigator->depth();
        QTest::keyClick(missing, Qt::Key_Escape);
        QTRY_COMPARE(w.navigator->depth(), depth - 1);
    }

    void aDetailForAnEndedSessionIsDropped()
    {
        // Each reply is held for 300 ms, so the request is still under way when the session ends
        // below.
        Window w(620, std::chrono::milliseconds(300));
        QVERIFY(w.loaded());
        ElSubscriberPage* page = w.openPage(w.session->state().subscribers.first());
        // The case's own call, which gives it a task to wait on.
        auto loading = page->loadDetail();
        w.session->signOut();
        // The task must still finish after the sign-out; the late reply is dropped, not waited for
        // without end.
        QTRY_VERIFY_WITH_TIMEOUT(loading.isReady(), 5000);
        QVERIFY(!page->detail().has_value());
    }

    void pictures()
    {
        if (qEnvironmentVariableIsEmpty("ORVEX_SHOTS_DIR"))
            QSKIP("pictures only with ORVEX_SHOTS_DIR");
        for (const QString& lang : {u"en"_s, u"ar"_s})
            for (const bool light : {true, false}) {
                // Set before the window is built, so the widgets are made in this language and
                // theme.
                applyElLook(lang, light);
                Window w;
                QVERIFY(w.loaded());
                w.debts = {{u"el1001"_s, 25000}, {u"el1004"_s, 7500}};
                const QString look = lang + (light ? u"_light"_s : u"_dark"_s);
                ElSubscriberListPage* page = w.openList();
                w.shoot(u"el_list_"_s + look);
                for (const ElUsersFilter f : {ElUsersFilter::soon, ElUsersFilter::expired, ElUsersFilter::disabled}) {
                    page->setFilter(f);
                    w.shoot(u"el_list_"_s + elFilterName(f) + u'_' + look);
                }
                const ElSubscriber* online = w.subscriber([](const ElSubscriber& s) { return s.userId == u"el1002"; });
                ElSubscriberPage* detail = w.openPage(*online);
                QTRY_VERIFY(detail->detail().has_value());
                w.shoot(u"el_page_"_s + look);

                // The cards with their Nano badges: readings of several kinds for the cards in view.
                const QString token = w.server.world().userByUsername(u"manager"_s)->token;
                auto backend = BackendClient::configure(w.server.baseUrl(), [token] { return token; });
                NanoReadingsSession readings([backend] { return backend; });
                NanoSettingsHolder settings;
                settings.set(NanoSettings{u"ubnt"_s, u"pw"_s, u"nano"_s});
                ElSubscriberListPage* nano = w.openList([&](ElSubscriberListHooks& h) {
                    h.nanoReadings = &readings;
                    h.nanoSettings = &settings;
                    h.routerId = [] { return u"el-1-elreseller"_s; };
                });
                QTRY_VERIFY(!nano->watchedNanoKeys().isEmpty() && !w.navigator->isSliding());
                int n = 0;
                // Spreads the values over the cards. Card 0: online, -55 dBm, 96 %, 1000 Mbps;
                // card 1: online, -64, 84, 100; card 2: auth_error, -73, 72, 1000; card 3: online,
                // -82, 96, 100. The signal repeats after four cards, the status and quality after
                // three.
                for (const QString& key : nano->watchedNanoKeys()) {
                    NanoReading r;
                    r.status = n % 3 == 2 ? u"auth_error"_s : u"online"_s;
                    r.signalDbm = -55.0 - 9 * (n % 4);
                    r.ccqPct = 96.0 - 12 * (n % 3);
                    r.etherMbps = n % 2 ? 100 : 1000;
                    readings.notifier().storeReading(key, r);
                    ++n;
                }
                w.shoot(u"el_list_nano_"_s + look);

                ElSalesHooks sales;
                sales.session = [&w] { return w.session.get(); };
                detach(showPasswordsSheet(nano, sales, *online));
                // The card may be there before the password is, so the picture waits for both.
                QTRY_VERIFY(w.root.findChild<ElPasswordsCard*>()
                    && !w.root.findChild<ElPasswordsCard*>()->accountPasswordText().isEmpty());
                w.shoot(u"el_passwords_"_s + look);
            }
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestElSubscriberScreens)
#include "tst_el_subscriber_screens.moc"
