// The collectors' screens against the sample backend on 127.0.0.1: the manager confirms, rejects
// and edits; the collector counts down and cancels on the server's clock; refusals reach the
// screen as error toasts; the options sheet offers what the user may open.

#include "../controller/controller_fixture.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/ui/add_debt_sheet.h"
#include "app/debts/ui/collection_request_tile.h"
#include "app/debts/ui/collector_editor.h"
#include "app/debts/ui/collectors_manager_page.h"
#include "app/debts/ui/debt_card.h"
#include "app/debts/ui/debts_options_sheet.h"
#include "app/debts/ui/debts_screen.h"
#include "app/debts/ui/debts_tours.h"
#include "app/debts/ui/my_collections_page.h"
#include "app/kit/app_fonts.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/formatting.h"
#include "app/kit/gradient_button.h"
#include "app/kit/guide_tour_runner.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "app/session/session_api.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/toast_log.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace std::chrono_literals;

namespace {

// The server's clock runs ten minutes ahead of the device's, so a countdown read from the device's
// clock would be ten minutes off.
constexpr qint64 kServerAheadSeconds = 600;

// One signed-in app with a sample backend of its own. Members are destroyed in reverse order, so
// the root with the screens in it goes before the server, and the fixture that holds the
// controller goes last. Keep that order when adding members.
struct Session
{
    ControllerFixture f;
    std::unique_ptr<sample::SampleBackend> server;
    std::unique_ptr<QWidget> root;
    // Filled by the server's observer. Tests count these or look into their fields, and clear the
    // list when only later requests matter.
    QList<sample::SampleRequest> requests;

    // The steps depend on each other: the base URL is read from the started server, sign-in needs
    // that URL, and the fixture is started with the token and user that sign-in returns. The root
    // widget comes last, ready for place().
    explicit Session(const QString& username, const QString& password)
    {
        sample::SampleBackend::Options options;
        options.today = QDate(2026, 12, 1);
        // The backend reads the fixture's clock and adds the lead, so advancing f.clock moves both
        // sides together and the ten minutes between them stay.
        options.clock = [this] { return f.clock.now().addSecs(kServerAheadSeconds); };
        server = std::make_unique<sample::SampleBackend>(options);
        // A failed QVERIFY would only return from the constructor and let the test run on with
        // half a session, so a failure here ends the process.
        if (server->start() == 0)
            qFatal("sample backend did not start");
        server->setObserver([this](const sample::SampleRequest& r) { requests.append(r); });
        DeploymentSettings settings;
        settings.backendBaseUrl = server->baseUrl();
        overrideDeploymentSettingsForTests(settings);
        QString token;
        // No token exists before sign-in, so this client sends an empty one. It serves the sign-in
        // only.
        const auto client = BackendClient::configure(server->baseUrl(), [&token] { return token; });
        // waitFor runs an event loop until the coroutine is done, so the constructor can use the
        // result on the next line.
        const ApiResult<SignInResult> signedIn = QCoro::waitFor(SessionApi(client).signIn(username, password));
        if (signedIn.isFailure())
            qFatal("sign-in failed");
        f.start(signedIn.value().token, u"1"_s, signedIn.value().user);
        root = std::make_unique<QWidget>();
        root->resize(420, 820);
        new QVBoxLayout(root.get());
        root->layout()->setContentsMargins(0, 0, 0, 0);
        OverlayHost::install(root.get());
        root->show();
    }
    // The toast center is a single instance that outlives the session; a toast left up would
    // otherwise carry over into the next test.
    ~Session() { ToastCenter::instance().hide(); }

    // Adding the screen to the layout makes it a child of root, which then owns it. A test may
    // still delete the screen earlier, as leaving it would.
    void place(QWidget* screen) { root->layout()->addWidget(screen); }
    AppController* controller() { return f.controller.get(); }
    sample::World& world() { return server->world(); }
    // Points into the backend's own list, so writing through it changes what the server knows
    // without any request, as another device would. Null when no collection has that id.
    sample::Collection* collection(qint64 id)
    {
        for (sample::Collection& c : world().collections())
            if (c.id == id)
                return &c;
        return nullptr;
    }
    // Paths are matched by their end, so what comes before the given part does not matter. The
    // count starts at the last time requests was cleared.
    int requestsTo(const QString& path) const
    {
        return int(std::count_if(requests.cbegin(), requests.cend(),
            [&](const sample::SampleRequest& r) { return r.path().endsWith(path); }));
    }

    // Answers the confirmation dialog that is (or is about to be) on screen.
    bool answerDialog(bool confirm)
    {
        // False when no visible dialog turns up within 3 s, or when it has not gone 3 s after the
        // click.
        ConfirmDialog* dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = root->findChild<ConfirmDialog*>()) && dialog->isVisible(); }, 3000))
            return false;
        QTest::qWait(20);
        (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
        // Waiting for the dialog to disappear keeps the next search from finding this one again,
        // and gives the click time to take effect.
        return QTest::qWaitFor([&] { return !root->findChild<ConfirmDialog*>(); }, 3000);
    }
    // Reads the question but leaves the dialog open, so answerDialog can follow. After 3 s without
    // a dialog the text is empty, which fails the caller's comparison.
    QString dialogMessage()
    {
        ConfirmDialog* dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = root->findChild<ConfirmDialog*>()) != nullptr; }, 3000))
            return {};
        return dialog->message();
    }
    // Waits for a toast of that text and kind; the ones seen so far are then forgotten.
    bool toastShows(const QString& text, ToastType type)
    {
        const bool shown = QTest::qWaitFor([&] { return toasts.has(text, type); }, 5000);
        toasts.clear();
        return shown;
    }
    ToastLog toasts;
};

// Finds the button by its object name at any depth in the tile. A null tile gives null, so a
// tileOf result can be passed straight in.
QAbstractButton* buttonOf(QWidget* tile, const char* name)
{
    return tile ? tile->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
}

// Null when the request has no tile on the current tab. Tests keep the id, not the tile, across a
// reload and look the tile up again.
CollectionRequestTile* tileOf(const QList<CollectionRequestTile*>& tiles, const QString& id)
{
    for (CollectionRequestTile* t : tiles)
        if (t->request().id == id)
            return t;
    return nullptr;
}

} // namespace

// Each test that needs the backend starts its own Session, so a request confirmed or a right
// granted in one test is not seen by the next.
class TestCollectorsScreens : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before the first test, so the fonts are in place when the screens are built.
    void initTestCase() { installAppFonts(); }

    // Three tabs from three lists; a confirmation pays, says so, and the debts reload on leaving.
    void managerConfirmsAndLeavesWithFreshDebts()
    {
        Session s(u"manager"_s, u"manager123"_s);
        auto* screen = new CollectorsManagerScreen(s.controller());
        s.place(screen);
        QVERIFY(QTest::qWaitFor([&] { return !screen->isLoading(); }, 5000));
        QCOMPARE(screen->pending()->collections.size(), 3);
        QCOMPARE(screen->segments().at(0)->text(), appText(screen->language(), "col_mgr_pending") + u" (3)"_s);
        QCOMPARE(screen->requestTiles().size(), 3);

        // A copy, not a reference: confirming reloads the lists, and the id, amount and name are
        // needed after that.
        const CollectionRequest first = screen->pending()->collections.first();
        CollectionRequestTile* tile = tileOf(screen->requestTiles(), first.id);
        QVERIFY(tile);
        buttonOf(tile, "confirm")->click();
        const QString question = s.dialogMessage();
        // The question must name what is about to be paid: the amount with its thousands separated
        // and the collector who took it.
        QVERIFY2(question.contains(formatThousands(first.amount)), qPrintable(question));
        QVERIFY(question.contains(first.collectorName));
        QVERIFY(s.answerDialog(true));
        QVERIFY(s.toastShows(appText(screen->language(), "col_mgr_confirmed"), ToastType::success));
        // The toast may come before the reloaded list, so the drop from 3 to 2 is waited for, not
        // read at once.
        QVERIFY(QTest::qWaitFor([&] { return screen->pending()->collections.size() == 2; }, 5000));
        QVERIFY(screen->hasChanged());
        // Looks at the backend's record as well, since the screen alone could show a change that
        // was not stored.
        QCOMPARE(s.collection(first.id.toLongLong())->status, u"confirmed"_s);

        screen->setTab(CollectorsManagerScreen::historyTab);
        QVERIFY(tileOf(screen->requestTiles(), first.id)
                    ->texts()
                    .contains(appText(screen->language(), "col_status_confirmed")));
        screen->setTab(CollectorsManagerScreen::peopleTab);
        QCOMPARE(screen->collectorTiles().size(), 3);

        // The session may have loaded debts already, so the test looks for a rise in the count and
        // not for a fixed number.
        const int debtLoads = s.requestsTo(u"orvex-api/debts/list.php"_s);
        // Deleting the screen stands for leaving it. Because a decision went through, that must
        // start a reload of the debts.
        delete screen;
        QVERIFY(QTest::qWaitFor([&] { return s.requestsTo(u"orvex-api/debts/list.php"_s) > debtLoads; }, 5000));
    }

    // A refused decision reaches the screen as an error, the lists reload all the same, and a
    // dismissed dialog sends nothing.
    void refusedDecisionIsAnError()
    {
        Session s(u"manager"_s, u"manager123"_s);
        auto* screen = new CollectorsManagerScreen(s.controller());
        s.place(screen);
        QVERIFY(QTest::qWaitFor([&] { return !screen->isLoading(); }, 5000));
        const CollectionRequest target = screen->pending()->collections.last();

        // First round: the question is dismissed, which must leave decide.php without a request.
        buttonOf(tileOf(screen->requestTiles(), target.id), "reject")->click();
        QCOMPARE(s.dialogMessage(), appText(screen->language(), "col_mgr_reject_q"));
        QVERIFY(s.answerDialog(false));
        QCOMPARE(s.requestsTo(u"orvex-api/collectors/decide.php"_s), 0);

        // Decided meanwhile on another device: the backend refuses.
        s.collection(target.id.toLongLong())->status = u"confirmed"_s;
        QSignalSpy loads(screen, &CollectorsManagerScreen::loaded);
        buttonOf(tileOf(screen->requestTiles(), target.id), "reject")->click();
        QVERIFY(s.answerDialog(true));
        QVERIFY(s.toastShows(u"This request was decided already."_s, ToastType::error));
        QVERIFY(loads.wait(5000));
        // The request confirmed elsewhere has left the pending list, so 3 became 2 although this
        // screen's own decision was refused.
        QCOMPARE(screen->pending()->collections.size(), 2);
        // This screen decided nothing itself, so it must not report a change.
        QVERIFY(!screen->hasChanged());
        // The id has to be released after a refusal just as after a success, or the request would
        // still count as busy.
        QVERIFY(screen->busyIds().isEmpty());
    }

    // The editor sends what was typed, trimmed, without an untouched password; a refusal keeps the
    // editor open with its input and says why.
    void editorSavesAndReportsRefusals()
    {
        Session s(u"manager"_s, u"manager123"_s);
        // Built by hand with only an id and a username, so its permission map is empty and the
        // switches start off.
        Collector collector;
        // The id comes from the backend's users, so the save reaches an account that exists there.
        for (const sample::User& u : s.world().users())
            if (u.username == u"collector")
                collector.id = QString::number(u.id);
        collector.username = u"collector"_s;
        auto* editor = new CollectorEditorScreen(s.controller(), collector);
        s.place(editor);
        editor->nameField()->setText(u"  حيدر  "_s);
        editor->permissionSwitch(u"show_phone"_s)->click();
        // Three characters, fewer than the six the backend asks for, so the first save is refused.
        editor->passwordField()->setText(u"123"_s);
        QSignalSpy finished(editor, &CollectorEditorScreen::saveFinished);
        editor->saveButton()->click();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.last().at(0).toBool(), false);
        QVERIFY(s.toastShows(u"The password must have at least 6 characters."_s, ToastType::error));
        // The field still holds the spaces as typed: trimming applies to what is sent, not to the
        // input.
        QCOMPARE(editor->nameField()->text(), u"  حيدر  "_s);
        QVERIFY(!editor->isSaving());

        editor->passwordField()->clear();
        // The refused save also went to update.php and carried a password. It is dropped here so
        // that the search below finds only the second save.
        s.requests.clear();
        editor->saveButton()->click();
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.last().at(0).toBool(), true);
        QVERIFY(s.toastShows(appText(editor->language(), "col_mgr_saved"), ToastType::success));
        const sample::User* saved = s.world().userById(collector.id.toLongLong());
        QCOMPARE(saved->displayName, u"حيدر"_s);
        QVERIFY(saved->may(u"show_phone"_s));
        QVERIFY(saved->may(u"pay_items"_s) == false); // the editor started from an empty map
        const auto update = std::find_if(s.requests.cbegin(), s.requests.cend(),
            [](const sample::SampleRequest& r) { return r.path().endsWith(u"collectors/update.php"); });
        QVERIFY(update != s.requests.cend());
        // The password field must be absent, not sent empty, so that the account keeps the one it
        // has.
        QVERIFY(!update->field(u"password"_s));
    }

    // The countdown runs on the server's clock ten minutes ahead: 90 s after the load, one less per
    // second, gone with the ticker when the window closes.
    void countdownFollowsTheServersClock()
    {
        Session s(u"collector"_s, u"collector123"_s);
        sample::Collection* open = nullptr;
        // Of collector 2's pending requests the last one found is kept; it alone will have an open
        // window.
        for (sample::Collection& c : s.world().collections())
            if (c.collectorId == 2 && c.status == u"pending")
                open = &c;
        QVERIFY(open);
        const QDateTime serverNow = s.f.clock.now().addSecs(kServerAheadSeconds);
        // On the device's clock this deadline lies 600 + 90 = 690 s ahead; only with the server's
        // offset applied does it come to 90.
        open->cancelUntil = serverNow.addSecs(90).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        // Every other request's window is closed.
        for (sample::Collection& c : s.world().collections())
            if (&c != open)
                c.cancelUntil = serverNow.addSecs(-1).toString(u"yyyy-MM-dd HH:mm:ss"_s);

        auto* screen = new MyCollectionsScreen(s.controller());
        s.place(screen);
        QVERIFY(QTest::qWaitFor([&] { return screen->data().has_value(); }, 5000));
        const QString id = QString::number(open->id);
        // Searches the screen's data afresh on each call, so it follows a reload. The id must be
        // in the list, as the result of the search is dereferenced unchecked.
        const auto left = [&] {
            return screen->remainingSeconds(*std::find_if(screen->data()->collections.cbegin(),
                screen->data()->collections.cend(), [&](const CollectionRequest& r) { return r.id == id; }));
        };
        // Five seconds of slack allow for the time the load takes. A countdown on the device's
        // clock would read about 690 and fail.
        QVERIFY2(left() <= 90 && left() >= 85, qPrintable(QString::number(left())));
        QVERIFY(screen->tickerRunning());
        QVERIFY(screen->countdownOf(id).contains(u"01:"_s) || screen->countdownOf(id).contains(u"00:"_s));
        // Only the request with the open window may offer actions; the others closed a second ago.
        int withCountdown = 0;
        for (CollectionRequestTile* t : screen->tiles())
            withCountdown += t->actions() ? 1 : 0;
        QCOMPARE(withCountdown, 1);

        // Moves the device and the server by the same 30 s, so 90 becomes 60. The spy then waits
        // for a tick, since the text on the tile is renewed by the ticker.
        s.f.clock.advance(30s);
        QSignalSpy ticks(screen, &MyCollectionsScreen::ticked);
        QVERIFY(ticks.wait(3000));
        QVERIFY2(left() <= 60 && left() >= 55, qPrintable(QString::number(left())));
        // left() is computed at once while the text dates from the last tick, so the two can
        // differ by a second. In that case one more tick is accepted.
        QVERIFY(screen->countdownOf(id).contains(countdownText(left())) || ticks.wait(3000));

        // 30 + 61 = 91 s, one past the deadline, so the ticker must stop by itself and the
        // remaining time must hold at 0.
        s.f.clock.advance(61s);
        QVERIFY(QTest::qWaitFor([&] { return !screen->tickerRunning(); }, 5000));
        QCOMPARE(left(), qint64(0));
        QVERIFY(screen->countdownOf(id).isEmpty());
        for (CollectionRequestTile* t : screen->tiles())
            QVERIFY(!t->actions());
    }

    // A cancel goes through and says so; one the backend refuses reaches the screen as an error.
    void cancelAndRefusedCancel()
    {
        Session s(u"collector"_s, u"collector123"_s);
        auto* screen = new MyCollectionsScreen(s.controller());
        s.place(screen);
        QVERIFY(QTest::qWaitFor([&] { return screen->data().has_value(); }, 5000));
        // A tile has actions only while its request can still be cancelled, so these are the
        // candidates.
        QList<CollectionRequestTile*> cancellable;
        for (CollectionRequestTile* t : screen->tiles())
            if (t->actions())
                cancellable << t;
        QVERIFY(!cancellable.isEmpty());
        // Kept as text because the tile may be replaced when the list reloads after the cancel.
        const QString id = cancellable.first()->request().id;

        buttonOf(cancellable.first(), "cancelButton")->click();
        QVERIFY(s.answerDialog(true));
        QVERIFY(s.toastShows(appText(screen->language(), "col_cancelled"), ToastType::success));
        // The tile is looked up anew on each try and may be missing in between. The status and the
        // missing actions are checked together, so a half-updated tile does not pass.
        QVERIFY(QTest::qWaitFor(
            [&] {
                CollectionRequestTile* t = tileOf(screen->tiles(), id);
                return t && t->request().status == u"cancelled" && !t->actions();
            },
            5000));

        // Another pending request, whose window the server already closed.
        sample::Collection* other = nullptr;
        // The request just cancelled is no longer pending, so this finds a different one.
        for (sample::Collection& c : s.world().collections())
            if (c.collectorId == 2 && c.status == u"pending")
                other = &c;
        QVERIFY(other);
        // Ten minutes ahead on the server's clock, so after the reload the tile offers its cancel
        // button.
        other->cancelUntil = s.f.clock.now().addSecs(kServerAheadSeconds + 600).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        QSignalSpy loads(screen, &MyCollectionsScreen::loaded);
        // Starts the load without waiting for it; the spy was set up first and tells when the new
        // list is there.
        detach(screen->load());
        QVERIFY(loads.wait(5000));
        CollectionRequestTile* late = tileOf(screen->tiles(), QString::number(other->id));
        QVERIFY(late && late->actions());
        // The deadline moves to 5 s ago in the backend only. The screen still holds the one it
        // loaded and keeps the button, so the refusal has to come from the server.
        other->cancelUntil = s.f.clock.now().addSecs(kServerAheadSeconds - 5).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        buttonOf(late, "cancelButton")->click();
        QVERIFY(s.answerDialog(true));
        QVERIFY(s.toastShows(u"The time to cancel this request has passed."_s, ToastType::error));
        // A refused cancel must leave the stored request as it was.
        QCOMPARE(other->status, u"pending"_s);
    }

    // A subscriber's phone, call and WhatsApp chat need "show_phone" from a collector.
    void phoneNeedsShowPhone_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        // "grant" says whether the test gives the right first, "shown" whether the phone may then
        // appear. The manager sees it without a grant.
        QTest::addColumn<bool>("grant");
        QTest::addColumn<bool>("shown");
        QTest::newRow("manager") << u"manager"_s << u"manager123"_s << false << true;
        QTest::newRow("collector without it") << u"collector"_s << u"collector123"_s << false << false;
        QTest::newRow("collector granted it") << u"collector"_s << u"collector123"_s << true << true;
    }
    void phoneNeedsShowPhone()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, grant);
        QFETCH(bool, shown);
        Session s(username, password);
        if (grant) {
            // Turns the right on in the backend and leaves the account's other rights as they
            // were.
            for (sample::User& u : s.world().users())
                if (u.username == username)
                    for (sample::Permission& p : u.permissions)
                        p.granted = p.granted || p.key == u"show_phone";
            // The session still holds the user as read at sign-in, so the grant has no effect here
            // until the user is fetched again.
            await(s.controller()->refreshCurrentUser(true));
        }
        QCOMPARE(mayShowPhone(s.controller()), shown);
        Debtor debtor;
        debtor.username = u"ali"_s;
        debtor.displayName = u"علي"_s;
        debtor.phoneNumber = u"07701234567"_s;
        debtor.totalDebtFull = 25000;
        auto* card = new DebtListEntry(s.controller(), debtor, true, std::make_shared<DebtCardKeys>());
        s.place(card);
        detach(card->openOptions());
        // His place is offered to everyone; the phone's entries only with the right.
        QVERIFY(QTest::qWaitFor([&] { return s.root->findChild<QAbstractButton*>(u"entry:location"_s); }, 3000));
        // The location entry was waited for first, so the sheet is built by now and a missing
        // entry means it was withheld, not that it is late.
        QCOMPARE(s.root->findChild<QAbstractButton*>(u"entry:call"_s) != nullptr, shown);
        QCOMPARE(s.root->findChild<QAbstractButton*>(u"entry:wa"_s) != nullptr, shown);

        // The add-debt sheet's quick actions follow the same right.
        DebtSubscriber subscriber;
        subscriber.pppUsername = u"ali"_s;
        subscriber.phoneNumber = u"07701234567"_s;
        SubscriberQuickActions actions(subscriber, {}, mayShowPhone(s.controller()));
        // Gathers the texts of all labels, so the phone number is found wherever the widget puts
        // it.
        const QStringList texts = [&] {
            QStringList out;
            for (QLabel* l : actions.findChildren<QLabel*>())
                out << l->text();
            return out;
        }();
        QCOMPARE(texts.contains(subscriber.phoneNumber), shown);
        // Add a special debt always; call and WhatsApp only with the phone.
        QCOMPARE(actions.findChildren<QAbstractButton*>().size(), shown ? 3 : 1);
    }

    // The debts screen carries every anchor of its two tours, the card tour's on the first card only;
    // the header tour waits for the debts, the card tour for the header tour.
    void debtsToursHaveTheirAnchors()
    {
        Session s(u"manager"_s, u"manager123"_s);
        const GuideTour header = debtsTour(s.controller());
        auto* screen = new DebtsScreen(s.controller());
        s.place(screen);
        detach(debtsOf(s.controller()->registry()).refreshDebts(true));
        // Waits until the refresh is seen running, or accepts that the debts are already there.
        QVERIFY(QTest::qWaitFor([&] { return debtsOf(s.controller()->registry()).state().loading; }, 3000)
            || !debtsOf(s.controller()->registry()).state().debts.isEmpty());
        // A quick backend may have finished by now, so the closed condition is checked only while
        // the load still runs.
        if (debtsOf(s.controller()->registry()).state().loading)
            QVERIFY(!header.condition());
        // At least two rows are needed: with a single card, an anchor on each card would look the
        // same as one on the first only.
        QVERIFY(QTest::qWaitFor([&] { return screen->displayedRows().size() > 1; }, 5000));
        QVERIFY(header.condition());
        // Exactly one anchor per key: none would leave a step without a target, and two would mean
        // that a later card carries the anchor as well. The ten keys match the 7 + 3 steps of the
        // two tours.
        for (const char* key : {"debts.total", "debts.inventory", "debts.log", "debts.map", "debts.add",
                 "debts.whatsapp", "debts.search", "debts.avatar", "debts.card", "debts.actions"})
            QVERIFY2(guideAnchorsFor(QString::fromLatin1(key)).size() == 1, key);
        QCOMPARE(guideAnchorsFor(u"debts.card"_s).first()->target(), screen->card(screen->displayedRows().first()));
        QCOMPARE(header.buildSteps(screen).size(), 7);
        const GuideTour card = debtsCardTour();
        // The card tour names the header tour by its id, which is what makes it wait.
        QCOMPARE(card.prerequisite, header.id);
        QCOMPARE(card.buildSteps(screen).size(), 3);
        QVERIFY(screen->findChild<GuideTourLauncher*>(u"tour:debts"_s));
        QVERIFY(screen->findChild<GuideTourLauncher*>(u"tour:debts_card"_s));
    }

    // What the sheet offers by system and role.
    void optionsEntries_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<QString>("activeRouter");
        QTest::addColumn<bool>("startPending");
        QTest::addColumn<QStringList>("entries");
        // startPending is true here, yet no sas4_start appears: that entry also needs a SAS4
        // system to be active.
        QTest::newRow("manager, own system") << u"admin"_s << QStringList{} << QString() << true
                                             << QStringList{u"reports"_s, u"prices"_s, u"collectors"_s};
        QTest::newRow("manager, SAS4") << u"admin"_s << QStringList{} << u"s4-3"_s << false
                                       << QStringList{u"reports"_s, u"prices"_s, u"sas4_restore"_s, u"collectors"_s};
        QTest::newRow("manager, SAS4, start to choose")
            << u"admin"_s << QStringList{} << u"s4-3"_s << true
            << QStringList{u"reports"_s, u"prices"_s, u"sas4_restore"_s, u"sas4_start"_s, u"collectors"_s};
        // The SAS4 entries belong to the manager, so a collector gets neither of them even with
        // the start pending. In place of the collectors' list he is offered his own collections.
        QTest::newRow("collector, SAS4") << u"collector"_s << QStringList{u"manage_debts"_s} << u"s4-3"_s << true
                                         << QStringList{u"reports"_s, u"my_collections"_s};
        // A collector gets the prices only with both EarthLink and manage_debts; the two rows
        // after this each take one of them away.
        QTest::newRow("collector, EarthLink, manage_debts")
            << u"collector"_s << QStringList{u"manage_debts"_s} << u"el-17"_s << false
            << QStringList{u"reports"_s, u"prices"_s, u"my_collections"_s};
        QTest::newRow("collector, EarthLink")
            << u"collector"_s << QStringList{} << u"el-17"_s << true << QStringList{u"reports"_s, u"my_collections"_s};
        QTest::newRow("collector, own system") << u"collector"_s << QStringList{u"manage_debts"_s} << QString() << false
                                               << QStringList{u"reports"_s, u"my_collections"_s};
    }
    void optionsEntries()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, granted);
        QFETCH(QString, activeRouter);
        QFETCH(bool, startPending);
        QFETCH(QStringList, entries);
        JsonObject json = userJson(u"9"_s, role).get_object();
        JsonObject permissions;
        for (const QString& key : granted)
            permissions[key.toStdString()] = true;
        // Replaces whatever rights the fixture's user had, so that a row's list is all the user
        // holds.
        json["permissions"] = permissions;
        AppState state;
        state.user = SessionUser::fromJson(json);
        // The same in each row; what tells the systems apart is activeRouterId, with its s4- or
        // el- prefix or empty for the own system.
        state.routerId = u"1"_s;
        state.activeRouterId = activeRouter;
        DebtsOptionsContext context = debtsOptionsContextOf(state);
        // Set by hand after the context is taken from the state, so each row decides it
        // independently of the router.
        context.startPending = startPending;
        QCOMPARE(debtsOptionEntries(context), entries);
    }
};

// These tests build real widgets and so need a full QApplication, which the guiless main of a
// logic-only test does not provide.
QTEST_MAIN(TestCollectorsScreens)
#include "tst_collectors_screens.moc"
