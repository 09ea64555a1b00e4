// The real program against the sample backend on 127.0.0.1, driven through the test hook: the
// sample manager, signed in to EarthLink, sells a new subscriber from his balance in the form,
// confirms the charge with his deposit password, answers "paid" when asked after the sale, and the
// month he sold is paid at the backend and owed by no one on the debts tab.

#include "sample_backend/earthlink_panel.h"
#include "sample_backend/sample_backend.h"
#include "tests/e2e/earthlink_run.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace orvex::test;
using namespace Qt::StringLiterals;

class TestEarthlinkSaleApp : public QObject
{
    Q_OBJECT

private slots:
    void aSaleFromTheBalanceIsPaidOnTheDebtsTab()
    {
        orvex::sample::SampleBackend backend(orvex::sample::SampleBackend::Options{});
        QVERIFY(startEarthlinkBackend(backend));
        int sales = 0;
        int paidMarks = 0;
        backend.setObserver([&](const orvex::sample::SampleRequest& r) {
            if (r.path() == u"earthlink/api/reseller/user/newuserdeposit")
                ++sales;
            if (r.path() == u"orvex-api/debts/mark_month_paid.php")
                ++paidMarks;
        });
        const QString hookName = e2eHookName(u"el-sale"_s);
        Hook hook(hookName);
        QTemporaryDir home;
        QProcess app;
        launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
        signInToEarthlink(hook);
        QVERIFY(putToursAway(hook));
        const auto balance
            = [&backend] { return orvex::sample::earthlinkSampleAccount(backend.world(), u"elreseller"_s)->balance; };
        const double balanceBefore = balance();

        // The form, as the add menu opens it: the customer by phone, a username and a plan.
        QCOMPARE(hook.ask(u"route /earthlink/new-subscriber"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find elNewSubscriberPage"_s), u"visible"_s, 20000);
        QCOMPARE(hook.ask(u"set customerPhone 07701112233"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"click lookUp"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find customersFound"_s), u"visible"_s, 20000);
        QCOMPARE(hook.ask(u"set username e2esale"_s), u"ok"_s);
        // The account's own domain follows a bare name when it has one.
        const QString suffix = hook.ask(u"text domainSuffix"_s);
        const QString username = u"e2esale"_s + (suffix == u"missing"_s ? QString() : suffix);
        QCOMPARE(hook.ask(u"click planField"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find planFilterList"_s), u"visible"_s, 20000);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        QCOMPARE(hook.ask(u"click planChip"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find planFilterList"_s), u"absent"_s, 20000);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        QCOMPARE(hook.ask(u"click submit"_s), u"ok"_s);

        // The charge from the balance, with the deposit password.
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find depositChargeSheet"_s), u"visible"_s, 20000);
        // The plan's cost, in either language's money.
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"text cost"_s).contains(QRegularExpression(u"\\d"_s)), 20000);
        shoot(hook, u"earthlink-sale-charge"_s);
        QCOMPARE(hook.ask(u"set depositPassword 4321"_s), u"ok"_s);
        QCOMPARE(hook.ask(u"click confirm"_s), u"ok"_s);

        // The month is found in the debts and he answers that he was paid.
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find paymentConfirmation"_s), u"visible"_s, 45000);
        QCOMPARE(sales, 1);
        shoot(hook, u"earthlink-sale-paid-question"_s);
        QCOMPARE(hook.ask(u"click paid"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find paymentConfirmation"_s), u"absent"_s, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(paidMarks, 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find elNewSubscriberPage"_s), u"absent"_s, 20000);
        QVERIFY(balance() < balanceBefore);

        // At the backend the month is among his paid ones and nothing of his is owed.
        const QString month = QDateTime::currentDateTime().toString(u"yyyy-MM"_s);
        bool paid = false;
        QStringList owedItems;
        for (const orvex::sample::Debtor& d : backend.world().debtors()) {
            if (d.username != username)
                continue;
            for (const orvex::sample::DebtItem& item : d.paid)
                paid = paid || (item.type == u"monthly" && item.monthKey == month);
            for (const orvex::sample::DebtItem& item : d.items)
                owedItems.append(
                    item.type + u' ' + item.monthKey + u' ' + item.id + u' ' + QString::number(item.amountFull));
        }
        QVERIFY(paid);
        QVERIFY2(owedItems.isEmpty(), qPrintable(owedItems.join(u", ")));

        // The debts tab holds EarthLink's debtors; searched for him, it shows no debt of his.
        QCOMPARE(hook.ask(u"click shell.tab.debts"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find debtsScreen"_s), u"visible"_s, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find debtsSearch"_s) == u"visible"_s, 20000);
        // A subscriber of the account who renewed lately owes his month there.
        const QString renewed = orvex::sample::earthlinkSampleAccount(backend.world(), u"elreseller"_s)
                                    ->subscribers.first()
                                    .userId.toLower();
        QTRY_VERIFY_WITH_TIMEOUT(hook.ask(u"find debt:"_s + renewed).startsWith(u"visible"_s), 20000);
        QCOMPARE(hook.ask(u"set debtsSearch "_s + username), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"find emptyTitle"_s), u"visible"_s, 20000);
        QVERIFY(!hook.ask(u"find debt:"_s + username).startsWith(u"visible"_s));
        shoot(hook, u"earthlink-sale-debts-tab"_s);
        stopProgram(app, hook);
    }
};

QTEST_GUILESS_MAIN(TestEarthlinkSaleApp)
#include "tst_earthlink_sale_app.moc"
