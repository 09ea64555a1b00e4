/*
 * Checks how expiry dates, countdowns, durations, traffic and names become the texts shown to the
 * user. Most tests are tables of inputs and exact expected strings, often in both English and
 * Arabic, run once per row by Qt Test. Functions that depend on the time receive it as an
 * argument, so results do not vary with the day. The expiry parser and the label formatter
 * remember earlier results for the whole process; the tests of those memories therefore work from
 * the current entry count and do not assume an empty start.
 */
#include "app/subscribers/subscriber_format.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {
// Leaving out the time gives midnight, which is also what a date-only expiry is expected to mean.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}
} // namespace

// Expiry texts, countdowns, durations and traffic as the subscriber screens show them.
class TestSubscriberFormat : public QObject
{
    Q_OBJECT

private slots:
    // An invalid QDateTime in the second column stands for "not readable as a date".
    void readsEveryExpiryFormOfTheRecords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("date and time") << u"2025-03-05 14:07:09"_s << at(2025, 3, 5, 14, 7, 9);
        QTest::newRow("date only") << u"2024-05-01"_s << at(2024, 5, 1);
        // Slash dates put the month first, so 5/1/2024 is 1 May, with or without leading zeros.
        QTest::newRow("M/d/yyyy") << u"5/1/2024 13:05:00"_s << at(2024, 5, 1, 13, 5);
        QTest::newRow("MM/dd/yyyy") << u"05/01/2024 13:05:00"_s << at(2024, 5, 1, 13, 5);
        // February 2025 has 28 days, so the 30th runs two days over and becomes 2 March instead of
        // being rejected.
        QTest::newRow("carried over") << u"2025-02-30 10:00:00"_s << at(2025, 3, 2, 10);
        QTest::newRow("T joined") << u"2024-05-01T13:05:00"_s << QDateTime();
        QTest::newRow("empty") << QString() << QDateTime();
        QTest::newRow("dash") << u"-"_s << QDateTime();
        QTest::newRow("always on") << u"up-"_s << QDateTime();
        // The whole text has to match; one extra character makes it unreadable.
        QTest::newRow("trailing text") << u"2024-05-01 13:05:00x"_s << QDateTime();
    }
    void readsEveryExpiryFormOfTheRecords()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto got = parseExpirationDate(text);
        // An empty result is turned into an invalid QDateTime, so readable and unreadable rows
        // share one comparison.
        QCOMPARE(got.value_or(QDateTime()), expected);
        const ParsedExpiry parsed = parsedExpiryOf(text);
        QCOMPARE(parsed.date.value_or(QDateTime()), expected);
        // The date text is empty exactly when there is no date, so a caller can test either one.
        QCOMPARE(parsed.dateText.isEmpty(), !expected.isValid());
    }

    void parsedExpiryTextsUseTheTwelveHourClock()
    {
        // 14:07 becomes 02:07 PM: the hour is padded to two digits and the seconds are dropped.
        const ParsedExpiry p = parsedExpiryOf(u"2025-03-05 14:07:00"_s);
        QCOMPARE(p.dateText, u"2025-03-05"_s);
        QCOMPARE(p.timeText, u"02:07 PM"_s);
    }

    void parsedExpiryMemoryEmptiesPastItsLimit()
    {
        // The loop runs on the memory's size and not on a fixed count, because earlier tests may
        // have left entries. Unreadable texts take an entry too, and each one here is different.
        for (int i = 0; parsedExpiryCacheSize() <= 4000; ++i)
            parsedExpiryOf(u"fill-"_s + QString::number(i));
        // The size is checked before each insertion, so the loop ends on the first value above
        // 4000. The next new text empties the memory and is then stored as its only entry.
        QCOMPARE(parsedExpiryCacheSize(), 4001);
        parsedExpiryOf(u"one more"_s);
        QCOMPARE(parsedExpiryCacheSize(), 1);
    }

    void labelsAnExpiry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::newRow("en pm") << u"2025-03-05 14:07:00"_s << u"en"_s << u"2025-03-05 02:07 PM"_s;
        QTest::newRow("ar pm") << u"2025-03-05 14:07:00"_s << u"ar"_s << u"2025-03-05 02:07 م"_s;
        // The language code is trimmed, compared without case and cut down to its main part, so "
        // AR-iq" counts as Arabic.
        QTest::newRow("ar region") << u"2025-03-05 09:07:00"_s << u" AR-iq"_s << u"2025-03-05 09:07 ص"_s;
        // Month names are accepted in any case. A quarter past midnight is written as 12:15 AM.
        QTest::newRow("named month") << u"mar/05/2025 00:15:09"_s << u"en"_s << u"2025-03-05 12:15 AM"_s;
        QTest::newRow("midnight date") << u"2025-03-05"_s << u"en"_s << u"2025-03-05 12:00 AM"_s;
        QTest::newRow("carried") << u"Feb/30/2025 10:00"_s << u"en"_s << u"2025-03-02 10:00 AM"_s;
        // A text that cannot be read is returned as it was, apart from blanks at the ends.
        QTest::newRow("unknown month") << u"Foo/05/2025 10:00"_s << u"en"_s << u"Foo/05/2025 10:00"_s;
        QTest::newRow("word trimmed") << u"  soon  "_s << u"en"_s << u"soon"_s;
        // The words for no expiry give an empty label, unlike other unreadable texts, which are
        // echoed.
        QTest::newRow("always on") << u"up-"_s << u"en"_s << QString();
        QTest::newRow("unlimited") << u"Unlimited"_s << u"en"_s << QString();
        QTest::newRow("dash") << u"-"_s << u"ar"_s << QString();
    }
    void labelsAnExpiry()
    {
        QFETCH(QString, text);
        QFETCH(QString, language);
        QFETCH(QString, label);
        QCOMPARE(formatExpiryLabel(text, language), label);
        QCOMPARE(formatExpiryLabel(text, language), label); // from the memory
    }

    void labelMemoryIsPerLanguageAndBounded()
    {
        formatExpiryLabel(u"2025-01-01 13:00:00"_s, u"en"_s);
        // Taken after the first call, so the entry already exists and the padded text below must
        // not add another.
        const int before = expiryLabelCacheSize();
        formatExpiryLabel(u"  2025-01-01 13:00:00 "_s, u"en"_s);
        QCOMPARE(expiryLabelCacheSize(), before); // blanks share the entry
        QCOMPARE(formatExpiryLabel(u"2025-01-01 13:00:00"_s, u"ar"_s), u"2025-01-01 01:00 م"_s);
        // 600 different texts are more than the memory may hold, so this fails if old entries are
        // never dropped.
        for (int i = 0; i < 600; ++i)
            formatExpiryLabel(u"w"_s + QString::number(i), u"en"_s);
        QVERIFY(expiryLabelCacheSize() <= 513);
    }

    void writesDurationsWithArabicDualAndPlural_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        // At most two parts are written, and minutes are left out as soon as there are days.
        QTest::newRow("en two parts") << 2 << 3 << 10 << u"en"_s << u"2 days and 3 hours"_s;
        QTest::newRow("en singulars") << 0 << 1 << 1 << u"en"_s << u"1 hour and 1 minute"_s;
        QTest::newRow("en nothing") << 0 << 0 << 0 << u"en"_s << u"less than a minute"_s;
        // The half hour is not shown beside a day, even though the hours are zero.
        QTest::newRow("en no minutes beside days") << 1 << 0 << 30 << u"en"_s << u"1 day"_s;
        QTest::newRow("ar plural") << 3 << 4 << 0 << u"ar"_s << u"3 أيام و 4 ساعات"_s;
        // Two has its own Arabic word form, but the digit is still written before it.
        QTest::newRow("ar dual") << 0 << 2 << 2 << u"ar"_s << u"2 ساعتان و 2 دقيقتان"_s;
        // The plural form covers 3 to 10, as the rows for three and ten show; from eleven on the
        // singular returns.
        QTest::newRow("ar eleven") << 11 << 1 << 0 << u"ar"_s << u"11 يوم و 1 ساعة"_s;
        QTest::newRow("ar ten") << 10 << 0 << 0 << u"ar"_s << u"10 أيام"_s;
        QTest::newRow("ar one") << 1 << 0 << 0 << u"ar"_s << u"1 يوم"_s;
        QTest::newRow("ar minutes plural") << 0 << 0 << 5 << u"ar"_s << u"5 دقائق"_s;
        QTest::newRow("ar nothing") << 0 << 0 << 0 << u"ar"_s << u"أقل من دقيقة"_s;
    }
    void writesDurationsWithArabicDualAndPlural()
    {
        QFETCH(int, days);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(QString, language);
        QFETCH(QString, text);
        // The language comes before the minutes in this call, unlike the order of the table's
        // columns.
        QCOMPARE(formatDaysHoursMinutes(days, hours, language, minutes), text);
    }

    void countsDownToAnExpiry_data()
    {
        // Offsets are seconds from the fixed clock; a negative one lies in the past.
        QTest::addColumn<qint64>("offsetSeconds");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("text");
        // 5 hours, 12 minutes and 30 seconds ago: the odd seconds are cut off, not rounded up.
        QTest::newRow("en past") << -qint64(5 * 3600 + 12 * 60 + 30) << u"en"_s << u"Expired"_s
                                 << u"5 hours and 12 minutes ago"_s;
        // In Arabic the prefix already carries the sense of "ago", so the text has no ending of
        // its own. The 40 seconds beyond the day are dropped.
        QTest::newRow("ar past day") << -qint64(86400 + 40) << u"ar"_s << u"منتهي قبل"_s << u"1 يوم"_s;
        QTest::newRow("en remaining") << qint64(2 * 86400 + 3 * 3600 + 59) << u"en"_s << u"Remaining"_s
                                      << u"2 days and 3 hours"_s;
        // An expiry at this very second still counts as remaining; it is expired only once the
        // offset is below zero.
        QTest::newRow("exactly now") << qint64(0) << u"en"_s << u"Remaining"_s << u"less than a minute"_s;
        QTest::newRow("seconds ago") << qint64(-30) << u"en"_s << u"Expired"_s << u"less than a minute ago"_s;
    }
    void countsDownToAnExpiry()
    {
        QFETCH(qint64, offsetSeconds);
        QFETCH(QString, language);
        QFETCH(QString, prefix);
        QFETCH(QString, text);
        const QDateTime now = at(2026, 6, 10, 12);
        const ExpiryCountdown c = expiryCountdownFor(language, now.addSecs(offsetSeconds), now);
        QCOMPARE(c.prefix, prefix);
        QCOMPARE(c.text, text);
    }

    void cutsCountdownsIntoSpans()
    {
        // The flag marks the runs of digits. Blanks stay with the words, so joining the spans
        // gives the original text back.
        const QList<CountdownSpan> spans = countdownSpans(u"2 days and 3 hours"_s);
        QCOMPARE(spans,
            (QList<CountdownSpan>{{u"2"_s, true}, {u" days and "_s, false}, {u"3"_s, true}, {u" hours"_s, false}}));
        QCOMPARE(countdownSpans(u"less than a minute"_s), (QList<CountdownSpan>{{u"less than a minute"_s, false}}));
        QVERIFY(countdownSpans(QString()).isEmpty());
    }

    void writesTrafficAndRates_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << u"0 B"_s;
        QTest::newRow("negative") << -5.0 << u"0 B"_s;
        // Below 100 there are two decimals and from 100 on none, which is why 99.5 and 100 are
        // written so differently.
        QTest::newRow("50") << 50.0 << u"50.00 B"_s;
        QTest::newRow("100") << 100.0 << u"100 B"_s;
        QTest::newRow("99.5") << 99.5 << u"99.50 B"_s;
        QTest::newRow("512") << 512.0 << u"512 B"_s;
        QTest::newRow("1536") << 1536.0 << u"1.50 KB"_s;
        // Terabytes are the largest unit, so 5 x 1024^5 bytes stays at 5 x 1024 = 5120 TB.
        QTest::newRow("5 x 1024^5") << 5.0 * 1024 * 1024 * 1024 * 1024 * 1024 << u"5120 TB"_s;
    }
    void writesTrafficAndRates()
    {
        QFETCH(double, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatTrafficBytes(bytes), text);
    }

    void writesBitRates()
    {
        QCOMPARE(formatBitRate(0), u"0 bps"_s);
        QCOMPARE(formatBitRate(-4), u"0 bps"_s);
        QCOMPARE(formatBitRate(999), u"999 bps"_s);
        // Bit rates step by 1000 and not by 1024 as byte counts do: 1500 / 1000 = 1.50. Gigabits
        // are the last step, so a million million bits gives 1000 Gbps.
        QCOMPARE(formatBitRate(1500), u"1.50 Kbps"_s);
        QCOMPARE(formatBitRate(150000), u"150 Kbps"_s);
        QCOMPARE(formatBitRate(1'000'000'000'000), u"1000 Gbps"_s);
    }

    void makesInitialsAndPlanColours()
    {
        // A single word gives its first two letters; with more words the first two give one letter
        // each, and a third is ignored. A blank name becomes a question mark.
        QCOMPARE(subscriberInitials(u"ali"_s), u"AL"_s);
        QCOMPARE(subscriberInitials(u"Ali Hassan Kareem"_s), u"AH"_s);
        QCOMPARE(subscriberInitials(u"   "_s), u"?"_s);
        QCOMPARE(subscriberInitials(u"a"_s), u"A"_s);
        QCOMPARE(subscriberInitials(u"علي حسن"_s), u"عح"_s);
        QVERIFY(profileTier(u"  Standard "_s) == ProfileTier::teal);
        // 422 is the sum of the lower-case letter codes, 103 + 111 + 108 + 100. The capital G
        // would make it 390, with remainder 0 and possibly another colour.
        QVERIFY(profileTier(u"Gold"_s) == ProfileTier::amber); // 422 mod 6 = 2
        QVERIFY(profileTier(QString()) == ProfileTier::grey);
        QVERIFY(profileTier(u"EXPIRED"_s) == ProfileTier::red);
    }

    void editRulesReadEveryExpiryForm()
    {
        const QDateTime now = at(2026, 6, 10, 12);
        QVERIFY(isExpiryPast(u"6/9/2026 08:00:00"_s, now)); // was read as no expiry
        QVERIFY(isExpiryPast(u"2026-06-01"_s, now));
        QVERIFY(!isExpiryPast(u"up-"_s, now));
        // Midnight of the next day is still twelve hours ahead of the clock, so it is not past.
        QVERIFY(!isExpiryPast(u"2026-06-11 00:00:00"_s, now));
        // The window runs from the first day of the current month to the end of the next, here 1
        // June to 31 July. Days already gone in this month are still inside it.
        QVERIFY(isInExpiryWindow(at(2026, 6, 1), now));
        QVERIFY(isInExpiryWindow(at(2026, 7, 31, 23, 59), now));
        QVERIFY(!isInExpiryWindow(at(2026, 8, 1), now));
        QVERIFY(!isInExpiryWindow(at(2026, 5, 31), now));
        // The next month is found across the turn of the year: from December 2026 it is January
        // 2027.
        QVERIFY(isInExpiryWindow(at(2027, 1, 5), at(2026, 12, 20)));
    }
};

// Only text and dates are handled here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSubscriberFormat)
#include "tst_subscriber_format.moc"
