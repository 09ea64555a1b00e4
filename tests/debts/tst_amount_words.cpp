/*
 * Checks how amountInWords spells a whole number of dinars for a given language code. A table
 * pairs amounts with their English and Arabic wording, and the test that reads it runs once per
 * row and compares both languages. The two ends of qint64 have a test of their own, where English
 * is compared in full and Arabic only at the start and end of the least value. The cases share no
 * state, so they may run in any order.
 */
#include "app/debts/amount_words.h"

#include <QTest>

#include <limits>

using namespace orvex;
using namespace Qt::StringLiterals;

// Amounts spelled in Arabic and English dinars, as the payment dialog shows them under the digits.
class TestAmountWords : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds this table by its _data suffix, so the two functions must be renamed together.
    // The last two digits pick the Arabic noun: 7 takes the plural, 21 and 250 the accusative
    // singular, 200 and 2500 the plain singular.
    void spellsInBothLanguages_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        QTest::newRow("zero") << qint64(0) << u"zero dinars"_s << u"صفر دينار"_s;
        QTest::newRow("one") << qint64(1) << u"one dinar"_s << u"دينار واحد"_s;
        QTest::newRow("two, dual") << qint64(2) << u"two dinars"_s << u"ديناران"_s;
        QTest::newRow("plural of 3-10") << qint64(7) << u"seven dinars"_s << u"سبعة دنانير"_s;
        QTest::newRow("accusative 11") << qint64(11) << u"eleven dinars"_s << u"أحد عشر ديناراً"_s;
        QTest::newRow("units before tens") << qint64(21) << u"twenty-one dinars"_s << u"واحد وعشرون ديناراً"_s;
        // The dual drops its final nun right before the noun; in the next row the fifty stands
        // between them, so the nun stays.
        QTest::newRow("two hundred before noun") << qint64(200) << u"two hundred dinars"_s << u"مئتا دينار"_s;
        QTest::newRow("two hundred fifty") << qint64(250) << u"two hundred fifty dinars"_s << u"مئتان وخمسون ديناراً"_s;
        QTest::newRow("thousand and one") << qint64(1001) << u"one thousand one dinars"_s << u"ألف وواحد دينار"_s;
        QTest::newRow("dual thousand, last") << qint64(2000) << u"two thousand dinars"_s << u"ألفا دينار"_s;
        QTest::newRow("dual thousand, not last")
            << qint64(2500) << u"two thousand five hundred dinars"_s << u"ألفان وخمسمئة دينار"_s;
        QTest::newRow("thousands plural") << qint64(3000) << u"three thousand dinars"_s << u"ثلاثة آلاف دينار"_s;
        // The word for thousand is counted by the same rule as the dinar: 11 gives it the
        // accusative. With nothing after the thousands, as in 25000, it loses that ending.
        QTest::newRow("thousands accusative")
            << qint64(11500) << u"eleven thousand five hundred dinars"_s << u"أحد عشر ألفاً وخمسمئة دينار"_s;
        QTest::newRow("25 thousand, last")
            << qint64(25000) << u"twenty-five thousand dinars"_s << u"خمسة وعشرون ألف دينار"_s;
        // The last two digits of the group decide, so 103 takes the plural of thousand just as 3
        // does.
        QTest::newRow("103 thousand") << qint64(103000) << u"one hundred three thousand dinars"_s
                                      << u"مئة وثلاثة آلاف دينار"_s;
        QTest::newRow("200 thousand") << qint64(200000) << u"two hundred thousand dinars"_s << u"مئتا ألف دينار"_s;
        QTest::newRow("dual million") << qint64(2000000) << u"two million dinars"_s << u"مليونا دينار"_s;
        // Read in groups of three digits, 12 | 500 | 000: the empty last group adds no words.
        QTest::newRow("millions accusative") << qint64(12500000) << u"twelve million five hundred thousand dinars"_s
                                             << u"اثنا عشر مليوناً وخمسمئة ألف دينار"_s;
        QTest::newRow("field's largest") << qint64(999'999'999'999)
                                         << u"nine hundred ninety-nine billion nine hundred ninety-nine million "
                                            u"nine hundred ninety-nine thousand nine hundred ninety-nine dinars"_s
                                         << u"تسعمئة وتسعة وتسعون ملياراً وتسعمئة وتسعة وتسعون مليوناً "
                                            u"وتسعمئة وتسعة وتسعون ألفاً وتسعمئة وتسعة وتسعون ديناراً"_s;
        QTest::newRow("negative") << qint64(-3000) << u"minus three thousand dinars"_s << u"سالب ثلاثة آلاف دينار"_s;
    }
    void spellsInBothLanguages()
    {
        QFETCH(qint64, amount);
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        QCOMPARE(amountInWords(amount, u"en"_s), english);
        // The spaces and capitals are deliberate: the code must still select Arabic.
        QCOMPARE(amountInWords(amount, u" AR "_s), arabic);
    }

    void spellsTheLimitsOfQint64()
    {
        // The least value's magnitude does not fit a qint64: it must not come out positive or garbled.
        const qint64 least = std::numeric_limits<qint64>::min();
        const qint64 most = std::numeric_limits<qint64>::max();
        QCOMPARE(amountInWords(most, u"en"_s),
            u"nine quintillion two hundred twenty-three quadrillion three hundred seventy-two trillion thirty-six "
            u"billion eight hundred fifty-four million seven hundred seventy-five thousand eight hundred seven dinars"_s);
        // One more than the largest value in magnitude, so the last group is 808 instead of 807.
        QCOMPARE(amountInWords(least, u"en"_s),
            u"minus nine quintillion two hundred twenty-three quadrillion three hundred seventy-two trillion "
            u"thirty-six billion eight hundred fifty-four million seven hundred seventy-five thousand eight hundred "
            u"eight dinars"_s);
        // Only the ends are compared: the sign with the top group, then 808, whose last two
        // digits, 08, ask for the plural noun.
        const QString arabicLeast = amountInWords(least, u"ar"_s);
        QVERIFY(arabicLeast.startsWith(u"سالب تسعة كوينتليونات"_s));
        QVERIFY(arabicLeast.endsWith(u"وثمانمئة وثمانية دنانير"_s));
    }
};

QTEST_GUILESS_MAIN(TestAmountWords)
#include "tst_amount_words.moc"
