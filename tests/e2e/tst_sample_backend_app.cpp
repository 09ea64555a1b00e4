// The real program against the sample backend on 127.0.0.1, driven through the test hook: the
// sample manager signs in, chooses the own system and works on his first router; a restart comes
// back there with the kept session. Pictures go to the build folder's "screenshots".

#include "sample_backend/sample_backend.h"
#include "tests/e2e/app_hook.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

void shoot(Hook& hook, const QString& name)
{
    QDir().mkpath(QStringLiteral(ORVEX_SCREENSHOT_DIR));
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"settled"_s), u"yes"_s, 20000);
    QCOMPARE(hook.ask(u"shot "_s + QStringLiteral(ORVEX_SCREENSHOT_DIR) + u'/' + name + u".png"_s), u"ok"_s);
}

} // namespace

class TestSampleBackendApp : public QObject
{
    Q_OBJECT

private slots:
    void sampleManagerSignsInChoosesTheOwnSystemAndRestarts()
    {
        QTemporaryDir home;
        orvex::sample::SampleBackend backend(orvex::sample::SampleBackend::Options{});
        QVERIFY(backend.start() != 0);
        int logins = 0;
        QStringList debtRouters;
        QStringList dashboardRouters;
        backend.setObserver([&](const orvex::sample::SampleRequest& r) {
            if (r.path() == u"orvex-api/reseller/dashboard.php")
                dashboardRouters.append(r.text(u"router_id"));
            if (r.path() == u"orvex-api/auth/login.php")
                ++logins;
            if (r.path() == u"orvex-api/debts/list.php")
                debtRouters.append(r.text(u"router_id"));
        });

        const QString hookName = u"orvex-e2e-sample-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook hook(hookName);
        const auto launch = [&](QProcess& app) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
            env.insert(u"XDG_DATA_HOME"_s, home.path() + u"/data"_s);
            env.insert(u"XDG_CONFIG_HOME"_s, home.path() + u"/config"_s);
            env.insert(u"ORVEX_BASE_URL"_s, backend.baseUrl());
            env.insert(u"ORVEX_TEST_HOOK"_s, hookName);
            app.setProcessEnvironment(env);
            app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            app.start(QStringLiteral(ORVEX_APP_BINARY), {});
            QVERIFY(app.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(hook.connected(), 20000);
        };
        const auto stop = [&](QProcess& app) {
            app.terminate();
            QVERIFY(app.waitForFinished(10000));
            hook.forgetProgram();
        };

        {
            QProcess app;
            launch(app);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"login"_s, 20000);
            QCOMPARE(hook.ask(u"set usernameEdit manager"_s), u"ok"_s);
            QCOMPARE(hook.ask(u"set passwordEdit manager123"_s), u"ok"_s);
            QCOMPARE(hook.ask(u"click submitButton"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"systemChoice"_s, 20000);
            QCOMPARE(logins, 1);
            QVERIFY(hook.secrets.contains(u"token"_s));
            shoot(hook, u"sample-system-choice"_s);

            // The own system opens on his first router, whose debts the program loads.
            QCOMPARE(hook.ask(u"click systemCard_orvex"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"ownSystemShell"_s, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(debtRouters.contains(u"1"_s), 20000);
            // The shell opens on the dashboard of that router.
            QTRY_VERIFY_WITH_TIMEOUT(dashboardRouters.contains(u"1"_s), 20000);
            shoot(hook, u"sample-own-system"_s);
            QCOMPARE(hook.ask(u"click shell.views"_s), u"ok"_s);
            shoot(hook, u"sample-own-system-views"_s);
            stop(app);
        }

        // A restart lands on the same page with the kept session, without signing in again.
        {
            debtRouters.clear();
            QProcess app;
            launch(app);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"ownSystemShell"_s, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(debtRouters.contains(u"1"_s), 20000);
            QCOMPARE(logins, 1);
            stop(app);
        }
    }

    // Settings that name no backend: a sign-in fails with a message on the screen, and the program
    // goes on (run.sh starts the sample backend in this case; a program started alone has none).
    void withoutABackendSignInFailsOnTheScreen()
    {
        QTemporaryDir home;
        const QString hookName = u"orvex-e2e-nobackend-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook hook(hookName);
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"XDG_DATA_HOME"_s, home.path() + u"/data"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, home.path() + u"/config"_s);
        env.insert(u"ORVEX_BASE_URL"_s, QString());
        env.insert(u"ORVEX_TEST_HOOK"_s, hookName);
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(ORVEX_APP_BINARY), {});
        QVERIFY(app.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(hook.connected(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"login"_s, 20000);
        QCOMPARE(hook.ask(u"set usernameEdit manager"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"set passwordEdit manager123"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"click submitButton"_s), u"ok"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!hook.ask(u"error"_s).isEmpty(), 20000);
        QCOMPARE(hook.ask(u"page"_s), u"login"_s);
        QCOMPARE(app.state(), QProcess::Running);
        app.terminate();
        QVERIFY(app.waitForFinished(10000));
    }
};

QTEST_MAIN(TestSampleBackendApp)
#include "tst_sample_backend_app.moc"
