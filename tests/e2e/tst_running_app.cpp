// The real program, end to end: the host loading data/app.so, against the fake backend on
// 127.0.0.1, driven through the test hook's local socket (see docs/end-to-end-tests.md). The hook
// is built into the test's own copy of the program (e2e/bin of the build folder), never into bin/.

#include "tests/e2e/app_hook.h"
#include "tests/support/fake_backend.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// A manager who has not added a router yet: after choosing the own system he meets the router list
// (a reply with routers would make the first one current and open the shell instead).
JsonObject signInData(const QString& lang = u"en"_s, const QString& theme = u"dark"_s)
{
    JsonObject user;
    user["id"] = 15;
    user["username"] = "ali";
    user["display_name"] = "Ali";
    user["role"] = "admin";
    user["lang"] = jsonString(lang);
    user["theme_mode"] = jsonString(theme);
    JsonArray routers;
    JsonObject data;
    data["token"] = "tok-123";
    data["user"] = user;
    data["routers"] = routers;
    return data;
}

} // namespace

class TestRunningApp : public QObject
{
    Q_OBJECT

private slots:
    // The program users run has no hook: asked for one by the environment, it connects to no
    // socket and keeps its secrets away from it, while the test build does connect.
    void onlyTheTestBuildAnswersTheHook_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("hooked");
        QTest::newRow("users' program") << QStringLiteral(ORVEX_USER_APP_BINARY) << false;
        QTest::newRow("test build") << QStringLiteral(ORVEX_APP_BINARY) << true;
    }
    void onlyTheTestBuildAnswersTheHook()
    {
        QFETCH(QString, program);
        QFETCH(bool, hooked);
        QTemporaryDir home;
        const QString hookName = u"orvex-e2e-"_s + QUuid::createUuid().toString(QUuid::Id128);
        QLocalServer commands;
        QLocalServer secrets;
        QVERIFY(commands.listen(hookName));
        QVERIFY(secrets.listen(hookName + u"-secrets"_s));
        int commandConnections = 0;
        int secretConnections = 0;
        connect(&commands, &QLocalServer::newConnection, this, [&] {
            while (commands.nextPendingConnection())
                ++commandConnections;
        });
        // The test build asks for its secrets at start-up; it is told there are none.
        connect(&secrets, &QLocalServer::newConnection, this, [&] {
            while (QLocalSocket* s = secrets.nextPendingConnection()) {
                ++secretConnections;
                connect(s, &QLocalSocket::readyRead, s, [s] {
                    while (s->canReadLine()) {
                        s->readLine();
                        s->write("-\n");
                    }
                });
            }
        });

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"XDG_DATA_HOME"_s, home.path() + u"/data"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, home.path() + u"/config"_s);
        env.insert(u"ORVEX_TEST_HOOK"_s, hookName);
        // The program runs its whole start-up, shows its first frame and ends.
        env.insert(u"ORVEX_CLOSE_AFTER_FIRST_FRAME"_s, u"1"_s);
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(program, {});
        QVERIFY(app.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return app.state() == QProcess::NotRunning; }, 60000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);

        // A connection made just before the end still waits in a server's queue.
        commands.waitForNewConnection(0);
        secrets.waitForNewConnection(0);
        QCOMPARE(commandConnections > 0, hooked);
        QCOMPARE(secretConnections > 0, hooked);
    }

    // First run without preferences: the host shows the window and the entry lands on the
    // sign-in screen, whose fields take input; a restart comes back to it from the same folder.
    void startsOnTheSignInScreenAndRestarts()
    {
        QTemporaryDir home;
        FakeBackend backend;
        backend.setFallback(FakeReply::success());
        const QString hookName = u"orvex-e2e-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook hook(hookName);
        for (int run = 0; run < 2; ++run) {
            QProcess app;
            launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"login"_s, 20000);
            QCOMPARE(hook.ask(u"set usernameEdit ali"_s), u"ok"_s);
            QCOMPARE(hook.ask(u"click rememberRow"_s), u"ok"_s);
            QCOMPARE(hook.ask(u"error"_s), QString());
            // Google sign-in without a client on this desktop says so on the error line.
            QCOMPARE(hook.ask(u"click googleButton"_s), u"ok"_s);
            QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"error"_s).contains(u"not available on this platform"_s), 20000);
            QCOMPARE(hook.ask(u"click nowhere"_s), u"missing"_s);
            app.terminate();
            QVERIFY(app.waitForFinished(10000));
            hook.forgetProgram();
        }
        // Nothing of this is sent before anyone signs in.
        QCOMPARE(backend.count(u"orvex-api/auth/login.php"_s), 0);
    }

    // The whole road: sign in with the exact request, the system choice, the own system, the router
    // list; then a restart lands there again from the caches and the kept token. Pictures of each
    // screen go to the build folder's "screenshots".
    void signInChooseSystemAndRestart_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("theme");
        QTest::newRow("en-light") << u"en"_s << u"light"_s;
        QTest::newRow("ar-dark") << u"ar"_s << u"dark"_s;
        QTest::newRow("en-dark") << u"en"_s << u"dark"_s;
        QTest::newRow("ar-light") << u"ar"_s << u"light"_s;
    }
    void signInChooseSystemAndRestart()
    {
        QFETCH(QString, lang);
        QFETCH(QString, theme);
        QTemporaryDir home;
        FakeBackend backend;
        const JsonObject reply = signInData(lang, theme);
        backend.setDefault(u"orvex-api/auth/login.php"_s, FakeReply::success(reply));
        JsonObject me;
        me["user"] = reply.at("user");
        me["routers"] = reply.at("routers");
        backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::success(me));
        JsonObject systems;
        systems["orvex"] = JsonObject{};
        backend.setDefault(u"orvex-api/systems/status.php"_s, FakeReply::success(systems));
        backend.setFallback(FakeReply::success());

        const QString hookName = u"orvex-e2e-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook hook(hookName);

        // First run: nobody signed in.
        {
            QProcess app;
            launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"login"_s, 20000);
            shoot(hook, u"login-first-run"_s);
            QCOMPARE(hook.ask(u"set usernameEdit  ali "_s), u"ok"_s);
            QCOMPARE(hook.ask(u"set passwordEdit pw 1"_s), u"ok"_s);
            QCOMPARE(hook.ask(u"click submitButton"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"systemChoice"_s, 20000);
            // The welcome of the sign-in, once, as a toast over the choice screen.
            QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"toast"_s).endsWith(u"Ali"_s), 20000);

            // The sign-in request as the backend sees it.
            const QList<RecordedRequest> logins = backend.requestsTo(u"orvex-api/auth/login.php"_s);
            QCOMPARE(logins.size(), 1);
            const RecordedRequest& login = logins.first();
            QCOMPARE(login.method, QByteArray("POST"));
            QVERIFY(login.header("Content-Type").startsWith("application/json"));
            QVERIFY(!login.hasHeader("Authorization"));
            QCOMPARE(login.jsonMember("username"), u"\"ali\""_s); // trimmed
            QCOMPARE(login.jsonMember("password"), u"\"pw 1\""_s); // as typed
            QVERIFY(!login.jsonMember("device_name").isEmpty());

            shoot(hook, u"system-choice-"_s + lang + u'-' + theme);
            // Once the screen has settled, the first guided tour opens with its intro notice.
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"guide"_s), u"intro"_s, 20000);
            shoot(hook, u"system-choice-intro-"_s + lang + u'-' + theme);
            QCOMPARE(hook.ask(u"click systemCard_orvex"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"routerChoice"_s, 20000);
            // Leaving the screen ends the tour unseen: nothing of it stays over the next page.
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"guide"_s), u"none"_s, 20000);
            shoot(hook, u"router-list-"_s + lang + u'-' + theme);
            QVERIFY(hook.secrets.contains(u"token"_s));
            // The profile page from the account sheet, and back.
            QCOMPARE(hook.ask(u"click changeSystemButton"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"systemChoice"_s, 20000);
            QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
            QCOMPARE(hook.ask(u"click accountButton"_s), u"ok"_s);
            QVERIFY(clickWhenShown(hook, u"accountEntry_profile"_s));
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"systemChoice /profile"_s, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(backend.count(u"orvex-api/auth/profile.php"_s) > 0, 20000);
            shoot(hook, u"profile-"_s + lang + u'-' + theme);
            QCOMPARE(hook.ask(u"click pageBackButton"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"systemChoice"_s, 20000);
            // Back on the screen, its tour (left unseen before) starts again; the test steps through it.
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"guide"_s), u"tour"_s, 20000);
            QVERIFY(QTest::qWaitFor(
                [&] { return hook.ask(u"click guideNext"_s) == u"missing"_s && hook.ask(u"guide"_s) == u"none"_s; },
                30000));
            // The own system is chosen again for the restart.
            QVERIFY2(clickWhenShown(hook, u"systemCard_orvex"_s), qPrintable(hook.ask(u"find systemCard_orvex"_s)));
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"routerChoice"_s, 20000);
            stopProgram(app, hook);
        }

        // Second run: the same page from the caches, without signing in again.
        {
            const int loginsBefore = backend.count(u"orvex-api/auth/login.php"_s);
            QProcess app;
            launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"routerChoice"_s, 20000);
            QCOMPARE(backend.count(u"orvex-api/auth/login.php"_s), loginsBefore);
            stopProgram(app, hook);
        }
    }
};

QTEST_MAIN(TestRunningApp)
#include "tst_running_app.moc"
