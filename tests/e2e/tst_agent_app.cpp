// The agent tools end to end: the sample manager, in the running program (the test build with the
// hook, against the sample backend on 127.0.0.1), unlocks the speed tool and saves a profile, then
// runs a compensation to its result; on "Tower South" he leaves during the job and finds it again
// when he opens the tool anew.

#include "sample_backend/sample_backend.h"
#include "tests/e2e/app_hook.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Clicks once the widget is on screen and the screen has settled (a click is asked once).
bool clickShown(Hook& hook, const QString& name)
{
    if (!QTest::qWaitFor([&] { return hook.ask(u"find "_s + name) == u"visible"; }, 20000))
        return false;
    if (!QTest::qWaitFor([&] { return hook.ask(u"settled"_s) == u"yes"; }, 20000))
        return false;
    return hook.ask(u"click "_s + name) == u"ok";
}

} // namespace

class TestAgentApp : public QObject
{
    Q_OBJECT

private slots:
    void speedToolAndCompensation()
    {
        QTemporaryDir home;
        sample::SampleBackend backend(sample::SampleBackend::Options{});
        QVERIFY(backend.start() != 0);
        QStringList actions;
        backend.setObserver([&](const sample::SampleRequest& r) {
            if (r.path() == u"orvex-api/agent/action.php")
                actions.append(r.text(u"action"));
        });
        const QString hookName = u"orvex-e2e-agent-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook hook(hookName);
        QProcess app;
        launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
        signInPastTheFirstRun(hook);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(hook.ask(u"route /agent-tools"_s), u"ok"_s);
        QVERIFY(clickShown(hook, u"agentTool-speed"_s));
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find mikrotikPassword"_s), u"visible"_s, 20000);
        QCOMPARE(hook.ask(u"set mikrotikPassword sample-router"_s), u"ok"_s);
        QVERIFY(clickShown(hook, u"unlockSpeedTool"_s));
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find speedToolSheet"_s), u"visible"_s, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find profileDownload-Basic"_s), u"visible"_s, 20000);
        QCOMPARE(hook.ask(u"set profileDownload-Basic 18"_s), u"ok"_s);
        QVERIFY(clickShown(hook, u"profileSave-Basic"_s));
        const auto& profiles = backend.world().agent().of(1).profiles;
        QTRY_COMPARE_WITH_TIMEOUT(profiles.first().dlRate, u"18"_s, 20000);
        QVERIFY(actions.contains(u"verify_mikrotik_password"_s));
        QVERIFY(clickShown(hook, u"speedSheetClose"_s));
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find speedToolSheet"_s), u"absent"_s, 20000);

        QVERIFY(clickShown(hook, u"agentTool-compensation"_s));
        QVERIFY(clickShown(hook, u"compPreview"_s));
        QVERIFY(clickShown(hook, u"compApply"_s));
        QVERIFY(clickShown(hook, u"confirmDialogConfirm"_s));
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find compProgressView"_s), u"visible"_s, 20000);
        // Left during the job, the tool shows it again when opened anew.
        QCOMPARE(hook.ask(u"key escape"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find compProgressView"_s), u"absent"_s, 20000);
        QVERIFY(clickShown(hook, u"agentTool-compensation"_s));
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find compProgressView"_s), u"visible"_s, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find compResultView"_s), u"visible"_s, 40000);
        QVERIFY(actions.contains(u"compensation_apply"_s));
        QVERIFY(clickShown(hook, u"compClose"_s));
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find compResultView"_s), u"absent"_s, 20000);
        app.terminate();
        QVERIFY(app.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestAgentApp)
#include "tst_agent_app.moc"
