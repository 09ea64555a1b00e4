/*
 * Checks the text and colour helpers used for display: padded numbers, grouped thousands, byte
 * sizes, chart labels and the accent colour. Most tests are tables of an input and its exact text,
 * with rows placed at rounding ties, unit borders and the ends of the number types. Two tests
 * change state shared by the whole process, the default locale and the palette flags, and put it
 * back so that later tests are not affected.
 */
#include "app/kit/formatting.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace orvex;

namespace {

// Puts the palette flags back after a test that sets them.
struct PaletteGuard
{
    // The initialisers copy the flags when the guard is created, so it has to exist before a test
    // changes them.
    bool light = AppPalette::light;
    bool offline = AppPalette::offline;
    // A failing QCOMPARE returns from the test at once; the destructor still runs then, which
    // plain assignments at the end of the test would not.
    ~PaletteGuard()
    {
        AppPalette::light = light;
        AppPalette::offline = offline;
    }
};

// Has just the bucket member, to show that the chartTimeLabel overload taking an object asks for
// nothing more.
struct Series
{
    QString bucket;
};

} // namespace

class TestFormatting : public QObject
{
    Q_OBJECT

private slots:
    void twoDigits_data();
    void twoDigits();
    void formatThousandsReal_data();
    void formatThousandsReal();
    void formatThousandsWhole();
    void formatThousandsIgnoresLocale();
    void formatBytes_data();
    void formatBytes();
    void chartTimeLabel_data();
    void chartTimeLabel();
    void accentColor_data();
    void accentColor();
};

void TestFormatting::twoDigits_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << qint64(0) << QStringLiteral("00");
    QTest::newRow("7") << qint64(7) << QStringLiteral("07");
    QTest::newRow("10") << qint64(10) << QStringLiteral("10");
    QTest::newRow("123") << qint64(123) << QStringLiteral("123");
    // Padding is to two characters, not two digits: "-5" already fills them and gets no zero.
    QTest::newRow("-5") << qint64(-5) << QStringLiteral("-5");
}

void TestFormatting::twoDigits()
{
    QFETCH(qint64, n);
    QFETCH(QString, expected);
    // The orvex:: prefix is required, because the test method of the same name hides the function
    // inside this class.
    QCOMPARE(orvex::twoDigits(n), expected);
}

void TestFormatting::formatThousandsReal_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << 0.0 << QStringLiteral("0");
    QTest::newRow("999") << 999.0 << QStringLiteral("999");
    QTest::newRow("1000") << 1000.0 << QStringLiteral("1,000");
    QTest::newRow("1234567") << 1234567.0 << QStringLiteral("1,234,567");
    QTest::newRow("-1234") << -1234.0 << QStringLiteral("-1,234");
    QTest::newRow("half rounds up") << 1234.5 << QStringLiteral("1,235");
    // Ties go away from zero. Rounding to the even neighbour would give 2 here and -2 in the next
    // row.
    QTest::newRow("2.5 away from zero") << 2.5 << QStringLiteral("3");
    QTest::newRow("-2.5 away from zero") << -2.5 << QStringLiteral("-3");
    QTest::newRow("0.4") << 0.4 << QStringLiteral("0");
    QTest::newRow("0.6") << 0.6 << QStringLiteral("1");
    // The sign survives even when the rounded value is zero.
    QTest::newRow("-0.3 keeps its sign") << -0.3 << QStringLiteral("-0");
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("-0");
    // Rounding must come before grouping: 999999.5 becomes 1000000, which needs one comma more
    // than the digits it started with.
    QTest::newRow("999999.5 carries a group") << 999999.5 << QStringLiteral("1,000,000");
    // 1e20 is above the largest 64-bit integer, about 1.8e19, so the value cannot be formatted by
    // way of an integer cast.
    QTest::newRow("beyond 64 bits") << 1e20 << QStringLiteral("100,000,000,000,000,000,000");
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("NaN");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QStringLiteral("∞");
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << QStringLiteral("-∞");
}

void TestFormatting::formatThousandsReal()
{
    QFETCH(double, x);
    QFETCH(QString, expected);
    QCOMPARE(formatThousands(x), expected);
}

void TestFormatting::formatThousandsWhole()
{
    QCOMPARE(formatThousands(0), QStringLiteral("0"));
    QCOMPARE(formatThousands(25000), QStringLiteral("25,000"));
    QCOMPARE(formatThousands(-1234), QStringLiteral("-1,234"));
    // The smallest qint64 has no positive counterpart, so negating it first to format the digits
    // would overflow.
    QCOMPARE(formatThousands(std::numeric_limits<qint64>::min()), QStringLiteral("-9,223,372,036,854,775,808"));
    // This is beyond the qint64 range and must stay unsigned all the way, or it would come out
    // negative.
    QCOMPARE(formatThousands(std::numeric_limits<quint64>::max()), QStringLiteral("18,446,744,073,709,551,615"));
}

void TestFormatting::formatThousandsIgnoresLocale()
{
    // A default-constructed QLocale is a copy of the current default, so it must be taken before
    // setDefault.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Iraq));
    const QString real = formatThousands(1234567.4);
    const QString whole = formatThousands(1234567);
    const QString bytes = orvex::formatBytes(1536000);
    // The default is restored before the comparisons, since a failing one leaves the function and
    // would pass the Arabic locale on to the tests after it.
    QLocale::setDefault(saved);
    QCOMPARE(real, QStringLiteral("1,234,567"));
    QCOMPARE(whole, QStringLiteral("1,234,567"));
    QCOMPARE(bytes, QStringLiteral("1.5 MB"));
}

void TestFormatting::formatBytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");
    // Negative sizes are shown as zero.
    QTest::newRow("negative") << qint64(-7) << QStringLiteral("0 B");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("0 B");
    QTest::newRow("1") << qint64(1) << QStringLiteral("1 B");
    QTest::newRow("999") << qint64(999) << QStringLiteral("999 B");
    // Units step by 1000, not 1024.
    QTest::newRow("1000") << qint64(1000) << QStringLiteral("1.0 KB");
    // 1250 bytes are exactly 1.25 KB, and the tie goes up to 1.3.
    QTest::newRow("exact tie rounds up") << qint64(1250) << QStringLiteral("1.3 KB");
    QTest::newRow("tie below 1 KB digit") << qint64(1050) << QStringLiteral("1.1 KB");
    QTest::newRow("1536000") << qint64(1536000) << QStringLiteral("1.5 MB");
    QTest::newRow("99949") << qint64(99949) << QStringLiteral("99.9 KB");
    // Values below 100 in their unit get one decimal, and the choice looks at the unrounded value:
    // 99.96 is below 100, so it keeps the decimal and rounds to 100.0.
    QTest::newRow("decimals chosen before rounding") << qint64(99960) << QStringLiteral("100.0 KB");
    QTest::newRow("100 KB has no decimal") << qint64(100000) << QStringLiteral("100 KB");
    QTest::newRow("123456") << qint64(123456) << QStringLiteral("123 KB");
    QTest::newRow("half of a whole unit") << qint64(100500) << QStringLiteral("101 KB");
    // The unit is not chosen again after rounding: 999.999 KB rounds to 1000 and stays in KB.
    QTest::newRow("999999") << qint64(999999) << QStringLiteral("1000 KB");
    QTest::newRow("1 GB") << qint64(1000000000) << QStringLiteral("1.0 GB");
    QTest::newRow("10^15") << qint64(1000000000000000) << QStringLiteral("1.0 PB");
    // PB is the last unit, so larger sizes just grow in number: 1.5 x 10^18 divided by 10^15 is
    // 1500.
    QTest::newRow("1.5 x 10^18 stays in PB") << qint64(1500000000000000000) << QStringLiteral("1500 PB");
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << QStringLiteral("9223 PB");
}

void TestFormatting::formatBytes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(orvex::formatBytes(bytes), expected);
}

void TestFormatting::chartTimeLabel_data()
{
    QTest::addColumn<QString>("bucket");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("expected");
    const QDateTime t(QDate(2025, 3, 14), QTime(7, 40));
    // The minutes are dropped, not rounded: 07:40 belongs to the bucket that starts at 07:00.
    QTest::newRow("hour") << QStringLiteral("hour") << t << QStringLiteral("07:00");
    QTest::newRow("hour, late") << QStringLiteral("hour") << QDateTime(QDate(2025, 3, 14), QTime(23, 5))
                                << QStringLiteral("23:00");
    // Month and day labels are not padded with zeros, unlike the hour.
    QTest::newRow("month") << QStringLiteral("month") << t << QStringLiteral("3/2025");
    QTest::newRow("day") << QStringLiteral("day") << t << QStringLiteral("14/3");
    // The bucket name is matched by exact case, and a name that does not match gets the day label.
    QTest::newRow("other case falls to day") << QStringLiteral("Hour") << t << QStringLiteral("14/3");
    QTest::newRow("unknown bucket") << QString() << QDateTime(QDate(2025, 11, 2), QTime(0, 0))
                                    << QStringLiteral("2/11");
}

void TestFormatting::chartTimeLabel()
{
    QFETCH(QString, bucket);
    QFETCH(QDateTime, time);
    QFETCH(QString, expected);
    QCOMPARE(orvex::chartTimeLabel(bucket, time), expected);
    // The overload taking an object must agree with the one taking the bucket text.
    QCOMPARE(orvex::chartTimeLabel(Series{bucket}, time), expected);
}

void TestFormatting::accentColor_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("expected");
    // The offline flag switches to reds, and the light flag picks the shade within either pair, so
    // all four combinations are distinct.
    QTest::newRow("offline, light") << true << true << QStringLiteral("#dc2626");
    QTest::newRow("offline, dark") << true << false << QStringLiteral("#ff6b6b");
    QTest::newRow("online, light") << false << true << QStringLiteral("#8b5cf6");
    QTest::newRow("online, dark") << false << false << QStringLiteral("#3d9eff");
}

void TestFormatting::accentColor()
{
    QFETCH(bool, offline);
    QFETCH(bool, light);
    QFETCH(QString, expected);
    // Created before the two assignments below, so that it holds the earlier values.
    PaletteGuard guard;
    AppPalette::offline = offline;
    AppPalette::light = light;
    const QColor accent = orvex::accentColor();
    QCOMPARE(accent.name(), expected);
    // QColor::name() leaves out the alpha channel by default, so full opacity needs its own check.
    QCOMPARE(accent.alpha(), 255);
}

QTEST_GUILESS_MAIN(TestFormatting)
#include "test_formatting.moc"
