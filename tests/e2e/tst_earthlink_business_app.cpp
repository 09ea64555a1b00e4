// The real program against the sample backend on 127.0.0.1, driven through the test hook: the
// sample manager signs in to EarthLink with his reseller account, opens his affiliates, sends
// 25,000 IQD to the first affiliate he may send to with his deposit password, and finds the
// affiliate's balance raised by as much (and his own lowered), the transfer among his recent ones,
// and, first in his balance statement, the money sent to that affiliate.

#include "sample_backend/earthlink_panel.h"
#include "sample_backend/sample_backend.h"
#include "tests/e2e/earthlink_run.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace orvex::test;
using namespace Qt::StringLiterals;

class TestEarthlinkBusinessApp : public QObject
{
    Q_OBJECT

private slots:
    void sendBalanceToAnAffiliate()
    {
        orvex::sample::SampleBackend backend(orvex::sample::SampleBackend::Options{});
        QVERIFY(startEarthlinkBackend(backend));
        int transfers = 0;
        backend.setObserver([&](const orvex::sample::SampleRequest& r) {
            if (r.path() == u"earthlink/api/reseller/affiliate/deposit/transferBalance")
                ++transfers;
        });
        const QString hookName = e2eHookName(u"elbiz"_s);
        Hook hook(hookName);
        QTemporaryDir home;
        QProcess app;
        launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
        signInToEarthlink(hook);

        orvex::sample::ElSampleAccount* account
            = orvex::sample::earthlinkSampleAccount(backend.world(), u"elreseller"_s);
        QVERIFY(account);
        const double before = account->balance;
        QCOMPARE(hook.ask(u"route /earthlink/affiliates"_s), u"ok"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find sendButton"_s).startsWith(u"visible"_s), 20000);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        shoot(hook, u"earthlink-affiliates"_s);
        QCOMPARE(hook.ask(u"click sendButton"_s), u"ok"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find amountField"_s).startsWith(u"visible"_s), 20000);
        QCOMPARE(hook.ask(u"set amountField 25,000"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"click continueButton"_s), u"ok"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find depositPassword"_s).startsWith(u"visible"_s), 20000);
        QCOMPARE(hook.ask(u"set depositPassword 4321"_s), u"ok"_s);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        shoot(hook, u"earthlink-send-balance"_s);
        QCOMPARE(hook.ask(u"click confirm"_s), u"ok"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"toast"_s).startsWith(u"تم تحويل "_s), 20000);
        QCOMPARE(transfers, 1);

        // The world the panel keeps: the transfer, the two balances.
        QCOMPARE(account->transfers.size(), 1);
        const orvex::sample::ElSampleTransfer sent = account->transfers.first();
        QCOMPARE(sent.amount, 25'000);
        QCOMPARE(account->balance, before - 25'000);
        double targetBalance = -1;
        for (const orvex::sample::ElSampleAffiliate& a : account->affiliates)
            if (a.index == sent.targetIndex)
                targetBalance = a.balance;
        QCOMPARE(targetBalance, sent.targetIndex == 21 ? 1'275'000.0 : 505'500.0);
        // The page loads again and lists the transfer first among the recent ones.
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find transferLine"_s).startsWith(u"visible"_s), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"text transferText"_s).contains(sent.targetName), 20000);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        shoot(hook, u"earthlink-affiliates-after-transfer"_s);

        // The statement opens without its gate (the charge kept the password for the run) and lists
        // the transfer first: money out, to that affiliate.
        QCOMPARE(hook.ask(u"route /earthlink/balance-statement"_s), u"ok"_s);
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find movement"_s).startsWith(u"visible"_s), 20000);
        QCOMPARE(hook.ask(u"find elDepositGate"_s), u"absent"_s);
        QCOMPARE(hook.ask(u"text note"_s), u"To affiliate "_s + sent.targetName);
        QVERIFY(hook.ask(u"text amount"_s).contains(u"\u221225,000"_s));
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        shoot(hook, u"earthlink-statement-after-transfer"_s);
        stopProgram(app, hook);
    }
};

QTEST_GUILESS_MAIN(TestEarthlinkBusinessApp)
#include "tst_earthlink_business_app.moc"
