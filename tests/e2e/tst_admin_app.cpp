// The staff's panel end to end: the sample staff user signs in to the running program (the test
// build with the hook, against the sample backend on 127.0.0.1), opens the panel, filters
// EarthLink, opens a manager's sheet, deactivates and reactivates him from his row's menu, then
// opens the activity and signs one of his devices out.

#include "sample_backend/sample_backend.h"
#include "sample_backend/sample_request.h"
#include "tests/e2e/app_hook.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

// Drives the separately launched program through a named hook while an in-process sample backend
// answers its requests. Each step asks the hook to act, then polls until the screen shows the
// result. The observer's two lists give a second view: what reached the backend is checked as well
// as what the screen says. The steps build on one another in a single run, so the manager
// deactivated first is the one reactivated later.
class TestAdminApp : public QObject
{
    Q_OBJECT

private slots:
    void staffFilterDeactivateReactivateAndSignADeviceOut()
    {
        QTemporaryDir home;
        sample::SampleBackend backend(sample::SampleBackend::Options{});
        QVERIFY(backend.start() != 0);
        QStringList actions;
        QList<qint64> revokedTokens;
        // Set before the program is launched, so its first requests are seen too.
        backend.setObserver([&](const sample::SampleRequest& r) {
            // section(u'/', 2) drops "orvex-api/admin/", so a deactivation of manager 1000 is kept
            // as "deactivate.php:1000". The id is read under both field names because either may
            // carry it.
            if (r.path().startsWith(u"orvex-api/admin/"_s) && r.method() == "POST")
                actions.append(r.path().section(u'/', 2) + u':' + r.text(u"admin_id") + r.text(u"user_id"));
            // A token_id that is absent or not an integer adds nothing, and the wait for 10001
            // further down then times out.
            if (r.path() == u"orvex-api/admin/activity_revoke.php")
                if (const auto* token = r.jsonMember("token_id"); token && token->is_int64())
                    revokedTokens.append(token->as_int64());
        });
        const QString hookName = u"orvex-e2e-admin-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook hook(hookName);
        // Declared after the backend and the home folder, so it is destroyed before them: when a
        // check fails and returns early, QProcess's destructor kills the program while both still
        // exist.
        QProcess app;
        launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);

        signInAsSampleStaff(hook);
        QCOMPARE(hook.ask(u"route /super-admin"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"routerChoice /super-admin"_s, 20000);
        QVERIFY(clickWhenShown(hook, u"chip-earthlink"_s));
        // alnoor.net (1000): active, with the app on one device, an EarthLink member.
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find manager-1000"_s), u"visible"_s, 20000);
        // Visible is not enough: the picture and the single click that follow wait for a settled
        // screen.
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        shoot(hook, u"admin_panel_earthlink"_s);
        QCOMPARE(hook.ask(u"click manager-1000"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find managerSheet"_s), u"visible"_s, 20000);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        shoot(hook, u"admin_manager_sheet"_s);
        QCOMPARE(hook.ask(u"key escape"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find managerSheet"_s), u"absent"_s, 20000);

        // The menu entry is named to the hook before the click on the row's menu button.
        QCOMPARE(hook.ask(u"menu deactivate"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"click menu-1000"_s), u"ok"_s);
        QVERIFY(clickWhenShown(hook, u"confirmDeactivation"_s));
        // The request is checked before the toast. contains() matches a whole entry and lets other
        // admin posts stand in the list.
        QTRY_VERIFY_WITH_TIMEOUT(actions.contains(u"deactivate.php:1000"_s), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"toast"_s), u"Manager deactivated"_s, 20000);

        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find manager-1000"_s), u"visible"_s, 20000);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        QCOMPARE(hook.ask(u"menu reactivate"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"click menu-1000"_s), u"ok"_s);
        QVERIFY(clickWhenShown(hook, u"confirmDialogConfirm"_s));
        QTRY_VERIFY_WITH_TIMEOUT(actions.contains(u"reactivate.php:1000"_s), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"toast"_s), u"Manager reactivated"_s, 20000);

        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        QCOMPARE(hook.ask(u"click quickActions"_s), u"ok"_s);
        QVERIFY(clickWhenShown(hook, u"quick-activity"_s));
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find activityRows"_s), u"visible"_s, 20000);
        QCOMPARE(hook.ask(u"set activitySearch alnoor.net"_s), u"ok"_s);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        shoot(hook, u"admin_activity_search"_s);
        QCOMPARE(hook.ask(u"click activityRows"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find device-10001"_s), u"visible"_s, 20000);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        shoot(hook, u"admin_activity_detail"_s);
        QCOMPARE(hook.ask(u"click signOut-10001"_s), u"ok"_s);
        QVERIFY(clickWhenShown(hook, u"confirmDialogConfirm"_s));
        // Compares the whole list, so a second sign-out or another token would fail here, not just
        // a missing one.
        QTRY_COMPARE_WITH_TIMEOUT(revokedTokens, QList<qint64>{10001}, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"toast"_s), u"Signed out"_s, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find device-10001"_s), u"absent"_s, 20000);
        stopProgram(app, hook);
    }
};

// This process needs an event loop for the timed waits but no windows of its own; those belong to
// the launched program.
QTEST_GUILESS_MAIN(TestAdminApp)
#include "tst_admin_app.moc"
