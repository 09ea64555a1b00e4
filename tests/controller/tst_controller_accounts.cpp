/*
 * Checks how one session gives way to another: switching to a saved account, leaving for the
 * sign-in screen, signing out, expiring and forgetting an account. SignedIn puts the same running
 * session into the store and into StartupState, then waits for the start-up reload, so that a
 * reply queued afterwards goes to the call under test. The tests compare three places: the
 * controller's state, the store, and the requests the fake backend recorded with their bearer
 * tokens. verifyUntouched() is the common check after a refusal, and the reminders' cancel
 * callback marks the moment of teardown.
 */
#include "controller_fixture.h"
#include "tests/support/app_controller_test.h"
#include "tests/support/fake_expiry_reminders.h"
#include "tests/support/shell_areas.h"

#include "app/admin/announcement_feed.h"
#include "app/data/data_api.h"
#include "app/debts/debts_cache.h"
#include "app/debts/debts_notifier.h"
#include "app/net/account_leaving.h"
#include "app/net/backend_client.h"
#include "app/store/prefs_store.h"
#include "app/subscribers/subscriber_views_cache.h"
#include "app/subscribers/subscribers_cache.h"

using namespace orvex;
using namespace orvex::test;

namespace {

// Goes through SessionUser::fromJson, the parser's own path, so the users saved in the store and
// given to StartupState have the shape of a parsed reply.
SessionUser user(const QString& id, const QString& role)
{
    return SessionUser::fromJson(userJson(id, role).get_object());
}

// Body of a successful token check. Routers are named after their id, so "9" becomes "Router 9",
// the name the switch test later finds in the saved account. The default theme "weird" is
// deliberately not a known mode: after a switch the tests expect "dark" in the state and in the
// store.
JsonValue meReply(const QString& id, const QString& role, const QStringList& routerIds, const QString& lang = u"ar"_s,
    const QString& theme = u"weird"_s)
{
    JsonObject me;
    me["user"] = userJson(id, role, lang, theme);
    JsonArray routers;
    for (const QString& r : routerIds)
        routers.push_back(routerJson(r, u"Router "_s + r));
    me["routers"] = routers;
    return me;
}

// A device's push token taken back from the account, as the data area does with a real one.
QCoro::Task<> takeBackPushToken(std::shared_ptr<BackendClient> client)
{
    // The client comes in by value, so the coroutine's own frame keeps it alive while the request
    // is under way, even when the controller has moved on to another client.
    const DataApi dataApi(std::move(client));
    auto sending = dataApi.unregisterPushToken(u"push-1"_s);
    co_await sending;
}

// Position of the first request to the path, or -1. The token filter is skipped for a null
// QByteArray, which is what the default argument gives; an empty but non-null one would ask for an
// empty header. As -1 is smaller than any real position, an order check needs the earlier request
// known to exist: the push request is counted before its position is compared.
int indexOf(const QList<RecordedRequest>& requests, const QString& path, const QByteArray& authorization = {})
{
    for (qsizetype i = 0; i < requests.size(); ++i)
        if (requests[i].path == path
            && (authorization.isNull() || requests[i].header("Authorization") == authorization))
            return int(i);
    return -1;
}

// Announcement 4 stands under both systems and 5 under orvex alone, so dismissing 4 must leave one
// entry in the first list and none in the second. The fetch time 77 is an easily recognised value
// for checking that a dismissal does not touch it.
AnnouncementBoard board()
{
    Announcement a;
    a.id = 4;
    a.title = u"Maintenance"_s;
    Announcement b;
    b.id = 5;
    b.title = u"New prices"_s;
    AnnouncementBoard board;
    board.items.insert(u"orvex"_s, {a, b});
    board.items.insert(u"earthlink"_s, {a});
    board.fetchedAt.insert(u"orvex"_s, 77);
    return board;
}

// Manager 15 signed in on router 7 with its debts and announcements; saved accounts 15 (current)
// and 16. The start-up user reload answers 500, so the cached session stays as it is.
struct SignedIn
{
    // Owns the store, the backend and the controller. The pointer c below is borrowed from
    // f.controller and is valid only as long as this fixture lives.
    ControllerFixture f;
    AppController* c = nullptr;

    // The arguments cover the two variations the tests need: operations already waiting in the
    // stored outbox, and a second account without a token. Everything goes into the store before
    // the controller is built, and the same session goes into StartupState, because
    // verifyUntouched() compares memory with disk.
    explicit SignedIn(QList<PendingOperation> outbox = {}, SavedAccount other = savedAccount(u"16"_s, u"tok-b"_s, 3))
    {
        f.store->upsertSavedAccount(savedAccount(u"15"_s, u"tok-a"_s, 5, u"admin"_s, u"7"_s));
        f.store->upsertSavedAccount(other);
        f.store->saveOutbox(outbox);
        f.store->saveRouter(u"7"_s, u"Router 7"_s);
        f.store->saveUser(user(u"15"_s, u"admin"_s));
        saveAnnouncementCache(*f.store->prefs(), board());
        saveDebtsCache(*f.store->prefs(), u"7"_s, DebtsSnapshot::fromJson(debtsJson(u"7"_s, {u"ali"_s}).get_object()));
        // A default answers requests that no queued reply is waiting for. The start-up reload uses
        // this one up to the end of the constructor; a test then queues its own answer for the
        // next token check.
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        // Debt reloads fail too, so the one cached debtor, ali, stays in the list and can be
        // counted later.
        f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::failure(u"later"_s, 500));
        auto startup = std::make_shared<StartupState>();
        startup->settings = defaultSettings();
        startup->settings.token = u"tok-a"_s;
        startup->settings.routerId = u"7"_s;
        startup->settings.routerName = u"Router 7"_s;
        startup->settings.language = u"en"_s;
        startup->user = user(u"15"_s, u"admin"_s);
        // Start-up values are filed under the name of the session part that takes them over. With
        // these two entries the debts and the announcements are there from the start, without a
        // successful request.
        startup->routerCaches.insert(QByteArray(DebtsNotifier::kSessionPartName),
            DebtsSnapshot::fromJson(debtsJson(u"7"_s, {u"ali"_s}).get_object()));
        startup->areaValues.insert(QByteArray(AnnouncementFeed::kSessionPartName), board());
        f.store->saveToken(u"tok-a"_s);
        AppController::Options options;
        options.probe = f.probe.probe();
        f.controller = std::make_unique<AppController>(f.store, startup, shellAreas(), options);
        c = f.controller.get();
        // The start-up user reload has taken its answer before the test scripts the next one.
        if (!QTest::qWaitFor([&] { return f.backend.count(u"orvex-api/auth/me.php"_s) == 1; }))
            qFatal("no start-up user reload");
    }

    // Nothing of the running session has moved.
    void verifyUntouched(const std::shared_ptr<BackendClient>& client) const
    {
        // A failing QCOMPARE returns from this helper, not from the test that called it: the test
        // is reported as failed but runs on to its next line.
        QCOMPARE(c->state().token, u"tok-a"_s);
        QCOMPARE(c->currentUserId(), u"15"_s);
        QCOMPARE(c->state().routerId, u"7"_s);
        QCOMPARE(debtsOf(c->registry()).state().debts.size(), 1);
        QCOMPARE(c->registry().part<AnnouncementFeed>()->board(), board());
        // Compares the pointer, not the contents. A session torn down and rebuilt with the same
        // token would have another client object and fail here.
        QVERIFY(c->client() == client);
        QCOMPARE(c->sessionToken(), u"tok-a"_s);
        QCOMPARE(f.store->loadSettings().token, u"tok-a"_s);
        QCOMPARE(f.store->loadSettings().routerId, u"7"_s);
        QCOMPARE(f.store->readSavedAccounts().size(), 2);
        // A refusal must not cost the other account its token either. Position 1 is account 16,
        // which follows the current account 15 in this list.
        QCOMPARE(f.store->readSavedAccounts().value(1).token, u"tok-b"_s);
        QVERIFY(!AppControllerTest::pendingSignInUsername(*c));
    }
};

} // namespace

// Moving between the accounts saved on the device: the token check before anything is torn
// down, the refusals that leave the session whole, and leaving for the sign-in screen.
class TestControllerAccounts : public QObject
{
    Q_OBJECT
private slots:
    // The whole successful path in order: the new token is checked while the old session still
    // runs, then the old session is torn down, then the new one is installed and starts loading.
    void switchChecksTheTokenThenTearsDownThenInstalls()
    {
        SignedIn s;
        auto& c = *s.c;
        auto& f = s.f;
        // Look and connectivity are the two things that must survive the switch, so both are moved
        // away from their usual values first. The probe is told to answer false as well, so that a
        // check made during the switch does not bring the controller back online.
        AppSettings look = c.state().appSettings;
        look.heroStyle = u"neon"_s;
        c.setAppSettings(look);
        f.probe.answer = false;
        AppControllerTest::setOnline(c, false);
        f.backend.enqueue(
            u"orvex-api/auth/me.php"_s, FakeReply::success(meReply(u"16"_s, u"admin"_s, {u"8"_s, u"9"_s})));
        // Both the backend and the cache of router 9 know only omar. If ali shows up after the
        // switch, he can only have come from the old session.
        f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(debtsJson(u"9"_s, {u"omar"_s})));
        saveDebtsCache(*f.store->prefs(), u"9"_s, DebtsSnapshot::fromJson(debtsJson(u"9"_s, {u"omar"_s}).get_object()));

        // What the teardown sees: the new token already checked, the old session still in place.
        struct Seen
        {
            int checks = 0;
            QString stateToken, storedToken;
        };
        // Stays empty if the teardown never cancels the reminders, so checking it first proves
        // that the callback ran at all.
        std::optional<Seen> seen;
        ExpiryRemindersInScope reminders;
        // Cancelling the reminders is part of the teardown, which makes this callback a window
        // into its middle: it copies what the state, the store and the backend hold at that
        // moment.
        reminders.reminders->onCancelAll = [&] {
            seen = Seen{int(f.backend.requestsTo(u"orvex-api/auth/me.php"_s).size()), c.state().token,
                f.store->loadSettings().token};
        };

        // The saved router is 9 although the reply lists 8 first, so the result shows whether the
        // saved choice or the list order wins.
        SavedAccount target = savedAccount(u"16"_s, u"tok-b"_s, 3, u"admin"_s, u"9"_s);
        f.store->upsertSavedAccount(target);
        const auto result = await(c.switchAccount(target));

        QCOMPARE(result, std::nullopt);
        // Position 0 is the start-up reload with the old token, position 1 the check. value()
        // gives an empty request if the check is missing, and the header comparison then fails in
        // an orderly way.
        const RecordedRequest check = f.backend.requestsTo(u"orvex-api/auth/me.php"_s).value(1);
        QCOMPARE(check.header("Authorization"), QByteArray("Bearer tok-b"));
        QVERIFY(seen);
        // Two requests by the time of the teardown: the start-up reload and the check of tok-b.
        // One would mean that the old session was given up before the new token was known to work.
        QCOMPARE(seen->checks, 2);
        QCOMPARE(seen->stateToken, u"tok-a"_s);
        QCOMPARE(seen->storedToken, u"tok-a"_s);

        // The new session, with only the look and the connectivity carried over.
        QCOMPARE(c.state().token, u"tok-b"_s);
        QCOMPARE(c.sessionToken(), u"tok-b"_s);
        QCOMPARE(c.currentUserId(), u"16"_s);
        QCOMPARE(c.state().language, u"ar"_s);
        QCOMPARE(c.state().themeMode, u"dark"_s);
        QCOMPARE(c.state().routers.size(), 2);
        QCOMPARE(c.state().routerId, u"9"_s); // the saved router, not the first
        QCOMPARE(c.state().currentTab, AppTab::debts);
        QCOMPARE(c.state().appSettings.heroStyle, u"neon"_s);
        QVERIFY(!c.state().online);
        QVERIFY(c.state().welcome.isEmpty());
        // The length of the list is left open, since it depends on which load has landed. What
        // counts is that no debtor of the previous account is among them.
        for (const Debtor& d : debtsOf(c.registry()).state().debts)
            QVERIFY(d.username != u"ali"_s);
        // The old board had announcement 4 under earthlink, so an entry here would be the previous
        // account's.
        QVERIFY(c.registry().part<AnnouncementFeed>()->board().items.value(u"earthlink"_s).isEmpty());

        QCOMPARE(f.store->loadSettings().token, u"tok-b"_s);
        QCOMPARE(f.store->loadSettings().language, u"ar"_s);
        QCOMPARE(f.store->loadSettings().themeMode, u"dark"_s);
        QCOMPARE(f.store->loadSettings().routerId, u"9"_s);
        QCOMPARE(f.store->readUser()->id, u"16"_s);
        // The previous account's per-router caches went with it: the next account may not have his rights.
        QVERIFY(!readDebtsCache(*f.store->prefs(), u"7"_s));
        QVERIFY(!readResellerCache(*f.store->prefs(), u"7"_s));
        QVERIFY(readSubscriberViews(*f.store->prefs(), u"7"_s).isEmpty());

        // The new account is the newest saved one and keeps its router; the old one keeps its token.
        const QList<SavedAccount> accounts = c.savedAccountsByRecency();
        QCOMPARE(accounts.value(0).userId, u"16"_s);
        QCOMPARE(accounts.value(0).routerId, u"9"_s);
        QCOMPARE(accounts.value(0).routerName, u"Router 9"_s);
        QCOMPARE(accounts.value(1).token, u"tok-a"_s);

        // Later calls go out on the new session; notices are fetched again at once.
        QTRY_VERIFY(f.backend.count(u"orvex-api/admin/announcements.php"_s) > 0);
        QCOMPARE(f.backend.requestsTo(u"orvex-api/admin/announcements.php"_s).last().header("Authorization"),
            QByteArray("Bearer tok-b"));
        QCOMPARE(f.backend.requestsTo(u"orvex-api/debts/list.php"_s).last().header("Authorization"),
            QByteArray("Bearer tok-b"));
        QTRY_VERIFY(f.backend.count(u"orvex-api/devices/alert_settings.php"_s) > 0);
        // A switch must not end the old token on the server: it stays with the saved account 15,
        // and switching back without a password depends on it.
        QCOMPARE(f.backend.count(u"orvex-api/auth/logout.php"_s), 0);
    }

    // The rule for the router after a switch: the saved one if the reply still lists it, otherwise
    // the first listed, otherwise none. With routers 8 and 9, a saved 9 gives 9 and a saved 3
    // gives 8; with an empty list the id stays empty even though 9 was saved.
    void routerChoiceAfterASwitch_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("routers");
        QTest::addColumn<QString>("savedRouter");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("manager, saved router present") << u"admin"_s << QStringList{u"8"_s, u"9"_s} << u"9"_s << u"9"_s;
        QTest::newRow("manager, saved router gone") << u"admin"_s << QStringList{u"8"_s, u"9"_s} << u"3"_s << u"8"_s;
        QTest::newRow("manager without routers") << u"admin"_s << QStringList{} << u"9"_s << QString();
        QTest::newRow("collector, saved router") << u"collector"_s << QStringList{u"8"_s, u"9"_s} << u"9"_s << u"9"_s;
    }
    void routerChoiceAfterASwitch()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, routers);
        QFETCH(QString, savedRouter);
        QFETCH(QString, chosen);
        SignedIn s;
        s.f.backend.enqueue(u"orvex-api/auth/me.php"_s, FakeReply::success(meReply(u"16"_s, role, routers)));
        // Counted before the switch because the start-up may already have fetched announcements;
        // the check below asks for a further request, not for a fixed number.
        const int noticesBefore = s.f.backend.count(u"orvex-api/admin/announcements.php"_s);

        QCOMPARE(await(s.c->switchAccount(savedAccount(u"16"_s, u"tok-b"_s, 3, role, savedRouter))), std::nullopt);

        QCOMPARE(s.c->state().routerId, chosen);
        QCOMPARE(s.c->state().routers.size(), routers.size());
        QCOMPARE(s.f.store->loadSettings().routerId, chosen);
        // The fetch runs on after switchAccount() has returned, hence the wait. The collector row
        // makes no statement about announcements.
        if (role != u"collector")
            QTRY_VERIFY(s.f.backend.count(u"orvex-api/admin/announcements.php"_s) > noticesBefore);
    }

    // An httpStatus of 0 means that the switch must end without asking the backend. An empty
    // expected text stands for "no error", as for the current account, where switching is simply
    // nothing to do.
    void refusalsLeaveTheRunningSessionWhole_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the current account") << u"15"_s << false << 0 << QString();
        // Waiting payments refuse the switch before the token check, so this row expects no
        // request beyond the start-up reload.
        QTest::newRow("payments waiting") << u"16"_s << true << 0 << u"switch_pending_ops"_s;
        // For 500 and 403 the backend's own message is handed back and the session stays. A 401 is
        // handled differently, see refusedTokenAsksForThePasswordOnce().
        QTest::newRow("server failure") << u"16"_s << false << 500 << u"Maintenance"_s;
        QTest::newRow("forbidden") << u"16"_s << false << 403 << u"Maintenance"_s;
    }
    void refusalsLeaveTheRunningSessionWhole()
    {
        QFETCH(QString, target);
        QFETCH(bool, queued);
        QFETCH(int, httpStatus);
        QFETCH(QString, expected);
        SignedIn s(queued ? QList<PendingOperation>{operation(u"op1"_s, 0, false)} : QList<PendingOperation>{});
        // Queued just for the rows that expect a check. The other rows would show an unexpected
        // check in the request count below.
        if (httpStatus)
            s.f.backend.enqueue(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"Maintenance"_s, httpStatus));
        const auto client = s.c->client();
        bool cancelled = false;
        ExpiryRemindersInScope reminders;
        reminders.reminders->onCancelAll = [&] { cancelled = true; };

        // For target 15 the token becomes "tok-15", which is not the running tok-a: the current
        // account is recognised by its user id, not by its token.
        const auto result = await(s.c->switchAccount(savedAccount(target, u"tok-"_s + target, 3)));

        QCOMPARE(result.value_or(QString()), expected);
        // One request is the start-up reload alone; two are the reload and the refused check.
        QCOMPARE(s.f.backend.count(u"orvex-api/auth/me.php"_s), httpStatus ? 2 : 1);
        QVERIFY(!cancelled);
        s.verifyUntouched(client);
        // The waiting payment must still be there after the refusal, since the outbox is what the
        // refusal protects.
        QCOMPARE(s.c->state().outbox.size(), queued ? 1 : 0);
    }

    // A payment queued while the backend checks the other account's token would be lost with the
    // old state: the switch refuses after the check and the session stays whole.
    void paymentQueuedDuringTheTokenCheckRefusesTheSwitch()
    {
        // The session starts with an empty outbox, so the switch passes its first look at the
        // outbox and gets as far as the request.
        SignedIn s;
        s.f.backend.enqueue(u"orvex-api/auth/me.php"_s, FakeReply::success(meReply(u"16"_s, u"admin"_s, {u"8"_s})));
        const auto client = s.c->client();
        bool queued = false;
        // The controller is the context object, so the connection goes when the controller does
        // and the lambda cannot use it afterwards.
        QObject::connect(&s.f.backend, &FakeBackend::requestReceived, s.c, [&](const RecordedRequest& request) {
            // Filtering by the other account's token makes sure that the payment is queued during
            // the check itself and not at some other user reload.
            if (request.path == u"orvex-api/auth/me.php" && request.header("Authorization") == "Bearer tok-b") {
                s.c->enqueueOperation(operation(u"op1"_s, 0, false));
                queued = true;
            }
        });

        const auto result = await(s.c->switchAccount(savedAccount(u"16"_s, u"tok-b"_s, 3)));

        // Without this the test could pass for the wrong reason, or blame the switch when the
        // check was never sent.
        QVERIFY(queued);
        QCOMPARE(result, std::optional<QString>(u"switch_pending_ops"_s));
        s.verifyUntouched(client);
        QCOMPARE(s.c->state().outbox.size(), 1);
        // The payment has to be in both places: in the state for the running session, and on disk
        // for the next start.
        QCOMPARE(s.f.store->readOutbox().size(), 1);
    }

    // Its write still on the way to the disk when the backend accepts the token (a busy disk): the
    // payment is not yet in the outbox, and the switch still refuses.
    void aPaymentStillBeingWrittenRefusesTheSwitch()
    {
        SignedIn s;
        s.f.backend.enqueue(u"orvex-api/auth/me.php"_s, FakeReply::success(meReply(u"16"_s, u"admin"_s, {u"8"_s})));
        const auto client = s.c->client();
        // The path alone is enough here, because SignedIn has already waited for the start-up
        // reload; the next me.php request is the check.
        QObject::connect(&s.f.backend, &FakeBackend::requestReceived, s.c, [&](const RecordedRequest& request) {
            // Placed straight into the list of operations still being written, leaving
            // state().outbox empty. A switch that looked at the outbox alone would go through and
            // drop this payment.
            if (request.path == u"orvex-api/auth/me.php")
                AppControllerTest::queuedOperations(*s.c).append(operation(u"op1"_s, 0, false));
        });
        QCOMPARE(await(s.c->switchAccount(savedAccount(u"16"_s, u"tok-b"_s, 3))),
            std::optional<QString>(u"switch_pending_ops"_s));
        s.verifyUntouched(client);
        // leaveForSignIn() must look at the same list, since it discards the state just as a
        // switch does.
        QCOMPARE(await(s.c->leaveForSignIn(std::nullopt)), std::optional<QString>(u"switch_pending_ops"_s));
        s.verifyUntouched(client);
        // The entry was put in by hand and no write will finish it, so the test takes it out
        // itself before the controller goes.
        AppControllerTest::queuedOperations(*s.c).clear();
    }

    // Leaving to add another account drops the running state too, so it follows the same rule as a
    // switch: with an operation in the outbox it refuses and changes nothing.
    void pendingPaymentsAlsoRefuseAddingAnAccount()
    {
        SignedIn s({operation(u"op1"_s, 0, false)});
        const auto client = s.c->client();
        QCOMPARE(await(s.c->leaveForSignIn(std::nullopt)), std::optional<QString>(u"switch_pending_ops"_s));
        s.verifyUntouched(client);
    }

    // A 401 is the one answer of the check that ends the running session: the controller moves to
    // the sign-in screen with the other account's user name ready. Compare the 500 and 403 rows
    // above, where the session stays whole.
    void refusedTokenAsksForThePasswordOnce()
    {
        SignedIn s;
        s.f.backend.enqueue(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"API token expired"_s, 401));
        bool cancelled = false;
        ExpiryRemindersInScope reminders;
        reminders.reminders->onCancelAll = [&] { cancelled = true; };

        QCOMPARE(await(s.c->switchAccount(savedAccount(u"16"_s, u"tok-b"_s, 3))),
            std::optional<QString>(u"switch_session_expired"_s));

        // The dead token is forgotten; the session that ran is ended here only.
        const QList<SavedAccount> accounts = s.f.store->readSavedAccounts();
        QCOMPARE(accounts.size(), 2);
        QCOMPARE(accounts.value(0).token, u"tok-a"_s);
        // The entry itself remains, with an empty token, so the account can still be picked and
        // leads to the password next time.
        QCOMPARE(accounts.value(1).userId, u"16"_s);
        QVERIFY(accounts.value(1).token.isEmpty());
        QVERIFY(cancelled);
        QVERIFY(s.c->state().token.isEmpty());
        QVERIFY(!s.c->state().user);
        // The language belongs to the device as well as to the session, so the sign-in screen
        // keeps English after the user is gone.
        QCOMPARE(s.c->state().language, u"en"_s);
        QCOMPARE(AppControllerTest::pendingSignInUsername(*s.c), std::optional<QString>(u"user16"_s));
        QVERIFY(s.f.store->loadSettings().token.isEmpty());
        QVERIFY(s.f.store->loadSettings().routerId.isEmpty());
        QVERIFY(!s.f.store->readUser());
        // The running session is closed on the device without telling the server, because account
        // 15 keeps tok-a in the saved list and can return with it.
        QCOMPARE(s.f.backend.count(u"orvex-api/auth/logout.php"_s), 0);
    }

    // The reminders are the account's: a sign-out withdraws them, an expired session keeps them.
    void expiryRemindersGoWithTheAccountNotTheSession_data()
    {
        QTest::addColumn<bool>("signOut");
        QTest::addColumn<int>("cancels");
        QTest::newRow("sign-out") << true << 1;
        QTest::newRow("expired session") << false << 0;
    }
    void expiryRemindersGoWithTheAccountNotTheSession()
    {
        QFETCH(bool, signOut);
        QFETCH(int, cancels);
        SignedIn s;
        int cancelled = 0;
        ExpiryRemindersInScope reminders;
        // Counts the calls instead of setting a flag, so a sign-out that cancelled twice would
        // fail as well.
        reminders.reminders->onCancelAll = [&] { ++cancelled; };

        if (signOut)
            await(s.c->signOut());
        else
            await(s.c->expireSession(ApiError{401, u"expired"_s, false, {}, {}}));

        // Both rows end without a token; the difference between them lies in the reminders alone.
        QVERIFY(s.c->state().token.isEmpty());
        QCOMPARE(cancelled, cancels);
    }

    // What an area takes back from the account goes once, with the leaving session's token: before
    // the sign-out request, after a switch's check of the next token; an expired session sends nothing.
    void leavingRequestsGoOnceWithTheOldToken_data()
    {
        // The last column is the number of push-token requests the backend must have seen once the
        // session has been left.
        QTest::addColumn<QString>("leaving");
        QTest::addColumn<int>("sent");
        QTest::newRow("sign-out") << u"sign-out"_s << 1;
        QTest::newRow("account switch") << u"switch"_s << 1;
        QTest::newRow("leave for sign-in") << u"leave"_s << 1;
        QTest::newRow("expired session") << u"expired"_s << 0;
    }
    void leavingRequestsGoOnceWithTheOldToken()
    {
        QFETCH(QString, leaving);
        QFETCH(int, sent);
        SignedIn s;
        // Registered as an area would do it. The controller calls the function with the leaving
        // session's client, which is how the request gets the old token.
        addLeavingRequest(AppControllerTest::registry(*s.c), &takeBackPushToken);
        const QString push = u"orvex-api/devices/register_fcm.php"_s;

        if (leaving == u"sign-out") {
            await(s.c->signOut());
        } else if (leaving == u"switch") {
            s.f.backend.enqueue(u"orvex-api/auth/me.php"_s, FakeReply::success(meReply(u"16"_s, u"admin"_s, {u"8"_s})));
            QCOMPARE(await(s.c->switchAccount(savedAccount(u"16"_s, u"tok-b"_s, 3))), std::nullopt);
            QCOMPARE(s.c->state().token, u"tok-b"_s);
        } else if (leaving == u"leave") {
            QCOMPARE(await(s.c->leaveForSignIn(std::nullopt)), std::nullopt);
        } else {
            await(s.c->expireSession(ApiError{401, u"expired"_s, false, {}, {}}));
        }

        QCOMPARE(s.f.backend.count(push), sent);
        // For the expired session there is no request to look at, and the checks below would read
        // an empty one.
        if (sent == 0)
            return;
        const RecordedRequest told = s.f.backend.requestsTo(push).value(0);
        // After a switch the state already holds tok-b, so tok-a here shows that the request went
        // out on the client of the session being left.
        QCOMPARE(told.header("Authorization"), QByteArray("Bearer tok-a"));
        QCOMPARE(told.field(u"op"_s), u"remove"_s);
        const QList<RecordedRequest> all = s.f.backend.requests();
        // The push token has to be taken back first: after the sign-out request the old token can
        // no longer be counted on.
        if (leaving == u"sign-out")
            QVERIFY(indexOf(all, push) < indexOf(all, u"orvex-api/auth/logout.php"_s));
        // The token filter is needed because the start-up reload went to the same path with tok-a
        // and would otherwise be found first.
        if (leaving == u"switch")
            QVERIFY(indexOf(all, u"orvex-api/auth/me.php"_s, "Bearer tok-b") < indexOf(all, push));
    }

    void savedAccountWithoutTokenGoesToSignInWithoutRequest()
    {
        // The saved entry has no token, the state in which a refused token leaves it.
        SignedIn s({}, savedAccount(u"16"_s, QString(), 3));
        QCOMPARE(await(s.c->switchAccount(savedAccount(u"16"_s, QString(), 3))),
            std::optional<QString>(u"switch_needs_password"_s));
        QCOMPARE(s.f.backend.count(u"orvex-api/auth/me.php"_s), 1); // the start-up reload only
        QVERIFY(s.c->state().token.isEmpty());
        // Taking the name also clears it, so the sign-in screen is filled in once; the second call
        // finds nothing.
        QCOMPARE(s.c->takePendingSignInUsername(), std::optional<QString>(u"user16"_s));
        QCOMPARE(s.c->takePendingSignInUsername(), std::nullopt);
    }

    // Leaving to add an account and then coming back: the saved token must outlive the leaving, as
    // the return uses it in place of a password.
    void addAccountThenSwitchBackWithoutPassword()
    {
        SignedIn s;
        auto& c = *s.c;
        QCOMPARE(await(c.leaveForSignIn(std::nullopt)), std::nullopt);

        QVERIFY(c.state().token.isEmpty());
        QVERIFY(!c.state().user);
        QVERIFY(c.currentUserId().isEmpty());
        // Nothing was passed to leaveForSignIn(), so no user name is waiting and the sign-in form
        // starts blank.
        QCOMPARE(AppControllerTest::pendingSignInUsername(c), std::nullopt);
        QCOMPARE(c.state().language, u"en"_s);
        QCOMPARE(c.state().themeMode, u"light"_s);
        QVERIFY(debtsOf(c.registry()).state().debts.isEmpty());
        QCOMPARE(c.registry().part<AnnouncementFeed>()->board(), AnnouncementBoard());
        QVERIFY(s.f.store->loadSettings().token.isEmpty());
        // The announcements must go from the disk too, or the next account to sign in would start
        // with this one's board.
        QVERIFY(!readAnnouncementCache(*s.f.store->prefs()));
        QCOMPARE(s.f.store->readSavedAccounts().value(0).token, u"tok-a"_s); // saved accounts untouched

        // This switch starts from a signed-out state. The token is checked just the same, so a
        // reply for account 15 must be queued or the 500 default would answer.
        s.f.backend.enqueue(u"orvex-api/auth/me.php"_s, FakeReply::success(meReply(u"15"_s, u"admin"_s, {u"7"_s})));
        QCOMPARE(await(c.switchAccount(c.savedAccountsByRecency().value(0))), std::nullopt);
        QCOMPARE(s.f.backend.requestsTo(u"orvex-api/auth/me.php"_s).last().header("Authorization"),
            QByteArray("Bearer tok-a"));
        QCOMPARE(c.state().token, u"tok-a"_s);
        QCOMPARE(c.state().routerId, u"7"_s);
    }

    // The current account's id and an empty id are both ignored: the list stays at two entries.
    // Forgetting 16 then leaves 15 alone.
    void forgettingNeverRemovesTheCurrentAccount()
    {
        SignedIn s;
        await(s.c->forgetSavedAccount(u"15"_s));
        await(s.c->forgetSavedAccount(QString()));
        QCOMPARE(s.f.store->readSavedAccounts().size(), 2);
        await(s.c->forgetSavedAccount(u"16"_s));
        QCOMPARE(s.f.store->readSavedAccounts().size(), 1);
        QCOMPARE(s.f.store->readSavedAccounts().value(0).userId, u"15"_s);

        // Signed out there is no current account to keep.
        await(s.c->leaveForSignIn(std::nullopt));
        await(s.c->forgetSavedAccount(u"15"_s));
        QVERIFY(s.f.store->readSavedAccounts().isEmpty());
    }

    // A dismissal takes effect on the device before the server agrees, and a failed request does
    // not bring the announcement back.
    void dismissedAnnouncementGoesAtOnceAndStaysGoneOnFailure()
    {
        SignedIn s;
        s.f.backend.enqueue(u"orvex-api/admin/announcements.php"_s, FakeReply::failure(u"nope"_s, 500));
        await(s.c->registry().part<AnnouncementFeed>()->dismiss(4));

        const RecordedRequest sent = s.f.backend.requestsTo(u"orvex-api/admin/announcements.php"_s).last();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.field(u"action"_s), u"dismiss"_s);
        QCOMPARE(sent.field(u"id"_s), u"4"_s);
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok-a"));
        const AnnouncementBoard left = s.c->registry().part<AnnouncementFeed>()->board();
        // Id 4 goes from both systems: orvex shrinks from two entries to one, leaving 5, and
        // earthlink becomes empty.
        QCOMPARE(left.items.value(u"orvex"_s).size(), 1);
        QCOMPARE(left.items.value(u"orvex"_s).value(0).id, qint64(5));
        QVERIFY(left.items.value(u"earthlink"_s).isEmpty());
        // A dismissal is not a fetch, so the time of the last fetch stays at 77.
        QCOMPARE(left.fetchedAt.value(u"orvex"_s), qint64(77));
        // The shorter list is in the stored cache too; otherwise the announcement would return
        // with the next start.
        QCOMPARE(readAnnouncementCache(*s.f.store->prefs())->items.value(u"orvex"_s).size(), 1);
    }
};

// Runs on a QCoreApplication without a display. The .moc include after it is required because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestControllerAccounts)
#include "tst_controller_accounts.moc"
