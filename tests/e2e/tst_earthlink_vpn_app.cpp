// The real program against the sample backend on 127.0.0.1, driven through the test hook: the
// sample manager signs in to EarthLink, opens the VPN link from the chip of the device monitor,
// saves the tunnel's username and password and waits on the page until the backend reports the
// tunnel connected; the page closes with its toast and the chip shows the link up.

#include "sample_backend/sample_backend.h"
#include "tests/e2e/earthlink_run.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace orvex::test;
using namespace Qt::StringLiterals;

class TestEarthlinkVpnApp : public QObject
{
    Q_OBJECT

private slots:
    void saveAndWatchTheChipConnect()
    {
        orvex::sample::SampleBackend backend(orvex::sample::SampleBackend::Options{});
        QVERIFY(startEarthlinkBackend(backend));
        QStringList saves;
        backend.setObserver([&](const orvex::sample::SampleRequest& r) {
            if (r.path() == u"orvex-api/earthlink/vpn.php"_s && r.method() == "POST")
                saves << r.text(u"action") + u':' + r.text(u"vpn_user");
        });
        const QString hookName = e2eHookName(u"elvpn"_s);
        Hook hook(hookName);
        QTemporaryDir home;
        QProcess app;
        launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
        signInToEarthlink(hook);

        QCOMPARE(hook.ask(u"click shell.tab.devices"_s), u"ok"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find el.vpn"_s).startsWith(u"visible"_s), 20000);
        // The chip (the devices bar's "el.vpn") opens its page once the link's state has been read.
        QTRY_VERIFY_WITH_TIMEOUT(
            hook.ask(u"click el.vpn"_s) == u"ok"_s && hook.ask(u"find vpnUser"_s).startsWith(u"visible"_s), 20000);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        shoot(hook, u"earthlink-vpn-page"_s);
        QCOMPARE(hook.ask(u"set vpnUser elvpn-reseller"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"set vpnPassword vpn123"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"click vpnSave"_s), u"ok"_s);
        // Two-second reads until the tunnel is up; then the page closes with its toast.
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"toast"_s), u"تم الاتصال بشبكة إيرثلنك."_s, 40000);
        QCOMPARE(saves, QStringList{u"save:elvpn-reseller"_s});
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find vpnUser"_s) != u"visible"_s, 20000);
        bool connected = false;
        for (const orvex::sample::ElSampleVpn& v : backend.world().earthlinkPanel.vpn)
            connected = connected || (v.linked && v.state == u"connected"_s && v.user == u"elvpn-reseller"_s);
        QVERIFY(connected);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        shoot(hook, u"earthlink-vpn-connected"_s);
        stopProgram(app, hook);
    }
};

QTEST_GUILESS_MAIN(TestEarthlinkVpnApp)
#include "tst_earthlink_vpn_app.moc"
