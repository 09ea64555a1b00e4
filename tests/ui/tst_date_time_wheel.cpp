/*
 * Checks the model behind the date and time wheels, and the small filter helpers, by value alone
 * and with no window. A test builds a model through start(), whose two flags pick date, month-only
 * or time mode, then moves wheels by index and compares the selected parts, the header text and
 * result(). The _data() slots fill a table, and QTest runs the slot of the matching name once per
 * row. Wheel, month and year indexes are positions in the lists on offer, not calendar numbers, so
 * their meaning shifts with the selected year.
 */
#include "app/kit/date_time_wheel_model.h"

#include <QTest>

using namespace orvex;

// Lets QTest carry the struct in a data column. The macro specialises a Qt template, so it has to
// stand outside any namespace and name the type in full.
Q_DECLARE_METATYPE(orvex::MonthFilterStart)

namespace {
const QString kAm = QStringLiteral("AM");
const QString kPm = QStringLiteral("PM");

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}
} // namespace

class TestDateTimeWheel : public QObject
{
    Q_OBJECT

private slots:
    void dateRanges_data();
    void dateRanges();
    void monthChangeClampsDay_data();
    void monthChangeClampsDay();
    void yearChangeFallsBackToFirstMonth();
    void wheelsAndKeys();
    void timeMode_data();
    void timeMode();
    void monthOnlyReturnsFirstDay();
    void wheelStartIndex_data();
    void wheelStartIndex();
    void monthFilter_data();
    void monthFilter();
    void optionFilter();
};

// An invalid QDate() in a row stands for a missing bound; dateRanges() turns it into std::nullopt
// before calling start().
void TestDateTimeWheel::dateRanges_data()
{
    QTest::addColumn<QDateTime>("initial");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("monthCount");
    QTest::addColumn<QList<int>>("years");
    QTest::addColumn<QDate>("selected");

    QTest::newRow("no range: the initial month only")
        << at(2026, 3, 17) << QDate() << QDate() << 1 << QList<int>{2026} << QDate(2026, 3, 17);
    // March is not on offer, so January is taken; it has 31 days, so the 31 survives.
    QTest::newRow("initial month outside the range: first month, day clamped")
        << at(2026, 3, 31) << QDate(2026, 1, 1) << QDate(2026, 2, 15) << 2 << QList<int>{2026} << QDate(2026, 1, 31);
    // 2030 is not on offer, so 2025 is taken, then its first month on offer, November. Day 10 is
    // kept.
    QTest::newRow("initial year outside the range: earliest year and month")
        << at(2030, 6, 10) << QDate(2025, 11, 1) << QDate(2026, 2, 1) << 4 << QList<int>{2025, 2026}
        << QDate(2025, 11, 10);
    // Bounds count as whole months: November 20 to February 3 gives November, December, January
    // and February, so 4.
    QTest::newRow("range across years keeps the initial month")
        << at(2026, 1, 5) << QDate(2025, 11, 20) << QDate(2026, 2, 3) << 4 << QList<int>{2025, 2026}
        << QDate(2026, 1, 5);
    QTest::newRow("first after last is taken in order")
        << at(2026, 3, 15) << QDate(2026, 5, 10) << QDate(2026, 2, 1) << 4 << QList<int>{2026} << QDate(2026, 3, 15);
    // Swapped, the range runs from December 2025 to February 2027: 1 + 12 + 2 = 15 months. 2025
    // offers just December, which is where the selection lands.
    QTest::newRow("first after last across years") << at(2020, 1, 1) << QDate(2027, 2, 1) << QDate(2025, 12, 31) << 15
                                                   << QList<int>{2025, 2026, 2027} << QDate(2025, 12, 1);
    // The initial month closes the open end: February, March and April make 3.
    QTest::newRow("only a first date: up to the initial month")
        << at(2026, 4, 2) << QDate(2026, 2, 1) << QDate() << 3 << QList<int>{2026} << QDate(2026, 4, 2);
}

void TestDateTimeWheel::dateRanges()
{
    QFETCH(QDateTime, initial);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, monthCount);
    QFETCH(QList<int>, years);
    QFETCH(QDate, selected);
    const auto m = DateTimeWheelModel::start(true, false, initial,
        first.isValid() ? std::optional(first) : std::nullopt, last.isValid() ? std::optional(last) : std::nullopt);
    QCOMPARE(m.months().size(), monthCount);
    QCOMPARE(m.years(), years);
    QCOMPARE(m.result(), QDateTime(selected, QTime(0, 0)));
}

void TestDateTimeWheel::monthChangeClampsDay_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("lastDay");
    QTest::newRow("common year") << 2026 << 28;
    QTest::newRow("leap year") << 2028 << 29;
}

void TestDateTimeWheel::monthChangeClampsDay()
{
    QFETCH(int, year);
    QFETCH(int, lastDay);
    // March lies outside the range, so the start is January 31. The upper bound stays February 28
    // in the leap year too, yet the row expects 29: the range limits the months, not the days
    // within them.
    auto m = DateTimeWheelModel::start(true, false, at(year, 3, 31), QDate(year, 1, 1), QDate(year, 2, 28));
    QCOMPARE(m.day(), 31);
    QCOMPARE(m.month(), 1);
    // Index 1 is the second month on offer, February here.
    m.setMonthIndex(1);
    QCOMPARE(m.month(), 2);
    QCOMPARE(m.day(), lastDay);
    QCOMPARE(m.headerText(kAm, kPm), QStringLiteral("%1 / 02 / %2").arg(lastDay).arg(year));
}

void TestDateTimeWheel::yearChangeFallsBackToFirstMonth()
{
    auto m = DateTimeWheelModel::start(true, false, at(2025, 12, 31), QDate(2025, 10, 1), QDate(2026, 2, 10));
    QCOMPARE(m.monthsOfYear(2026), (QList<int>{1, 2}));
    m.setYearIndex(1);
    QCOMPARE(m.year(), 2026);
    // December is not among 2026's months {1, 2}, so the first one is taken. January has 31 days,
    // so the day stays.
    QCOMPARE(m.month(), 1);
    QCOMPARE(m.day(), 31);
    m.setMonthIndex(1);
    QCOMPARE(m.day(), 28);
    // February is not among 2025's months, so its first month.
    m.setYearIndex(0);
    QCOMPARE(m.month(), 10);
    // The day clamped in February stays 28 although October has 31: the model does not bring back
    // the earlier 31.
    QCOMPARE(m.day(), 28);
}

void TestDateTimeWheel::wheelsAndKeys()
{
    auto m = DateTimeWheelModel::start(true, false, at(2026, 2, 14), QDate(2025, 12, 1), QDate(2026, 3, 1));
    auto wheels = m.wheels(kAm, kPm);
    QCOMPARE(wheels.size(), 3);
    // A wheel's key names what its values depend on, here the year and month that fix the number
    // of days, so a changed key tells that the list was replaced.
    QCOMPARE(wheels[0].key, QStringLiteral("day_2026_2"));
    QCOMPARE(wheels[0].values.size(), 28);
    // Day 14 sits at index 13, as the wheel starts with day 1.
    QCOMPARE(wheels[0].index, 13);
    QCOMPARE(wheels[1].key, QStringLiteral("month_2026"));
    QCOMPARE(wheels[1].values, (QStringList{QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")}));
    QCOMPARE(wheels[1].index, 1);
    QCOMPARE(wheels[2].values, (QStringList{QStringLiteral("2025"), QStringLiteral("2026")}));
    // Wheel 2 holds the years. Index 0 selects 2025, whose one month on offer is December, so both
    // the month key and the day key must change with it.
    m.setWheelIndex(2, 0);
    wheels = m.wheels(kAm, kPm);
    QCOMPARE(wheels[1].key, QStringLiteral("month_2025"));
    QCOMPARE(wheels[0].key, QStringLiteral("day_2025_12"));

    const auto monthOnly = DateTimeWheelModel::start(true, true, at(2026, 2, 14));
    QCOMPARE(monthOnly.wheels(kAm, kPm).size(), 2);
    QCOMPARE(monthOnly.headerText(kAm, kPm), QStringLiteral("02 / 2026"));

    const auto time = DateTimeWheelModel::start(false, false, at(2026, 2, 14, 15, 7));
    const auto timeWheels = time.wheels(QStringLiteral("ص"), QStringLiteral("م"));
    // The key carries the AM label it was given, so it differs between languages.
    QCOMPARE(timeWheels[2].key, QStringLiteral("ampm_ص"));
    // 15:07 is 3 PM: the hour wheel starts at 1, which puts 3 at index 2, while minutes start at
    // 0, so 7 is at index 7.
    QCOMPARE(timeWheels[0].index, 2);
    QCOMPARE(timeWheels[1].index, 7);
    QCOMPARE(timeWheels[2].index, 1);
}

void TestDateTimeWheel::timeMode_data()
{
    QTest::addColumn<QDateTime>("initial");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("header24");
    QTest::addColumn<QTime>("result");
    // On the 12-hour clock hour 0 reads as 12 AM and hour 12 as 12 PM; these two rows guard the
    // cases where a plain modulo 12 would show 0.
    QTest::newRow("half past midnight") << at(2026, 5, 1, 0, 30) << "12 : 30 AM"
                                        << "00 : 30" << QTime(0, 30);
    QTest::newRow("just after noon") << at(2026, 5, 1, 12, 5) << "12 : 05 PM"
                                     << "12 : 05" << QTime(12, 5);
    QTest::newRow("late evening") << at(2026, 5, 1, 23, 59) << "11 : 59 PM"
                                  << "23 : 59" << QTime(23, 59);
    QTest::newRow("morning") << at(2026, 5, 1, 9, 0) << "09 : 00 AM"
                             << "09 : 00" << QTime(9, 0);
}

void TestDateTimeWheel::timeMode()
{
    QFETCH(QDateTime, initial);
    QFETCH(QString, header);
    QFETCH(QString, header24);
    QFETCH(QTime, result);
    // The extra 17 seconds must vanish: the expected result has whole minutes. 23:59 plus 17
    // seconds still falls on the same day.
    auto m = DateTimeWheelModel::start(false, false, initial.addSecs(17));
    QCOMPARE(m.headerText(kAm, kPm), header);
    QCOMPARE(m.result(), QDateTime(initial.date(), result));

    // The 24-hour clock keeps the time, has two wheels and its hour wheel's index is the hour.
    m.setTwentyFourHour(true);
    QCOMPARE(m.headerText(kAm, kPm), header24);
    QCOMPARE(m.result(), QDateTime(initial.date(), result));
    const auto wheels = m.wheels(kAm, kPm);
    QCOMPARE(wheels.size(), 2);
    QCOMPARE(wheels[0].values.size(), 24);
    QCOMPARE(wheels[0].index, result.hour());
    m.setWheelIndex(0, 17);
    m.setWheelIndex(2, 0); // no am/pm wheel to move
    QCOMPARE(m.result().time(), QTime(17, result.minute()));
    // Switching back keeps 17 as 5 PM and brings the third wheel back.
    m.setTwentyFourHour(false);
    QCOMPARE(m.result().time(), QTime(17, result.minute()));
    QCOMPARE(m.wheels(kAm, kPm).size(), 3);
}

void TestDateTimeWheel::monthOnlyReturnsFirstDay()
{
    auto m = DateTimeWheelModel::start(true, true, at(2026, 7, 23), QDate(2026, 1, 1), QDate(2026, 12, 31));
    m.setWheelIndex(0, 2); // month wheel comes first without the day wheel
    // Index 2 is March, and the 23 of the initial date gives way to the 1st.
    QCOMPARE(m.result(), at(2026, 3, 1));
}

void TestDateTimeWheel::wheelStartIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("start");
    QTest::newRow("inside") << 2 << 5 << 2;
    QTest::newRow("beyond the values: the last") << 9 << 5 << 4;
    QTest::newRow("negative: the first") << -3 << 5 << 0;
    // Clamping to count - 1 alone would give -1 for an empty list; the expected start is 0.
    QTest::newRow("no values") << 3 << 0 << 0;
}

void TestDateTimeWheel::wheelStartIndex()
{
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(int, start);
    QCOMPARE(clampWheelIndex(index, count), start);
}

void TestDateTimeWheel::monthFilter_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("day");
    QTest::addColumn<bool>("dayMode");
    QTest::addColumn<MonthFilterStart>("expected");
    const QStringList available{QStringLiteral("2025-11"), QStringLiteral("2024-03"), QStringLiteral("2025-01")};
    // The key's year, 2026, is not among the available months but is added to the years.
    QTest::newRow("day mode") << "2026-04"
                              << "17" << true << MonthFilterStart{2026, 4, 17, {2024, 2025, 2026}};
    // Day 0 means that no day is selected.
    QTest::newRow("month mode ignores the day") << "2025-01"
                                                << "17" << false << MonthFilterStart{2025, 1, 0, {2024, 2025}};
    QTest::newRow("unparsable day") << "2025-11"
                                    << "x" << true << MonthFilterStart{2025, 11, 0, {2024, 2025}};
    QTest::newRow("unparsable key: this month") << "soon"
                                                << "" << false << MonthFilterStart{2026, 12, 0, {2024, 2025, 2026}};
}

void TestDateTimeWheel::monthFilter()
{
    QFETCH(QString, key);
    QFETCH(QString, day);
    QFETCH(bool, dayMode);
    QFETCH(MonthFilterStart, expected);
    const QStringList available{QStringLiteral("2025-11"), QStringLiteral("2024-03"), QStringLiteral("2025-01")};
    // The last argument plays the part of today, fixed so that the unparsable key gives December
    // 2026 on any day the test runs. The available months are unsorted and name 2025 twice; the
    // expected years are sorted and unique.
    QCOMPARE(monthFilterStart(key, day, available, dayMode, QDate(2026, 12, 1)), expected);
}

void TestDateTimeWheel::optionFilter()
{
    const QStringList kinds{QStringLiteral("pay"), QStringLiteral("undo")};
    QCOMPARE(withAllOption(kinds), (QStringList{QString(), QStringLiteral("pay"), QStringLiteral("undo")}));
    // The entry put in front shifts the rest by one: "undo" is at 1 in kinds but at 2 on the
    // wheel. An unknown value falls back to 0, that front entry.
    QCOMPARE(optionFilterStartIndex(QStringLiteral("undo"), kinds), 2);
    QCOMPARE(optionFilterStartIndex(QStringLiteral("gone"), kinds), 0);
    QCOMPARE(optionFilterStartIndex(QString(), kinds), 0);
}

// No application object is created, so the tested code must work without one. The .moc include
// below is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_APPLESS_MAIN(TestDateTimeWheel)
#include "tst_date_time_wheel.moc"
