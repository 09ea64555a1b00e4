/*
 * Runs the account operations of a whole controller against a fake backend and checks three things
 * after each: the request that went out, the state on show, and what the store kept. Each test
 * builds its own fixture, either signed out or, through SignedIn, as user 15 on router 7. Replies
 * are set up before the call that uses them, and await() then holds the test until the operation
 * is done. The refusal cases matter as much as the successes: they check that the message comes
 * back, that busy is cleared and that the session stays as it was.
 */
#include "app/account/account_api.h"
#include "app/account/account_operations.h"
#include "app/base/texts.h"
#include "app/debts/debts_cache.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "app/session/session_api.h"
#include "app/store/prefs_store.h"
#include "app/subscribers/subscribers_cache.h"
#include "tests/controller/controller_fixture.h"
#include "tests/support/fake_expiry_reminders.h"

using namespace orvex;
using namespace orvex::test;

namespace {

AccountOperations& accountOf(AppController& c)
{
    return *c.registry().part<AccountOperations>();
}

// Goes through the same JSON form as the backend's answers, so the user a test starts with is
// parsed and not put together field by field.
SessionUser userOf(const QString& id, const QString& role, const QString& lang = u"en"_s)
{
    return SessionUser::fromJson(userJson(id, role, lang).get_object());
}

// The user answers in Arabic with the light theme, so that a test can tell values taken from the
// reply from those the controller started with.
JsonValue signInReply(const QString& token, const QString& id, const QString& role)
{
    JsonObject data;
    data["token"] = jsonString(token);
    data["user"] = userJson(id, role, u"ar"_s, u"light"_s);
    data["routers"] = JsonArray{routerJson(u"7"_s, u"Router 7"_s)};
    return data;
}

// Manager 15 signed in on router 7; his user reload answers the same user.
struct SignedIn
{
    ControllerFixture f;
    AppController* c = nullptr;

    explicit SignedIn(const QString& role = u"admin"_s)
    {
        JsonObject me;
        me["user"] = userJson(u"15"_s, role);
        me["routers"] = JsonArray{routerJson(u"7"_s, u"Router 7"_s)};
        // Set as defaults and not queued, because the controller makes these calls by itself and a
        // test can't count on how many there will be.
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::success(me));
        f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(debtsJson(u"7"_s, {u"ali"_s})));
        f.store->saveRouter(u"7"_s, u"Router 7"_s);
        // The account is also in the saved list, so that the deletion test can see whether its
        // entry stays or goes.
        f.store->upsertSavedAccount(savedAccount(u"15"_s, u"tok-a"_s, 5, role, u"7"_s));
        c = &f.start(u"tok-a"_s, u"7"_s, userOf(u"15"_s, role));
        // A counted request only shows that the reload was sent. Its answer may still be on the
        // way and would then write over what a test sets, hence the second wait, on a value that
        // the answer brings.
        QTRY_VERIFY_WITH_TIMEOUT(f.backend.count(u"orvex-api/auth/me.php"_s) > 0, kHungAfterMs);
        // The reloaded user's look is in place before a test starts.
        QTRY_COMPARE_WITH_TIMEOUT(c->state().themeMode, u"light"_s, kHungAfterMs);
    }
};

} // namespace

// What the controller does for the account screens: registration and the first setup on clients of
// their own, the profile's merge and update, and the deletion, each against the fake backend.
class TestAccountController : public QObject
{
    Q_OBJECT
private slots:
    void registrationGoesOutWithoutTokenAndLeavesTheSessionAlone()
    {
        SignedIn s;
        s.f.backend.enqueue(u"orvex-api/auth/register.php"_s, FakeReply::success(js("{'pending_approval':true}")));
        RegistrationForm form;
        // The blanks around the user name and display name are there to be trimmed: " ali12 " has
        // to arrive as "ali12".
        form.username = u" ali12 "_s;
        form.password = u"secret1"_s;
        form.confirmPassword = u"secret1"_s;
        form.displayName = u" Ali "_s;
        const std::optional<QString> failure = await(accountOf(*s.c).registerAccount(form));

        QCOMPARE(failure, std::nullopt);
        const RecordedRequest sent = s.f.backend.requestsTo(u"orvex-api/auth/register.php"_s).value(0);
        QCOMPARE(sent.method, QByteArray("POST"));
        // The controller holds tok-a at this point, so a missing header shows that registration
        // leaves the session's token out on purpose and not for want of one.
        QVERIFY(!sent.hasHeader("Authorization"));
        QCOMPARE(sent.field(u"username"_s), u"ali12"_s);
        QCOMPARE(sent.field(u"display_name"_s), u"Ali"_s);
        QCOMPARE(sent.field(u"password"_s), u"secret1"_s);
        QCOMPARE(sent.field(u"confirm_password"_s), u"secret1"_s);
        // The form was given no language or theme here; both fields are expected to match what the
        // controller shows, English from the signed-in user and the current theme.
        QCOMPARE(sent.field(u"lang"_s), u"en"_s);
        QCOMPARE(sent.field(u"theme_mode"_s), s.c->state().themeMode);
        QCOMPARE(s.c->state().token, u"tok-a"_s);
        QVERIFY(!s.c->state().busy);
        const Notice last = s.f.postedNotices().last();
        QCOMPARE(last.text.value_or(QString()), appText(u"en", "registration_pending"));
        QVERIFY(!last.quiet);
    }

    void refusedRegistrationComesBackToTheScreen()
    {
        ControllerFixture f;
        AppController& c = f.start();
        f.backend.enqueue(u"orvex-api/auth/register.php"_s, FakeReply::failure(u"Username taken"_s, 409));
        // The form has no password, yet the backend's own message is expected back, so the refusal
        // has to come from the reply and not from a check made before sending.
        RegistrationForm form;
        form.username = u"ali12"_s;
        const std::optional<QString> failure = await(accountOf(c).registerAccount(form));
        QCOMPARE(failure, std::optional<QString>(u"Username taken"_s));
        QCOMPARE(c.state().error, u"Username taken"_s);
        QVERIFY(!c.state().busy);
        QVERIFY(c.state().token.isEmpty());
    }

    void setupStatus_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("required");
        QTest::newRow("required") << QByteArray("{'setup_required':true,'super_admin_exists':false}") << 200 << true
                                  << true;
        QTest::newRow("done") << QByteArray("{'setup_required':false,'super_admin_exists':true}") << 200 << true
                              << false;
        // Only a JSON boolean counts. The text 'true' still makes a successful reply, but one that
        // reads as no setup required.
        QTest::newRow("text true is not true") << QByteArray("{'setup_required':'true'}") << 200 << true << false;
        // The empty reply of this row is never parsed, since any status but 200 takes the failure
        // branch, and its last column is not compared.
        QTest::newRow("server error") << QByteArray() << 500 << false << false;
    }
    void setupStatus()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(bool, ok);
        QFETCH(bool, required);
        ControllerFixture f;
        AppController& c = f.start();
        f.backend.enqueue(u"orvex-api/auth/setup.php"_s,
            status == 200 ? FakeReply::success(js(reply.constData())) : FakeReply::failure(u"down"_s, status));
        // The setup page asks as the session's client does, without its token.
        const AccountApi accountApi(BackendClient::forToken(QString(), c.session().clientContext()));
        const ApiResult<SetupStatus> result = await(accountApi.setupStatus());
        // A failure stays a failure: it is never read as "no setup needed".
        QCOMPARE(result.isSuccess(), ok);
        // A failed result has no value to read, so the flag is compared for successful rows only.
        if (ok)
            QCOMPARE(result.value().setupRequired, required);
        QCOMPARE(f.backend.requestsTo(u"orvex-api/auth/setup.php"_s).value(0).method, QByteArray("GET"));
    }

    void firstSuperAdminIsSignedIn()
    {
        ControllerFixture f;
        AppController& c = f.start();
        f.backend.enqueue(
            u"orvex-api/auth/setup.php"_s, FakeReply::success(signInReply(u"tok-s"_s, u"1"_s, u"super_admin"_s)));
        SuperAdminForm form;
        form.username = u" boss1 "_s;
        form.password = u"secret1"_s;
        form.confirmPassword = u"secret1"_s;
        form.displayName = u"Boss"_s;
        // The setup key keeps its blanks while the user name loses them: " key " goes out as
        // typed, " boss1 " as "boss1".
        form.setupKey = u" key "_s;
        QVERIFY(await(c.createSuperAdmin(form)));

        const RecordedRequest sent = f.backend.requestsTo(u"orvex-api/auth/setup.php"_s).value(0);
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.field(u"username"_s), u"boss1"_s);
        QCOMPARE(sent.field(u"setup_key"_s), u" key "_s);
        QCOMPARE(c.state().token, u"tok-s"_s);
        QCOMPARE(c.currentUserId(), u"1"_s);
        QCOMPARE(c.state().language, u"ar"_s);
        QCOMPARE(c.state().themeMode, u"light"_s);
        // The Arabic text shows that the language of the reply's user was taken over before the
        // welcome was chosen.
        QCOMPARE(c.state().welcome, appText(u"ar", "super_admin_created"));
        QVERIFY(!c.state().busy);
        // The sign-in must outlast the run: the token belongs in the settings and the user in the
        // saved accounts, not just in the state.
        QCOMPARE(f.store->loadSettings().token, u"tok-s"_s);
        QCOMPARE(f.store->readSavedAccounts().value(0).userId, u"1"_s);
    }

    void refusedSetupKeepsTheMessage()
    {
        ControllerFixture f;
        AppController& c = f.start();
        f.backend.enqueue(u"orvex-api/auth/setup.php"_s, FakeReply::failure(u"Wrong setup key"_s, 403));
        SuperAdminForm form;
        form.username = u"boss1"_s;
        QVERIFY(!await(c.createSuperAdmin(form)));
        QCOMPARE(c.state().error, u"Wrong setup key"_s);
        QVERIFY(c.state().token.isEmpty());
        QVERIFY(!c.state().busy);
    }

    void profileUpdateMergesAndSwitchesTheLanguage()
    {
        SignedIn s;
        // A copy of the held user gets a permission and a collectors limit of 3 and is put back
        // through applyProfile(). Both must survive the backend's answer, which a plain
        // replacement of the user by that answer would not ensure.
        SessionUser held = *s.c->state().user;
        held.permissions.insert(u"view_devices"_s, true);
        held.collectorsLimit = 3;
        accountOf(*s.c).applyProfile(held);

        JsonObject answered;
        answered["user"] = userJson(u"15"_s, u"admin"_s, u"ar"_s, u"light"_s);
        s.f.backend.enqueue(u"orvex-api/auth/profile.php"_s, FakeReply::success(answered));
        ProfileUpdate change;
        change.displayName = u"Ali"_s;
        change.username = u"user15"_s;
        change.newPassword = u"newpass"_s;
        change.confirmPassword = u"newpass"_s;
        change.lang = u"ar"_s;
        change.themeMode = u"light"_s;
        // A null e-mail in the form must still reach the backend as a field. The check on the
        // request therefore asks whether the field is null, which stands for a field not sent, and
        // not whether it is empty.
        change.email = QString();
        QCOMPARE(await(accountOf(*s.c).updateProfile(change)), std::nullopt);

        const RecordedRequest sent = s.f.backend.requestsTo(u"orvex-api/auth/profile.php"_s).last();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok-a"));
        // Names differ between form and request: lang travels as preferred_lang, and the
        // password's confirmation as confirm_new_password.
        QCOMPARE(sent.field(u"preferred_lang"_s), u"ar"_s);
        QCOMPARE(sent.field(u"new_password"_s), u"newpass"_s);
        QCOMPARE(sent.field(u"confirm_new_password"_s), u"newpass"_s);
        // The page always sends the e-mail, empty too.
        QVERIFY(!sent.field(u"email"_s).isNull());
        QCOMPARE(s.c->state().language, u"ar"_s);
        QCOMPARE(s.c->state().themeMode, u"light"_s);
        QCOMPARE(s.c->state().user->permissions.value(u"view_devices"_s), true);
        QCOMPARE(s.c->state().user->collectorsLimit, 3);
        QCOMPARE(s.f.store->loadSettings().language, u"ar"_s);
        // The merged user is the one that has to be stored; otherwise the limit would be lost at
        // the next start from the store.
        QCOMPARE(s.f.store->readUser()->collectorsLimit, 3);
        QCOMPARE(s.f.postedNotices().last().text.value_or(QString()), appText(u"ar", "profile_updated"));
    }

    void failedProfileUpdateReturnsItsMessage()
    {
        SignedIn s;
        // Taken by value, since the state may change during the call. Comparing the whole user
        // afterwards shows that the refused display name "Other" was not put in place ahead of the
        // answer.
        const SessionUser before = *s.c->state().user;
        s.f.backend.enqueue(u"orvex-api/auth/profile.php"_s, FakeReply::failure(u"Email in use"_s, 422));
        ProfileUpdate change;
        change.displayName = u"Other"_s;
        change.lang = u"en"_s;
        QCOMPARE(await(accountOf(*s.c).updateProfile(change)), std::optional<QString>(u"Email in use"_s));
        QCOMPARE(*s.c->state().user, before);
        QVERIFY(!s.c->state().busy);
    }

    void themeSyncSendsNoPasswordsAndNoEmail()
    {
        SignedIn s;
        JsonObject answered;
        // The backend answers light to a request for dark. Only with two different values can the
        // test tell the answer from the user's choice, and the answer has to win in the state and
        // in the user alike.
        answered["user"] = userJson(u"15"_s, u"admin"_s, u"en"_s, u"light"_s);
        s.f.backend.setDefault(u"orvex-api/auth/profile.php"_s, FakeReply::success(answered));
        await(s.c->setThemeMode(u"dark"_s));
        const RecordedRequest sent = s.f.backend.requestsTo(u"orvex-api/auth/profile.php"_s).last();
        QCOMPARE(sent.field(u"theme_mode"_s), u"dark"_s);
        QVERIFY(sent.field(u"new_password"_s).isEmpty());
        QVERIFY(sent.field(u"email"_s).isNull());
        // The profile as the backend answered it is the one shown.
        QCOMPARE(s.c->state().themeMode, u"light"_s);
        QCOMPARE(s.c->state().user->themeMode, u"light"_s);
    }

    void deletion_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("message");
        QTest::newRow("deleted") << 200 << QByteArray("{'deleted':true}") << true << QString();
        QTest::newRow("not deleted") << 200 << QByteArray("{'deleted':false}") << false
                                     << appText(u"en", "delete_account_not_deleted");
        // The deletion must be confirmed by a boolean. The text 'true' leaves the account signed
        // in with the same message as false, although the status is 200.
        QTest::newRow("deleted as text") << 200 << QByteArray("{'deleted':'true'}") << false
                                         << appText(u"en", "delete_account_not_deleted");
        QTest::newRow("wrong password") << 403 << QByteArray() << false << u"Wrong password"_s;
    }
    void deletion()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, deleted);
        QFETCH(QString, message);
        SignedIn s;
        // What a deletion has to clear is put in place first: a debts cache, a look that was
        // changed and a counter on the reminders. Without them the checks at the end would pass on
        // a state that never held anything.
        saveDebtsCache(
            *s.f.store->prefs(), u"7"_s, DebtsSnapshot::fromJson(debtsJson(u"7"_s, {u"ali"_s}).get_object()));
        AppSettings look = s.c->state().appSettings;
        look.heroStyle = u"neon"_s;
        s.c->setAppSettings(look);
        // Declared ahead of the reminders so that it outlives the callback, which holds a
        // reference to it.
        int cancelled = 0;
        ExpiryRemindersInScope reminders;
        reminders.reminders->onCancelAll = [&] { ++cancelled; };
        s.f.backend.enqueue(u"orvex-api/auth/delete_account.php"_s,
            status == 200 ? FakeReply::success(js(reply.constData()))
                          : FakeReply::failure(u"Wrong password"_s, status));

        // The password goes out with its blanks, " pass " as typed, since trimming could turn a
        // right password into a wrong one.
        const std::optional<QString> failure = await(accountOf(*s.c).deleteAccount(u" pass "_s));

        QCOMPARE(
            s.f.backend.requestsTo(u"orvex-api/auth/delete_account.php"_s).value(0).field(u"password"_s), u" pass "_s);
        QVERIFY(!s.c->state().busy);
        // Without a confirmed deletion nothing may be touched: the token stays in state and store,
        // the saved account stays, and no reminder is cancelled.
        if (!deleted) {
            QCOMPARE(failure, std::optional<QString>(message));
            QCOMPARE(s.c->state().token, u"tok-a"_s);
            QCOMPARE(s.f.store->loadSettings().token, u"tok-a"_s);
            QCOMPARE(s.f.store->readSavedAccounts().size(), 1);
            QCOMPARE(cancelled, 0);
            return;
        }
        QCOMPARE(failure, std::nullopt);
        QVERIFY(s.c->state().token.isEmpty());
        QVERIFY(!s.c->state().user);
        QVERIFY(s.c->sessionToken().isEmpty());
        // The language is expected to outlast the account, while the look goes back to its
        // defaults.
        QCOMPARE(s.c->state().language, u"en"_s);
        QCOMPARE(s.c->state().appSettings, AppSettings());
        QVERIFY(s.f.store->loadSettings().token.isEmpty());
        QVERIFY(s.f.store->readSavedAccounts().isEmpty());
        QVERIFY(!readDebtsCache(*s.f.store->prefs(), u"7"_s, u"15"_s));
        QVERIFY(!s.f.store->readUser());
        QCOMPARE(cancelled, 1);
    }

    void nextAccountSeesNoneOfThePreviousCaches()
    {
        // A manager's caches on router 7, then his collector on the same router, whose own debts
        // load fails: the collector must not be shown the manager's list.
        SignedIn s;
        // The manager's list must really be in the cache before the switch, or its absence
        // afterwards would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(readDebtsCache(*s.f.store->prefs(), u"7"_s, u"15"_s), kHungAfterMs);
        saveResellerCache(*s.f.store->prefs(), u"7"_s, ResellerDashboard());
        JsonObject me;
        me["user"] = userJson(u"16"_s, u"collector"_s);
        me["routers"] = JsonArray{routerJson(u"7"_s, u"Router 7"_s)};
        // This answer has to come ahead of the default from SignedIn, which would name user 15
        // again after the switch.
        s.f.backend.enqueue(u"orvex-api/auth/me.php"_s, FakeReply::success(me));
        // Set only after the wait above, which needs the earlier successful list to fill the
        // cache. From here on no fresh list can cover up a stale one.
        s.f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::failure(u"later"_s, 500));
        SavedAccount collector = savedAccount(u"16"_s, u"tok-c"_s, 3, u"collector"_s, u"7"_s);
        s.f.store->upsertSavedAccount(collector);

        QCOMPARE(await(s.c->switchAccount(collector)), std::nullopt);

        QCOMPARE(s.c->currentUserId(), u"16"_s);
        QVERIFY(!readDebtsCache(*s.f.store->prefs(), u"7"_s, u"16"_s));
        // The reseller cache is read by router alone, with no user to tell its owner, so after the
        // switch it has to be gone altogether.
        QVERIFY(!readResellerCache(*s.f.store->prefs(), u"7"_s));
        // An empty list passes too; what counts is that "ali", the manager's debtor, is not among
        // the rows.
        for (const Debtor& d : debtsOf(s.c->registry()).state().debts)
            QVERIFY(d.username != u"ali"_s);
        QVERIFY(!orvex::subscribersOf(s.c->registry()).state().dashboard);
    }
};

// Sets up a core application without a GUI, which gives the awaited operations their event loop
// and lets the tests run without a display.
QTEST_GUILESS_MAIN(TestAccountController)
#include "tst_account_controller.moc"
