/*
 * Drives an AppController through start-up, sign-in, user reload, expiry and sign-out against a
 * fake backend. A test scripts the replies, starts the controller, awaits a call or polls, and
 * then compares three places: the controller's state, the fixture's store and the requests the
 * backend recorded. With a token passed to f.start, the controller asks me.php on its own, so
 * replies for that bootstrap have to be scripted before the start. Each _data slot feeds the slot
 * of the same name, which runs once per row.
 */
#include "controller_fixture.h"

#include "app/debts/debts_cache.h"
#include "app/debts/debts_notifier.h"
#include "app/net/session_context.h"
#include "app/net/session_registry.h"
#include "app/store/prefs_store.h"
#include "tests/support/app_controller_test.h"
#include "tests/support/shell_areas.h"

using namespace orvex;
using namespace orvex::test;

namespace {

// Goes through the same JSON as the scripted login and me.php replies, so a cached user handed to
// f.start has the shape of one the backend sends.
SessionUser user(const QString& id, const QString& role)
{
    return SessionUser::fromJson(userJson(id, role).get_object());
}

// The username is derived from the id, so "15" gives "user15". lastUsedAt is the same for each
// account built here, so it can't be used to tell two of them apart; the id and the token can.
SavedAccount savedAccount(const QString& userId, const QString& token)
{
    SavedAccount a;
    a.userId = userId;
    a.username = u"user"_s + userId;
    a.token = token;
    a.lastUsedAt = 5;
    return a;
}

} // namespace

// Opening, keeping and ending a session: what is sent, what the state and the
// store end with.
class TestControllerSession : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the stored texts and the tab and sort order they must lead to. The reseller
    // tab and debtDesc are also the fallbacks, so the rows with devices reopened, nameAsc and
    // notesAsc are the ones that prove a stored text was really read.
    void startSeedsTheStoredState_data()
    {
        QTest::addColumn<QString>("lastTab");
        QTest::addColumn<bool>("openOnLastTab");
        QTest::addColumn<QString>("sortMode");
        QTest::addColumn<AppTab>("tab");
        QTest::addColumn<SortMode>("sort");
        QTest::newRow("admin tab, default sort")
            << u"admin"_s << true << u"DebtDesc"_s << AppTab::reseller << SortMode::debtDesc;
        // A stored tab counts only while openOnLastTab is on: the same "devices" leads to reseller
        // here and to devices in the next row.
        QTest::newRow("devices, last tab off")
            << u"devices"_s << false << u"NameAsc"_s << AppTab::reseller << SortMode::nameAsc;
        QTest::newRow("devices reopened")
            << u"devices"_s << true << u"notesAsc"_s << AppTab::devices << SortMode::notesAsc;
        // "Devices" differs from the accepted "devices" only in its capital and is still not
        // recognised, so the tab falls back to reseller. "debtasc" falls back to debtDesc in the
        // same way.
        QTest::newRow("unknown texts") << u"Devices"_s << true << u"debtasc"_s << AppTab::reseller
                                       << SortMode::debtDesc;
    }
    // Builds the controller by hand instead of through f.start, because it needs its own
    // StartupState. The seeded values are compared right after construction without running the
    // event loop, so they must be in place when the constructor returns.
    void startSeedsTheStoredState()
    {
        QFETCH(QString, lastTab);
        QFETCH(bool, openOnLastTab);
        QFETCH(QString, sortMode);
        ControllerFixture f;
        auto startup = std::make_shared<StartupState>();
        startup->settings = defaultSettings();
        // The stored router and the cached debts below share the id 7 but carry different names,
        // which makes it visible whose name ends up in the state.
        startup->settings.routerId = u"7"_s;
        startup->settings.routerName = u"Stored name"_s;
        startup->settings.lastTab = lastTab;
        // The sort text passes through the debts area's own start-up reader and is filed under the
        // same part name as the cached debts. A different key would leave the debts notifier
        // without its seed.
        startup->areaValues.insert(
            QByteArray(DebtsNotifier::kSessionPartName), debtsStartupReader().parse(sortMode, QString(), QString()));
        startup->appSettings.openOnLastTab = openOnLastTab;
        startup->routerCaches.insert(QByteArray(DebtsNotifier::kSessionPartName),
            DebtsSnapshot::fromJson(debtsJson(u"7"_s, {u"ali"_s}).get_object()));
        // An address other than the default, so that the comparison further down shows the start
        // replacing what was stored.
        f.store->setText(u"base_url"_s, u"http://127.0.0.1:1/old/"_s);
        AppController::Options options;
        options.probe = f.probe.probe();
        AppController c(f.store, startup, shellAreas(), options);

        QTEST(c.state().currentTab, "tab");
        // QTEST compares with the named column of the current row, so no QFETCH is needed for the
        // expected values.
        QTEST(debtsOf(c.registry()).state().sortMode, "sort");
        // The cached debts' router name wins over the stored one.
        QCOMPARE(c.state().routerName, u"Router 7"_s);
        // No router list was fetched, so this single entry can only stem from the start-up data.
        QCOMPARE(c.state().routers.size(), 1);
        QCOMPARE(c.state().routers.value(0).name, u"Router 7"_s);
        QCOMPARE(debtsOf(c.registry()).state().debts.size(), 1);
        // Signed out: no bootstrap, no replay, but both timers and the default base URL.
        QVERIFY(c.sessionToken().isEmpty());
        QVERIFY(AppControllerTest::connectivityTimerActive(c));
        QVERIFY(AppControllerTest::refreshTimerActive(c));
        QCOMPARE(f.store->text(u"base_url"_s), std::make_optional(defaultSettings().baseUrl));
        // Absence can't be polled for. The short wait runs the event loop so that a bootstrap
        // started by mistake would have sent its request before the count is read.
        QTest::qWait(20);
        QCOMPARE(f.backend.count(u"orvex-api/auth/me.php"_s), 0);
    }

    void blankFieldsAreRefusedWithoutRequest_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        // The name is judged without its surrounding spaces, so three spaces count as missing. The
        // other row has a good name and shows that the password is required as well.
        QTest::newRow("spaces for a name") << u"   "_s << u"secret"_s;
        QTest::newRow("empty password") << u"ali"_s << QString();
    }
    void blankFieldsAreRefusedWithoutRequest()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        ControllerFixture f;
        auto& c = f.start();
        // No login reply is scripted, since the refusal must come before the network; the zero
        // count below proves that it does.
        await(c.signIn(username, password, false));
        QCOMPARE(c.state().error, u"Username and Password are required."_s);
        QVERIFY(!c.state().busy);
        QCOMPARE(f.backend.count(u"orvex-api/auth/login.php"_s), 0);
    }

    // Follows one sign-in from the request to the state, the store and the first call of the new
    // session. The typed name has outer spaces and so does the password, because the two are
    // treated differently.
    void signInSendsTheRequestAndSelectsTheOnlyRouter()
    {
        ControllerFixture f;
        f.store->setText(u"router_id"_s, u"old"_s);
        auto& c = f.start();
        JsonObject data;
        data["token"] = "tok-1";
        data["user"] = userJson(u"15"_s, u"admin"_s);
        data["routers"] = JsonArray{routerJson(u"7"_s, u"Tower"_s)};
        // Login is answered once. The debts list gets a default reply instead, because the sign-in
        // sets off its loading and the test doesn't fix how often that happens.
        f.backend.enqueue(u"orvex-api/auth/login.php"_s, FakeReply::success(data));
        f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(debtsJson(u"7"_s, {u"ali"_s})));

        await(c.signIn(u"  manager  "_s, u" pass "_s, true));

        // value(0) yields an empty record if nothing was sent, so the comparisons fail instead of
        // reading past the end of the list.
        const RecordedRequest login = f.backend.requestsTo(u"orvex-api/auth/login.php"_s).value(0);
        QCOMPARE(login.method, QByteArray("POST"));
        QVERIFY(login.header("Content-Type").startsWith("application/json"));
        // There is no session yet, so the login must go out without a token.
        QVERIFY(!login.hasHeader("Authorization"));
        // jsonMember gives the raw JSON text, hence the escaped quotes. The name was trimmed from
        // "  manager  ", while the password keeps both of its spaces.
        QCOMPARE(login.jsonMember("username"), u"\"manager\""_s);
        QCOMPARE(login.jsonMember("password"), u"\" pass \""_s); // as typed
        QVERIFY(!login.jsonMember("device_name").isEmpty());

        QCOMPARE(c.state().token, u"tok-1"_s);
        QCOMPARE(c.state().user->id, u"15"_s);
        QVERIFY(!c.state().busy);
        QCOMPARE(c.state().welcome, u"Welcome Name 15"_s);
        QCOMPARE(c.state().routerId,
            u"7"_s); // the only router wins over the stored one
        QCOMPARE(f.store->loadSettings().routerId, u"7"_s);
        QCOMPARE(f.store->loadSettings().token, u"tok-1"_s);
        // Remember-me keeps the same pair that was sent: the trimmed name and the untouched
        // password.
        QCOMPARE(f.store->readRememberMe(), std::make_optional(std::pair{u"manager"_s, u" pass "_s}));
        QCOMPARE(f.store->readSavedAccounts().value(0).token, u"tok-1"_s);
        // Later calls carry the new session's token.
        QTRY_VERIFY(f.backend.count(u"orvex-api/debts/list.php"_s) > 0);
        QCOMPARE(f.backend.requestsTo(u"orvex-api/debts/list.php"_s).last().header("Authorization"),
            QByteArray("Bearer tok-1"));
    }

    // What the areas read of the session follows the state: the client, the user, the router
    // with its system read from the id, and each change says what changed.
    void sessionContextFollowsTheSession()
    {
        ControllerFixture f;
        auto& c = f.start();
        SessionContext& session = c.session();
        // Before the sign-in there is no user, and a right asked for by name is then refused.
        QVERIFY(!session.user());
        QVERIFY(!session.may(u"pay_items"_s));
        QSignalSpy changes(&session, &SessionContext::changed);
        // Joins the flags of the signals from index `from` onwards. One action may emit several
        // signals, so the checks look at the union and don't depend on how the changes are split
        // up or ordered.
        const auto changedSince = [&changes](int from) {
            SessionContext::Changes all;
            for (int i = from; i < changes.size(); ++i)
                all |= changes.at(i).at(0).value<SessionContext::Changes>();
            return all;
        };

        JsonObject data;
        data["token"] = "tok-1";
        // A collector, so that isCollector() below can only be true if the role in the reply
        // reached the session context.
        data["user"] = userJson(u"15"_s, u"collector"_s);
        data["routers"] = JsonArray{routerJson(u"7"_s, u"Tower"_s)};
        f.backend.enqueue(u"orvex-api/auth/login.php"_s, FakeReply::success(data));
        f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(debtsJson(u"7"_s, {})));
        await(c.signIn(u"collector"_s, u"pw"_s, false));

        QCOMPARE(session.userId(), u"15"_s);
        QVERIFY(session.isCollector());
        QCOMPARE(session.router(), (RouterRef{u"7"_s, RouterSystem::orvex}));
        QCOMPARE(session.client(), c.client());
        const SessionContext::Changes signedIn = changedSince(0);
        QVERIFY(signedIn.testFlag(SessionContext::Change::client));
        QVERIFY(signedIn.testFlag(SessionContext::Change::user));
        QVERIFY(signedIn.testFlag(SessionContext::Change::router));

        // A panel account's id names its system; nothing else changed with it.
        const int before = int(changes.size());
        await(c.setActiveRouterId(u"el-5"_s));
        QCOMPARE(session.router(), (RouterRef{u"el-5"_s, RouterSystem::earthlink}));
        QCOMPARE(session.router().systemName(), u"earthlink"_s);
        // Compares the whole flag set instead of testing one flag, so a client or user change
        // reported along with the router would fail here.
        QCOMPARE(changedSince(before), SessionContext::Changes(SessionContext::Change::router));

        await(c.signOut());
        QVERIFY(!session.user());
        QVERIFY(session.router().isEmpty());
        // This range starts before the router switch and therefore includes its flag too, which is
        // why only the user flag is asked for.
        QVERIFY(changedSince(before).testFlag(SessionContext::Change::user));
    }

    // The "el-"/"s4-" prefix is read in one place.
    void routerRefReadsTheSystemOfTheId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("scope");
        QTest::newRow("own") << u"7"_s << u"orvex"_s << u"orvex"_s;
        // The scope is the prefix without its dash: "el-5" gives "el" and "s4-1" gives "s4". An id
        // without a known prefix has "orvex" as both system and scope.
        QTest::newRow("earthlink") << u"el-5"_s << u"earthlink"_s << u"el"_s;
        QTest::newRow("sas4") << u"s4-1"_s << u"sas4"_s << u"s4"_s;
        // The prefix counts only at the start of the id, so "7el-" stays with orvex. An empty id
        // is read the same way and is no error.
        QTest::newRow("prefix inside") << u"7el-"_s << u"orvex"_s << u"orvex"_s;
        QTest::newRow("empty") << QString() << u"orvex"_s << u"orvex"_s;
    }
    void routerRefReadsTheSystemOfTheId()
    {
        QFETCH(QString, id);
        const RouterRef ref = RouterRef::fromId(id);
        // The id is kept whole, prefix included.
        QCOMPARE(ref.id, id);
        QTEST(ref.systemName(), "system");
        QTEST(ref.scope(), "scope");
    }

    // A 401 to the login itself shows the server's own words. The "Session expired" text belongs
    // to a session that was open, and here there was none.
    void signInFailureKeepsSignedOut()
    {
        ControllerFixture f;
        auto& c = f.start();
        f.backend.enqueue(u"orvex-api/auth/login.php"_s, FakeReply::failure(u"Wrong password"_s, 401));
        await(c.signIn(u"ali"_s, u"x"_s, false));
        QCOMPARE(c.state().error, u"Wrong password"_s);
        QVERIFY(!c.state().busy);
        QVERIFY(c.state().token.isEmpty());
    }

    // The attempt fails before the backend is asked, so google.php sees no call, and busy must be
    // off again when the task ends.
    void googleSignInUnavailableOnDesktop()
    {
        ControllerFixture f;
        auto& c = f.start();
        await(c.signInWithGoogle());
        QVERIFY(!c.state().busy);
        QCOMPARE(c.state().error, u"Google sign-in failed (not available on this platform)."_s);
        QCOMPARE(f.backend.count(u"orvex-api/auth/google.php"_s), 0);
    }

    // Fills the store with things a sign-out must remove and things it must leave, then signs out
    // while the backend fails, to show that the local clean-up doesn't depend on the server's
    // answer.
    void signOutForgetsTheAccountAndKeepsLanguageAndRememberMe()
    {
        ControllerFixture f;
        // Account 15 is the one signed in below. Account 16 is there to show that the other saved
        // accounts survive.
        f.store->upsertSavedAccount(savedAccount(u"15"_s, u"tok"_s));
        f.store->upsertSavedAccount(savedAccount(u"16"_s, u"other"_s));
        f.store->saveRememberMe(u"manager"_s, u"pw"_s);
        saveDebtsCache(*f.store->prefs(), u"7"_s, DebtsSnapshot::fromJson(debtsJson(u"7"_s, {u"ali"_s}).get_object()));
        // A 500 is no refusal of the token, so the bootstrap leaves the session open for the
        // sign-out under test.
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(u"orvex-api/auth/logout.php"_s, FakeReply::failure(u"down"_s, 500));
        auto& c = f.start(u"tok"_s, u"7"_s, user(u"15"_s, u"admin"_s));
        AppSettings look = c.state().appSettings;
        // Sets a look by hand so that the return to AppSettings() after the sign-out has something
        // to undo.
        look.heroStyle = u"neon"_s;
        c.setAppSettings(look);

        await(c.signOut());

        // The logout goes out with the old token, whatever it answers.
        QCOMPARE(f.backend.requestsTo(u"orvex-api/auth/logout.php"_s).value(0).header("Authorization"),
            QByteArray("Bearer tok"));
        QCOMPARE(f.backend.count(u"orvex-api/devices/register_fcm.php"_s),
            0); // no push token here
        QVERIFY(c.state().token.isEmpty());
        QVERIFY(!c.state().user);
        QVERIFY(c.state().error.isEmpty());
        QCOMPARE(c.state().language, u"en"_s);
        QCOMPARE(c.state().themeMode, u"light"_s);
        QCOMPARE(c.state().appSettings,
            AppSettings()); // the look goes back to its defaults
        // Signing out drops the whole entry of account 15. An expired session differs: it keeps
        // the entry and clears only its token.
        QCOMPARE(f.store->readSavedAccounts().size(), 1);
        QCOMPARE(f.store->readSavedAccounts().value(0).userId, u"16"_s);
        QVERIFY(f.store->loadSettings().token.isEmpty());
        QVERIFY(f.store->loadSettings().routerId.isEmpty());
        // The debts cached for router 7 go with the session, so the next user of this store
        // doesn't find them.
        QVERIFY(!readDebtsCache(*f.store->prefs(), u"7"_s));
        QCOMPARE(f.store->loadSettings().language, u"en"_s);
        QVERIFY(f.store->readRememberMe()); // remember-me stays
        QVERIFY(c.sessionToken().isEmpty());
    }

    // The message depends on the role. A manager gets the fixed text even though the server gave a
    // reason; a collector gets the reason with its outer spaces removed, unless it is a token
    // error, which falls back to the fixed text.
    void bootstrap401EndsTheSession_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("serverMessage");
        QTest::addColumn<QString>("shown");
        QTest::newRow("manager") << u"admin"_s << u"Account stopped"_s << u"Session expired. Please log in again."_s;
        QTest::newRow("collector with a reason")
            << u"collector"_s << u"  Account stopped by manager "_s << u"Account stopped by manager"_s;
        QTest::newRow("collector, token error")
            << u"collector"_s << u"Invalid API token"_s << u"Session expired. Please log in again."_s;
    }
    void bootstrap401EndsTheSession()
    {
        QFETCH(QString, role);
        QFETCH(QString, serverMessage);
        QFETCH(QString, shown);
        ControllerFixture f;
        f.store->upsertSavedAccount(savedAccount(u"15"_s, u"tok"_s));
        // Queued before the start, because f.start with a token sets off the me.php call that
        // takes this reply.
        f.backend.enqueue(u"orvex-api/auth/me.php"_s, FakeReply::failure(serverMessage, 401));
        // The cached user's language and theme differ from the stored ones: the
        // stored ones are kept.
        const SessionUser cached = SessionUser::fromJson(userJson(u"15"_s, role, u"ar"_s, u"light"_s).get_object());
        auto& c = f.start(u"tok"_s, u"7"_s, cached);
        AppSettings look = c.state().appSettings;
        look.heroStyle = u"neon"_s;
        c.setAppSettings(look);

        // The bootstrap runs by itself after the start and gives the test nothing to await, so its
        // effect is polled. Once the token is empty, the checks below can read the state directly.
        QTRY_VERIFY(c.state().token.isEmpty());
        QCOMPARE(c.state().error, shown);
        QCOMPARE(c.state().language, u"en"_s);
        QCOMPARE(c.state().themeMode, u"dark"_s);
        QVERIFY(!c.state().user);
        // The look returns to its defaults in the state; the stored record stays.
        QCOMPARE(c.state().appSettings, AppSettings());
        // Only the look in memory was reset; heroStyle is still "neon" in the store.
        QCOMPARE(f.store->readAppSettings().heroStyle, u"neon"_s);
        QVERIFY(c.sessionToken().isEmpty());
        QVERIFY(f.store->loadSettings().token.isEmpty());
        // The saved account stays, without its token.
        QCOMPARE(f.store->readSavedAccounts().value(0).userId, u"15"_s);
        QVERIFY(f.store->readSavedAccounts().value(0).token.isEmpty());
        // Unlike signOut, an expiry sends no logout: the backend has already refused the token.
        QCOMPARE(f.backend.count(u"orvex-api/auth/logout.php"_s), 0);
    }

    // A 503 says nothing about the token, so the session goes on with the cached user. Only a 401
    // may end it.
    void bootstrapOfflineKeepsTheCachedSession()
    {
        ControllerFixture f;
        f.backend.enqueue(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 503));
        // Repeats the 503 as the default, so that any further attempt gets the same answer as the
        // first.
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 503));
        auto& c = f.start(u"tok"_s, u"7"_s, user(u"15"_s, u"admin"_s));
        QTRY_VERIFY(f.backend.count(u"orvex-api/auth/me.php"_s) >= 1);
        // The request is counted before its reply has been dealt with. The wait gives the reply
        // time to arrive, so that a session dropped by mistake would show below.
        QTest::qWait(50);
        QCOMPARE(c.state().token, u"tok"_s);
        QCOMPARE(c.state().user->id, u"15"_s);
    }

    // A manager whose token the backend refuses on a user reload is signed out
    // like at start-up, instead of staying in a session that fails every call.
    void managerUserReload401ExpiresTheSession()
    {
        ControllerFixture f;
        JsonObject me;
        me["user"] = userJson(u"15"_s, u"admin"_s);
        me["routers"] = JsonArray{routerJson(u"7"_s, u"Tower"_s)};
        f.backend.enqueue(u"orvex-api/auth/me.php"_s, FakeReply::success(me));
        f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(debtsJson(u"7"_s, {})));
        auto& c = f.start(u"tok"_s, u"7"_s, user(u"15"_s, u"admin"_s));
        // The bootstrap must have sent its request before the 401 is queued; otherwise the two
        // me.php calls could take each other's reply.
        QTRY_COMPARE(f.backend.count(u"orvex-api/auth/me.php"_s), 1);
        QTRY_VERIFY(c.state().language == u"en"_s);

        f.backend.enqueue(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"API token expired"_s, 401));
        // true gets past the throttle that userReloadIsThrottled checks. Without it, a reload so
        // soon after the bootstrap might send nothing, and the 401 would never be seen.
        await(c.refreshCurrentUser(true));
        QTRY_VERIFY(c.state().token.isEmpty());
        QCOMPARE(c.state().error, u"Session expired. Please log in again."_s);
    }

    // Any later call the backend answers 401 for the session's token ends the session as an
    // expiry does, for a manager too: the shell does not stay over a dead token until a restart.
    void later401EndsTheSession_data()
    {
        QTest::addColumn<QString>("path");
        // The two paths belong to different areas, debts and subscribers, so the rows show that
        // the expiry isn't tied to one of them.
        QTest::newRow("debts") << u"orvex-api/debts/list.php"_s;
        QTest::newRow("dashboard") << u"orvex-api/reseller/dashboard.php"_s;
    }
    void later401EndsTheSession()
    {
        QFETCH(QString, path);
        ControllerFixture f;
        JsonObject me;
        me["user"] = userJson(u"15"_s, u"admin"_s);
        me["routers"] = JsonArray{routerJson(u"7"_s, u"Tower"_s)};
        f.backend.enqueue(u"orvex-api/auth/me.php"_s, FakeReply::success(me));
        f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(debtsJson(u"7"_s, {})));
        auto& c = f.start(u"tok"_s, u"7"_s, user(u"15"_s, u"admin"_s));
        QTRY_COMPARE(f.backend.count(u"orvex-api/auth/me.php"_s), 1);
        QTRY_VERIFY(c.state().language == u"en"_s);

        // The path turns to 401 only after the bootstrap has succeeded, so the session is a valid
        // one that loses its token while running.
        f.backend.setDefault(path, FakeReply::failure(u"Invalid API token"_s, 401));
        // The row's path also picks the call to make: the one containing "debts" is reached
        // through the debts refresh, the other through the dashboard refresh.
        if (path.contains(u"debts"))
            await(debtsOf(c.registry()).refreshDebts(false));
        else
            await(subscribersOf(c).refreshResellerDashboard());
        QTRY_VERIFY(c.state().token.isEmpty());
        QVERIFY(!c.state().user);
        QCOMPARE(c.state().error, u"Session expired. Please log in again."_s);
        QVERIFY(f.store->loadSettings().token.isEmpty());
        QCOMPARE(f.backend.count(u"orvex-api/auth/logout.php"_s), 0);
    }

    // Moves the fixture's clock by hand to show that an unforced reload is skipped within the
    // throttle interval and a forced one is not. The replies are 500s, so a failed reload counts
    // for the throttle too.
    void userReloadIsThrottled()
    {
        ControllerFixture f(1.0);
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        auto& c = f.start(u"tok"_s, {}, user(u"15"_s, u"collector"_s));
        QTRY_COMPARE(f.backend.count(u"orvex-api/auth/me.php"_s),
            1); // the bootstrap
        await(c.refreshCurrentUser(false));
        // Taken after the first unforced reload, so the test holds whether or not that one was
        // sent. From this base, the call 10 s later must add nothing and the forced one exactly
        // one.
        const int first = f.backend.count(u"orvex-api/auth/me.php"_s);
        f.clock.advance(std::chrono::seconds(10));
        await(c.refreshCurrentUser(false));
        QCOMPARE(f.backend.count(u"orvex-api/auth/me.php"_s), first);
        await(c.refreshCurrentUser(true));
        QCOMPARE(f.backend.count(u"orvex-api/auth/me.php"_s), first + 1);
    }
};

QTEST_GUILESS_MAIN(TestControllerSession)
#include "tst_controller_session.moc"
