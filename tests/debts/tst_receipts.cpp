#include "app/debts/receipts.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {
DebtItem monthly(const QString& activation, qint64 amount, const QString& monthKey = {})
{
    DebtItem item;
    item.type = u"monthly"_s;
    item.activationDate = activation;
    item.amountFull = amount;
    if (!monthKey.isEmpty())
        item.monthKey = monthKey;
    return item;
}
} // namespace

// The WhatsApp receipts of payments: templates, the lines of what is still owed, and the text the
// manager sees after a part payment.
class TestReceipts : public QObject
{
    Q_OBJECT

private slots:
    void fillsEveryPlaceholderEveryTime()
    {
        QCOMPARE(fillReceiptTemplate(u"{name}, {name}: {months_count} {total}{currency} {username}{details}"_s,
                     u"Ali"_s, u"ali9"_s, 2, QString(), u"0"_s, u"IQD"_s),
            u"Ali, Ali: 2 0IQD ali9"_s);
        QCOMPARE(fillReceiptTemplate(u" Thanks \n"_s, u"Ali"_s, u"ali"_s, 0, {}, {}, {}), u" Thanks \n"_s);
    }

    void listsWhatIsOwedWithTheMonthBeforeTheStoredDate()
    {
        // The own system stores a month's end; the receipt names the day it began.
        const QList<DebtItem> items{monthly(u"2024-01-10 09:00:00"_s, 15000), monthly(u"2024-02-10 09:00:00"_s, 15000)};
        QCOMPARE(receiptDetails(u"en"_s, items),
            u"• Subscription 2023/12/10: 15,000 IQD\n• Subscription 2024/01/10: 15,000 IQD"_s);
        // A panel's date is its own; a month without a date is named by its key; a special debt by
        // its note or the default note.
        DebtItem special;
        special.type = u"special"_s;
        special.note = u"  "_s;
        special.amountFull = 2500;
        QCOMPARE(receiptDetails(u"ar"_s,
                     {monthly(u"2024-01-31 23:00:00"_s, 1000), monthly(u"up-"_s, 1000, u"2024-03"_s), special}, true),
            u"• اشتراك 2024/01/31: 1,000 د.ع\n• اشتراك شهر 2024/03: 1,000 د.ع\n• دين خاص: 2,500 د.ع"_s);
        // March 31st a month back rolls over February's end, as the calendar does.
        QCOMPARE(receiptActivationDate(u"2023-03-31 10:20:30"_s, false)->toString(u"yyyy-MM-dd HH:mm:ss"_s),
            u"2023-03-03 10:20:00"_s);
    }

    void partialReceiptCarriesPaidDateAndDetails()
    {
        const QDateTime at(QDate(2024, 3, 5), QTime(21, 5));
        const QString receipt = buildPartialReceipt({monthly({}, 10000, u"2024-02"_s)}, u"ar"_s, u"علي"_s, 25000,
            u"  {name} {paid} {currency} {date}\n{details}  "_s, u"ali"_s, at);
        QCOMPARE(receipt, u"علي 25,000 د.ع 2024/03/05 9:05 م\n• اشتراك شهر 2024/02: 10,000 د.ع"_s);
        QCOMPARE(receiptDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 7)), u"en"_s), u"2024/03/05 12:07 AM"_s);
    }

    void textAfterAPartPayment_data()
    {
        QTest::addColumn<bool>("built");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("key");
        QTest::newRow("queued") << true << u"queued"_s << u"partial_receipt_sent"_s;
        QTest::newRow("duplicate as queued") << true << u"duplicate"_s << u"partial_receipt_sent"_s;
        QTest::newRow("pending") << true << u"pending"_s << u"partial_receipt_waiting"_s;
        QTest::newRow("not linked") << true << u"not_linked"_s << u"partial_receipt_not_linked"_s;
        QTest::newRow("failed") << true << u"failed"_s << u"partial_receipt_failed"_s;
        QTest::newRow("unknown") << true << u"later"_s << u"partial_payment_recorded"_s;
        QTest::newRow("no phone") << false << u"queued"_s << u"partial_receipt_no_phone"_s;
    }
    void textAfterAPartPayment()
    {
        QFETCH(bool, built);
        QFETCH(QString, status);
        QFETCH(QString, key);
        QCOMPARE(partialReceiptTextKey(built, status), key);
    }
};

QTEST_GUILESS_MAIN(TestReceipts)
#include "tst_receipts.moc"
