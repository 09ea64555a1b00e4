// The store review in the running program against the sample backend on 127.0.0.1: the review
// account chooses EarthLink and types the review pair; from then on the EarthLink side is answered
// inside the program (no EarthLink call and no EarthLink-marked backend call reaches the server,
// none carries the demo's token), also after a restart. On the sample world he opens the
// subscribers and one's page, refills him and leaves the month unpaid, disconnects him, finds the
// month on the debts tab through Manage debt, and sees the devices (pictured dark and light, in
// English and after the restart in Arabic), the linked WhatsApp and the debtors' map. The end of
// his backend session takes the demo with it: signed in again, the same account meets the real
// EarthLink sign-in.

#include "sample_backend/sample_backend.h"
#include "tests/e2e/app_hook.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

const QString kReviewUser = u"storereview"_s;
const QString kReviewPassword = u"review123"_s;
const QString kPairUser = u"demo@tamiq7.iq"_s;
const QString kPairPassword = u"Tamiq-26"_s;

// A request the demo answers inside the program while it runs.
bool earthlinkSide(const orvex::sample::SampleRequest& r)
{
    const QString& p = r.path();
    if (r.header("X-Orvex-System") == "earthlink" || p.startsWith(u"earthlink/api/"_s)
        || p.startsWith(u"orvex-api/earthlink/"_s))
        return true;
    for (const char* area : {"orvex-api/debts/", "orvex-api/inventory/", "orvex-api/locations/"})
        if (p.startsWith(QLatin1StringView(area)) && r.text(u"router_id").startsWith(u"el-"_s))
            return true;
    return false;
}

void signInAsReviewer(Hook& hook)
{
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"login"_s, 20000);
    QCOMPARE(hook.ask(u"set usernameEdit "_s + kReviewUser), u"ok"_s);
    QCOMPARE(hook.ask(u"set passwordEdit "_s + kReviewPassword), u"ok"_s);
    QCOMPARE(hook.ask(u"click submitButton"_s), u"ok"_s);
}

// Whether any widget of that name is on show (the tab pages build theirs side by side).
bool anyShown(Hook& hook, const QString& name)
{
    return hook.ask(u"find "_s + name).split(u" | "_s).contains(u"visible"_s);
}

// The devices tab on the demo's devices, pictured dark (the review account's theme) and light.
void shootDevicesInBothThemes(Hook& hook, const QString& language)
{
    QCOMPARE(hook.ask(u"click shell.tab.devices"_s), u"ok"_s);
    QTRY_VERIFY_WITH_TIMEOUT(anyShown(hook, u"deviceTitle"_s), 20000);
    QVERIFY(!anyShown(hook, u"devicesError"_s));
    // The sale's notice has gone from over the app bar.
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"toast"_s), u"none"_s, 20000);
    shoot(hook, u"demo-devices-"_s + language + u"-dark"_s);
    QCOMPARE(hook.ask(u"click shell.theme"_s), u"ok"_s);
    QTRY_VERIFY_WITH_TIMEOUT(anyShown(hook, u"deviceTitle"_s), 20000);
    shoot(hook, u"demo-devices-"_s + language + u"-light"_s);
}

} // namespace

class TestDemoApp : public QObject
{
    Q_OBJECT

private slots:
    void reviewerWorksInsideTheProgramUntilHisSessionEnds()
    {
        orvex::sample::SampleBackend::Options options;
        options.reviewUser = kReviewUser;
        options.reviewPassword = kReviewPassword;
        orvex::sample::SampleBackend backend(options);
        QVERIFY(backend.start() != 0);
        qputenv("ORVEX_EARTHLINK_API_BASE", (backend.baseUrl() + u"earthlink/api/reseller/"_s).toUtf8());
        qputenv("ORVEX_REVIEW_BACKEND_USERS", kReviewUser.toUtf8());
        qputenv("ORVEX_REVIEW_EARTHLINK_USER", kPairUser.toUtf8());
        qputenv("ORVEX_REVIEW_EARTHLINK_PASSWORD", kPairPassword.toUtf8());
        QStringList reached;
        int sentinelSent = 0;
        int elTokens = 0;
        backend.setObserver([&](const orvex::sample::SampleRequest& r) {
            if (earthlinkSide(r))
                reached << QString::fromLatin1(r.method()) + u' ' + r.path();
            if (r.header("Authorization").contains("guest-pilot"))
                ++sentinelSent;
            if (r.path() == u"earthlink/api/reseller/token")
                ++elTokens;
        });
        const QString hookName = u"orvex-e2e-demo-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook hook(hookName);
        QTemporaryDir home;

        {
            QProcess app;
            launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
            signInAsReviewer(hook);
            QVERIFY(clickWhenShown(hook, u"systemCard_earthlink"_s));
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"earthlinkGate"_s, 20000);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find elUsername"_s), u"visible"_s, 20000);
            // What the store review sees before the demo, then on the demo.
            QCOMPARE(hook.ask(u"set elUsername "_s + kPairUser.toUpper()), u"ok"_s);
            QCOMPARE(hook.ask(u"set elPassword "_s + kPairPassword), u"ok"_s);
            reached.clear();
            QCOMPARE(hook.ask(u"click elSignIn"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find elSignInScreen"_s), u"absent"_s, 20000);
            QCOMPARE(QByteArray::fromBase64(hook.secrets.value(u"el_token_v1"_s).toLatin1()), "guest-pilot");
            shoot(hook, u"demo-earthlink"_s);
            QCOMPARE(elTokens, 0);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find elDashboard"_s), u"visible"_s, 20000);
            QVERIFY(putToursAway(hook));
            QTRY_VERIFY_WITH_TIMEOUT(anyShown(hook, u"elDashboardRing"_s), 20000);
            shoot(hook, u"demo-dashboard"_s);

            // The sample subscribers, and the first one's page.
            QCOMPARE(hook.ask(u"route /earthlink/subscribers"_s), u"ok"_s);
            QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find elSubscriberCards"_s).startsWith(u"visible"_s), 20000);
            QCOMPARE(hook.ask(u"find elListEmpty"_s).startsWith(u"visible"_s), false);
            shoot(hook, u"demo-subscribers"_s);
            QCOMPARE(hook.ask(u"clickrow elSubscriberCards 0"_s), u"ok"_s);
            QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find elTile_refill"_s).startsWith(u"visible"_s), 20000);
            QCOMPARE(hook.ask(u"find elSubscriberError"_s).startsWith(u"visible"_s), false);
            shoot(hook, u"demo-subscriber"_s);

            // A refill from the balance, confirmed once, and left unpaid when asked.
            QCOMPARE(hook.ask(u"click elTile_refill"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find depositChargeSheet"_s), u"visible"_s, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"text cost"_s).contains(QRegularExpression(u"\\d"_s)), 20000);
            if (hook.ask(u"find depositPassword"_s) == u"visible"_s)
                QCOMPARE(hook.ask(u"set depositPassword 4321"_s), u"ok"_s);
            shoot(hook, u"demo-refill-charge"_s);
            QCOMPARE(hook.ask(u"click confirm"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find paymentConfirmation"_s), u"visible"_s, 45000);
            QCOMPARE(hook.ask(u"click unpaid"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find paymentConfirmation"_s), u"absent"_s, 20000);

            // He is online: disconnected once confirmed, and told so.
            QTRY_VERIFY_WITH_TIMEOUT(anyShown(hook, u"elDisconnect"_s), 20000);
            QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
            QCOMPARE(hook.ask(u"click elDisconnect"_s), u"ok"_s);
            QTRY_VERIFY_WITH_TIMEOUT(anyShown(hook, u"elConfirmSheet"_s), 20000);
            QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
            QCOMPARE(hook.ask(u"click confirm"_s), u"ok"_s);
            QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"toast"_s).endsWith(u" disconnected"_s), 20000);

            // Manage debt: the debts tab, searching for him, holds the month just sold.
            QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find elManageDebt"_s).startsWith(u"visible"_s), 20000);
            QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
            QCOMPARE(hook.ask(u"click elManageDebt"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find debtsScreen"_s), u"visible"_s, 20000);
            QString refilled;
            QTRY_VERIFY_WITH_TIMEOUT(!(refilled = hook.ask(u"text debtsSearch"_s)).isEmpty(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find debt:"_s + refilled).startsWith(u"visible"_s), 20000);
            shoot(hook, u"demo-debts"_s);

            shootDevicesInBothThemes(hook, u"en"_s);
            // Back to the first theme for the rest of the walk.
            QCOMPARE(hook.ask(u"click shell.theme"_s), u"ok"_s);

            // WhatsApp: the sample session is linked.
            QCOMPARE(hook.ask(u"route /whatsapp-link/earthlink"_s), u"ok"_s);
            QTRY_VERIFY_WITH_TIMEOUT(anyShown(hook, u"unlink"_s), 20000);
            shoot(hook, u"demo-whatsapp"_s);
            QCOMPARE(hook.ask(u"key escape"_s), u"ok"_s);

            // The subscribers' locations on the map.
            QCOMPARE(hook.ask(u"route /locations-map"_s), u"ok"_s);
            QTRY_VERIFY_WITH_TIMEOUT(anyShown(hook, u"mapRow"_s), 20000);
            shoot(hook, u"demo-locations"_s);
            QVERIFY2(reached.isEmpty(), qPrintable(reached.join(u", "_s)));
            stopProgram(app, hook);
        }
        // The next start reads in Arabic.
        backend.world().userByUsername(kReviewUser)->lang = u"ar"_s;
        {
            // The demo comes back with the kept session, still inside the program.
            QProcess app;
            launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"earthlinkGate"_s, 20000);
            QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
            QCOMPARE(hook.ask(u"find elSignInScreen"_s), u"absent"_s);
            QVERIFY(putToursAway(hook));
            shootDevicesInBothThemes(hook, u"ar"_s);
            QVERIFY2(reached.isEmpty(), qPrintable(reached.join(u", "_s)));
            stopProgram(app, hook);
        }
        // His backend session ends (signed out on another device): the demo goes with it.
        backend.world().userByUsername(kReviewUser)->tokenLive = false;
        {
            QProcess app;
            launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"login"_s, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!hook.secrets.contains(u"el_token_v1"_s), 10000);
            QVERIFY2(reached.isEmpty(), qPrintable(reached.join(u", "_s)));

            // The same account again: the real sign-in, and the real panel answers it.
            signInAsReviewer(hook);
            // His choice of EarthLink may have been kept with his account.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    if (hook.ask(u"page"_s) == u"systemChoice"_s)
                        hook.ask(u"click systemCard_earthlink"_s);
                    return hook.ask(u"page"_s) == u"earthlinkGate"_s;
                },
                20000));
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find elUsername"_s), u"visible"_s, 20000);
            QCOMPARE(hook.ask(u"set elUsername elreseller"_s), u"ok"_s);
            QCOMPARE(hook.ask(u"set elPassword el123"_s), u"ok"_s);
            QCOMPARE(hook.ask(u"click elSignIn"_s), u"ok"_s);
            QTRY_COMPARE_WITH_TIMEOUT(elTokens, 1, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!reached.isEmpty(), 20000);
            stopProgram(app, hook);
        }
        QCOMPARE(sentinelSent, 0);
        qunsetenv("ORVEX_REVIEW_BACKEND_USERS");
        qunsetenv("ORVEX_REVIEW_EARTHLINK_USER");
        qunsetenv("ORVEX_REVIEW_EARTHLINK_PASSWORD");
    }
};

QTEST_GUILESS_MAIN(TestDemoApp)
#include "tst_demo_app.moc"
