// The real program against the sample backend on 127.0.0.1, driven through the test hook: the
// sample manager chooses EarthLink and signs in there with his reseller account, the dashboard's and
// the lists sheet's counts are what the sample panel holds, and a restart
// finds him still signed in, and his debts' plan prices open under his EarthLink router id; then his collector enters
// EarthLink through the backend's proxy, in the manager's account, without an EarthLink sign-in of his own.

#include "sample_backend/earthlink_panel.h"
#include "sample_backend/earthlink_world.h"
#include "sample_backend/sample_backend.h"
#include "tests/e2e/earthlink_run.h"

#include <QDateTime>
#include <QMap>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Each ready-made list's size as the sample panel holds its subscribers: "Expired" from the expiry
// on and "Expiring" in the three days before it (the panel's own statuses), a session for each
// online one, recently expired within 168 whole hours.
QMap<QString, qint64> sampleListCounts(const orvex::sample::ElSampleAccount& account, const QDateTime& now)
{
    QMap<QString, qint64> n;
    for (const orvex::sample::ElSampleSubscriber& s : account.subscribers) {
        const bool lapsed = !s.expiresAt.isValid() || s.expiresAt <= now;
        const bool expiring = !lapsed && s.expiresAt <= now.addDays(3);
        const bool disabled = !s.active;
        const bool expired = !disabled && lapsed;
        const bool current = !disabled && !lapsed;
        n[u"all"_s] += 1;
        n[u"online"_s] += current && s.online && !s.noInternet;
        n[u"offline"_s] += current && !s.online && !s.noInternet;
        n[u"active"_s] += current;
        n[u"soon"_s] += expiring;
        n[u"recent"_s] += expired && s.expiresAt.isValid() && s.expiresAt.secsTo(now) < 169 * 3600;
        n[u"expired"_s] += expired;
        n[u"disabled"_s] += disabled;
    }
    return n;
}

// The dashboard's five rows and the lists sheet's eight tiles count what the panel holds.
void countsMatchTheSample(Hook& hook, orvex::sample::SampleBackend& backend)
{
    const orvex::sample::ElSampleAccount* account
        = orvex::sample::earthlinkSampleAccount(backend.world(), u"elreseller"_s);
    QVERIFY(account);
    const QMap<QString, qint64> expected = sampleListCounts(*account, backend.world().now());
    QVERIFY(expected.value(u"online"_s) > 0 && expected.value(u"soon"_s) > 0 && expected.value(u"recent"_s) > 0);
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"count elStat_all"_s), QString::number(expected.value(u"all"_s)), 20000);
    for (const QString& list : {u"active"_s, u"online"_s, u"offline"_s, u"expired"_s})
        QCOMPARE(hook.ask(u"count elStat_"_s + list), QString::number(expected.value(list)));
    QCOMPARE(hook.ask(u"click el.lists"_s), u"ok"_s);
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find elListsSheet"_s), u"visible"_s, 20000);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(hook.ask(u"count elList_"_s + it.key()), QString::number(it.value()));
    QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
    shoot(hook, u"earthlink-lists-sheet"_s);
    QCOMPARE(hook.ask(u"key escape"_s), u"ok"_s);
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find elListsSheet"_s), u"absent"_s, 20000);
}

} // namespace

class TestEarthlinkApp : public QObject
{
    Q_OBJECT

private slots:
    void managerStaysSignedInAndHisCollectorWorksThroughTheProxy()
    {
        orvex::sample::SampleBackend backend(orvex::sample::SampleBackend::Options{});
        QVERIFY(startEarthlinkBackend(backend));
        int elTokens = 0;
        int links = 0;
        int proxied = 0;
        QStringList priceRouters;
        backend.setObserver([&](const orvex::sample::SampleRequest& r) {
            if (r.path() == u"earthlink/api/reseller/token")
                ++elTokens;
            if (r.path() == u"orvex-api/systems/link.php")
                ++links;
            if (r.path() == u"orvex-api/earthlink/proxy.php")
                ++proxied;
            if (r.path() == u"orvex-api/earthlink/plan_prices.php")
                priceRouters.append(r.text(u"router_id"));
        });
        const QString hookName = e2eHookName(u"el"_s);
        Hook hook(hookName);

        QTemporaryDir managerHome;
        {
            QProcess app;
            launchProgram(app, hook, managerHome.path(), backend.baseUrl(), hookName);
            signInAsSampleManager(hook);
            QCOMPARE(hook.ask(u"click systemCard_earthlink"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"earthlinkGate"_s, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find elUsername"_s), u"visible"_s, 20000);
            shoot(hook, u"earthlink-sign-in"_s);
            // The reseller works in the shell, on its dashboard.
            signInToEarthlinkPanel(hook);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find elSignInScreen"_s), u"absent"_s, 20000);
            QCOMPARE(hook.ask(u"find EarthlinkShell"_s), u"visible"_s);
            QCOMPARE(elTokens, 1);
            QCOMPARE(links, 1);
            countsMatchTheSample(hook, backend);
            if (QTest::currentTestFailed())
                return;
            // The token and the remembered login are the keychain's, never the preferences'.
            QTRY_VERIFY_WITH_TIMEOUT(hook.secrets.contains(u"el_token_v1"_s), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(hook.secrets.contains(u"el_remember_pass_v1"_s), 20000);
            // The debts' plan prices, as the debts' options open them, under his EarthLink router id.
            QCOMPARE(hook.ask(u"route /earthlink/debt-prices"_s), u"ok"_s);
            QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find planRow"_s).startsWith(u"visible"_s), 20000);
            QVERIFY(!hook.ask(u"find error"_s).contains(u"visible"_s));
            QVERIFY(!priceRouters.isEmpty());
            QVERIFY2(priceRouters.first().startsWith(u"el-"_s) && priceRouters.first().endsWith(u"-elreseller"_s),
                qPrintable(priceRouters.first()));
            shoot(hook, u"earthlink-debt-prices"_s);
            stopProgram(app, hook);
        }
        {
            QProcess app;
            launchProgram(app, hook, managerHome.path(), backend.baseUrl(), hookName);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"earthlinkGate"_s, 20000);
            QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
            QCOMPARE(hook.ask(u"find elSignInScreen"_s), u"absent"_s);
            QCOMPARE(elTokens, 1);
            // The entry checks once that the kept account is still linked to him.
            QTRY_COMPARE_WITH_TIMEOUT(links, 2, 20000);
            stopProgram(app, hook);
        }

        // The collector, on a device of his own.
        QTemporaryDir collectorHome;
        hook.secrets.clear();
        {
            QProcess app;
            launchProgram(app, hook, collectorHome.path(), backend.baseUrl(), hookName);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"login"_s, 20000);
            QCOMPARE(hook.ask(u"set usernameEdit collector"_s), u"ok"_s);
            QCOMPARE(hook.ask(u"set passwordEdit collector123"_s), u"ok"_s);
            QCOMPARE(hook.ask(u"click submitButton"_s), u"ok"_s);
            QVERIFY(clickWhenShown(hook, u"systemCard_earthlink"_s));
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"earthlinkGate"_s, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(proxied > 0, 20000);
            QCOMPARE(hook.ask(u"find elSignInScreen"_s), u"absent"_s);
            QCOMPARE(hook.ask(u"find elCollectorGate"_s), u"absent"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find EarthlinkShell"_s), u"visible"_s, 20000);
            QCOMPARE(elTokens, 1);
            QCOMPARE(links, 2);
            QVERIFY(!hook.secrets.contains(u"el_token_v1"_s));
            stopProgram(app, hook);
        }
    }
};

QTEST_GUILESS_MAIN(TestEarthlinkApp)
#include "tst_earthlink_app.moc"
