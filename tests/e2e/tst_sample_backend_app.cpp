// The real program against the sample backend on 127.0.0.1, driven through the test hook: the
// sample manager signs in, chooses the own system and works on his first router; a restart comes
// back there with the kept session. Pictures go to the build folder's "screenshots".

#include "sample_backend/sample_backend.h"
#include "tests/e2e/app_hook.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace orvex::test;
using namespace Qt::StringLiterals;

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
        QStringList nanoActions;
        backend.setObserver([&](const orvex::sample::SampleRequest& r) {
            if (r.path() == u"orvex-api/reseller/nano.php")
                nanoActions.append(r.text(u"action"));
            if (r.path() == u"orvex-api/reseller/dashboard.php")
                dashboardRouters.append(r.text(u"router_id"));
            if (r.path() == u"orvex-api/auth/login.php")
                ++logins;
            if (r.path() == u"orvex-api/debts/list.php")
                debtRouters.append(r.text(u"router_id"));
        });

        const QString hookName = u"orvex-e2e-sample-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook hook(hookName);

        {
            QProcess app;
            launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
            signInAsSampleManager(hook);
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
            // The online subscribers' cards read their radios: the common login, the router's
            // snapshot, then the readings of the cards in view.
            QCOMPARE(hook.ask(u"click view_online"_s), u"ok"_s);
            QTRY_VERIFY_WITH_TIMEOUT(nanoActions.contains(u"settings"_s), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(nanoActions.contains(u"cached"_s), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(nanoActions.contains(u"reading"_s), 20000);
            QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 60000), u"yes"_s);
            shoot(hook, u"sample-nano-live-tiles"_s);
            stopProgram(app, hook);
        }

        // A restart lands on the same page with the kept session, without signing in again.
        {
            debtRouters.clear();
            QProcess app;
            launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"ownSystemShell"_s, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(debtRouters.contains(u"1"_s), 20000);
            QCOMPARE(logins, 1);
            stopProgram(app, hook);
        }
    }

    // The sample manager reads Arabic: every screen of his walk reads right to left, overlays
    // included, and each pushed page goes back on Escape, Alt+Left and the mouse's back button.
    void arabicWindowReadsRightToLeftAndEveryPageGoesBack()
    {
        QTemporaryDir home;
        orvex::sample::SampleBackend backend(orvex::sample::SampleBackend::Options{});
        QVERIFY(backend.start() != 0);
        const QString hookName = u"orvex-e2e-rtl-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook hook(hookName);
        QProcess app;
        launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
        signInAsSampleManager(hook);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 60000), u"yes"_s);
        QCOMPARE(hook.ask(u"direction"_s), u"ok"_s);
        // The intro notice of the chooser's tour, over the screen, reads right to left too.
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"guide"_s), u"intro"_s, 20000);
        QCOMPARE(hook.ask(u"direction"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"click systemCard_orvex"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"ownSystemShell"_s, 20000);
        // The dashboard's tour comes first (its intro notice before it, when not seen yet) and the
        // test steps through it; then the sample manager, who has no backup address yet, is
        // reminded once, right to left, and "Later" puts the reminder away.
        QVERIFY(stepThroughDashboardTour(hook));
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 60000), u"yes"_s);
        QCOMPARE(hook.ask(u"direction"_s), u"ok"_s);
        putBackupReminderAway(hook);

        const struct
        {
            QString route;
            QString back;
        } walks[] = {{u"/profile"_s, u"escape"_s}, {u"/app-settings"_s, u"alt+left"_s},
            {u"/notifications"_s, u"mouseback"_s}, {u"/routers"_s, u"escape"_s}};
        for (const auto& walk : walks) {
            QCOMPARE(hook.ask(u"route "_s + walk.route), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"ownSystemShell "_s + walk.route, 20000);
            QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 60000), u"yes"_s);
            QVERIFY2(QTest::qWaitFor([&] { return hook.ask(u"direction"_s) == u"ok"_s; }, 5000),
                qPrintable(walk.route + u": "_s + hook.ask(u"direction"_s)));
            QCOMPARE(hook.ask(u"key "_s + walk.back), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"ownSystemShell"_s, 20000);
        }
        // Toasts and the undo banner say their Arabic right to left.
        QCOMPARE(hook.ask(u"banner"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"direction"_s), u"ok"_s);
        stopProgram(app, hook);
    }

    // Ending the program (SIGTERM, as closing the window does) while a payment's undo banner
    // still counts down must not lose the payment: it is sent or queued on disk before the end,
    // and a restart sends what waits.
    void paymentInItsUndoBannerSurvivesTheEndOfTheRun()
    {
        QTemporaryDir home;
        orvex::sample::SampleBackend backend(orvex::sample::SampleBackend::Options{});
        QVERIFY(backend.start() != 0);
        QStringList paid;
        backend.setObserver([&](const orvex::sample::SampleRequest& r) {
            if (r.path() == u"orvex-api/debts/pay_remaining.php")
                paid.append(r.text(u"client_op_id"));
        });
        const QString hookName = u"orvex-e2e-banner-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook hook(hookName);
        {
            QProcess app;
            launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
            signInToOwnSystem(hook);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(clickWhenShown(hook, u"shell.tab.debts"_s));
            QVERIFY(clickWhenShown(hook, u"payAll"_s));
            QVERIFY(clickWhenShown(hook, u"confirm"_s));
            QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"bannerkey"_s).startsWith(u"payAll:"_s), 20000);
            QCOMPARE(paid.size(), 0);
            app.terminate();
            QVERIFY(app.waitForFinished(10000));
            hook.forgetProgram();
        }
        // Sent before the end, or sent by the restart from the outbox; once, by its id.
        QProcess app;
        launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"ownSystemShell"_s, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!paid.isEmpty(), 20000);
        QCOMPARE(QSet<QString>(paid.cbegin(), paid.cend()).size(), 1);
        stopProgram(app, hook);
    }

    // The sample manager links his number by a pairing code until it is connected, switches the
    // expiry alert on and saves it, and edits his reminder in Arabic with its preview.
    void whatsappLinkAlertsAndTemplatesEndToEnd()
    {
        QTemporaryDir home;
        QDateTime now = QDateTime::currentDateTime();
        orvex::sample::SampleBackend::Options options;
        options.clock = [&now] { return now; };
        orvex::sample::SampleBackend backend(options);
        QVERIFY(backend.start() != 0);
        QStringList pairPhones;
        QStringList expirySaves;
        QStringList reminderSaves;
        backend.setObserver([&](const orvex::sample::SampleRequest& r) {
            if (r.path() == u"orvex-api/whatsapp/pair.php")
                pairPhones.append(r.text(u"phone_number"));
            if (r.path() == u"orvex-api/whatsapp/setup_save.php")
                expirySaves.append(r.text(u"enable_expiry_alert"));
            if (r.path() == u"orvex-api/whatsapp/save_settings.php")
                reminderSaves.append(r.text(u"reminder_template"));
        });
        const QString hookName = u"orvex-e2e-wa-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook hook(hookName);
        QProcess app;
        launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
        signInToOwnSystem(hook);
        if (QTest::currentTestFailed())
            return;
        // The dashboard's tour and the backup reminder go first, as in the walk above.
        QVERIFY(stepThroughDashboardTour(hook));
        putBackupReminderAway(hook);

        // Linking by a pairing code: the code shows, and about ten seconds later it is typed.
        QCOMPARE(hook.ask(u"route /whatsapp"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"ownSystemShell /whatsapp"_s, 20000);
        QVERIFY(clickWhenShown(hook, u"linkNow"_s));
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find pairPhone"_s), u"visible"_s, 20000);
        QCOMPARE(hook.ask(u"set pairPhone 0770 123 4567"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"click pairGetCode"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find pairCode"_s), u"visible"_s, 20000);
        QCOMPARE(pairPhones, QStringList{u"9647701234567"_s});
        QCOMPARE(hook.ask(u"text pairCode"_s).size(), 9); // "ABCD-EFGH"
        shoot(hook, u"whatsapp-pairing-code"_s);
        now = now.addSecs(11);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find unlink"_s), u"visible"_s, 20000);
        // The pairing sheet slides away once the link is up; under load that outlasts the screen's change.
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find pairCode"_s), u"absent"_s, 20000);

        // The expiry alert, seeded on: off and saved, then on again and saved.
        QVERIFY(clickWhenShown(hook, u"expiryToggle"_s));
        QVERIFY(clickWhenShown(hook, u"saveSetup"_s));
        QTRY_COMPARE_WITH_TIMEOUT(expirySaves, QStringList{u"0"_s}, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"toast"_s), u"تم حفظ الإعدادات"_s, 20000);
        QVERIFY(clickWhenShown(hook, u"expiryToggle"_s));
        QVERIFY(clickWhenShown(hook, u"saveSetup"_s));
        QTRY_COMPARE_WITH_TIMEOUT(expirySaves, (QStringList{u"0"_s, u"1"_s}), 20000);
        shoot(hook, u"whatsapp-linked-alerts"_s);
        QCOMPARE(hook.ask(u"key escape"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"ownSystemShell"_s, 20000);

        // The reminder typed with an Arabic placeholder previews with the sample name and reaches
        // the backend canonical.
        QCOMPARE(hook.ask(u"route /whatsapp-settings"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find templateEditor_reminder"_s), u"visible"_s, 20000);
        QCOMPARE(hook.ask(u"set templateEditor_reminder مرحباً {الاسم}، عليك {المجموع}"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"text receiptPreview"_s), u"مرحباً أحمد علي، عليك 60,000"_s, 20000);
        QVERIFY(clickWhenShown(hook, u"saveTemplates"_s));
        QTRY_COMPARE_WITH_TIMEOUT(reminderSaves, QStringList{u"مرحباً {name}، عليك {total}"_s}, 20000);
        shoot(hook, u"whatsapp-message-settings"_s);
        stopProgram(app, hook);
    }

    // A new manager registers (and waits for approval, signed out); a fresh backend's first super
    // admin is created with the setup key and signed in at once.
    void registrationAndFirstSetupEndToEnd()
    {
        QTemporaryDir home;
        orvex::sample::SampleBackend::Options options;
        options.freshInstall = true;
        options.setupKey = u"key-e2e"_s;
        orvex::sample::SampleBackend backend(options);
        QVERIFY(backend.start() != 0);
        const QString hookName = u"orvex-e2e-setup-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook hook(hookName);
        QProcess app;
        launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"login"_s, 20000);

        QCOMPARE(hook.ask(u"route /register"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"login /register"_s, 20000);
        QCOMPARE(hook.ask(u"set registerDisplayName Shop Owner"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"set registerUsername shop12"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"set registerPassword secret1"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"set registerConfirm secret1"_s), u"ok"_s);
        QVERIFY(clickWhenShown(hook, u"registerSubmit"_s));
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"login"_s, 20000);
        QVERIFY(backend.world().userByUsername(u"shop12"_s));
        QCOMPARE(backend.world().userByUsername(u"shop12"_s)->status, u"pending"_s);
        QVERIFY(!hook.secrets.contains(u"token"_s));

        QCOMPARE(hook.ask(u"route /setup"_s), u"ok"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find setupKey"_s) == u"visible"_s, 20000);
        QCOMPARE(hook.ask(u"set setupDisplayName Boss"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"set setupUsername boss1"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"set setupPassword secret1"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"set setupConfirm secret1"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"set setupKey key-e2e"_s), u"ok"_s);
        QVERIFY(clickWhenShown(hook, u"setupSubmit"_s));
        // Signed in as the new super admin, the pages go and the home shows his next screen.
        QTRY_VERIFY_WITH_TIMEOUT(hook.secrets.contains(u"token"_s), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"page"_s) != u"login"_s && !hook.ask(u"page"_s).contains(u'/'), 20000);
        QVERIFY(backend.world().hasStaff());
        stopProgram(app, hook);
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
