#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvex {

// Number of days of a month.
int daysInMonth(int year, int month);

// A wheel's start index: the wanted index clamped to the values it has.
int clampWheelIndex(int index, int count);

// The selection behind the date and time wheels: which months can be picked and what is picked.
// Kept apart from the widgets so that its range and clamping rules are testable on their own.
class DateTimeWheelModel
{
public:
    struct YearMonth
    {
        int year = 0;
        int month = 1;
        bool operator==(const YearMonth&) const = default;
    };

    // Time mode picks a time of day on the initial value's date; date mode picks a day (or only a
    // month) between `first` and `last`, which default to the initial value's month. A range
    // given the wrong way round is taken in order rather than leaving nothing to pick.
    static DateTimeWheelModel start(bool dateMode, bool monthOnly, const QDateTime& initial,
        std::optional<QDate> first = std::nullopt, std::optional<QDate> last = std::nullopt);

    // Time mode on a 24-hour clock: hours 00 to 23 and no am/pm wheel.
    void setTwentyFourHour(bool on);
    bool twentyFourHour() const { return m_twentyFourHour; }

    bool dateMode() const { return m_dateMode; }
    bool monthOnly() const { return m_monthOnly; }

    const QList<YearMonth>& months() const { return m_months; }
    const QList<int>& years() const { return m_years; }
    QList<int> monthsOfYear(int year) const;
    int year() const { return m_year; }
    int month() const { return m_month; }
    int day() const { return m_day; }
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    bool afternoon() const { return m_afternoon; }

    // The wheels: values, current index and key (a wheel whose key changes starts afresh).
    struct Wheel
    {
        QString key;
        QStringList values;
        int index = 0;
    };
    // Left to right: day, month, year (date mode) or hour, minute, am/pm (time mode, the last only
    // on a 12-hour clock).
    QList<Wheel> wheels(const QString& amText, const QString& pmText) const;
    // Applies a settled index of the wheel at `position` in `wheels()`.
    void setWheelIndex(int position, int index);

    void setDayIndex(int index);
    void setMonthIndex(int index);
    void setYearIndex(int index);
    void setHourIndex(int index);
    void setMinuteIndex(int index);
    void setAmPmIndex(int index);

    QString headerText(const QString& amText, const QString& pmText) const;
    // What "set" returns.
    QDateTime result() const;

private:
    void clampDay();

    bool m_dateMode = true;
    bool m_monthOnly = false;
    QDateTime m_initial;
    QList<YearMonth> m_months;
    QList<int> m_years;
    int m_year = 0;
    int m_month = 1;
    int m_day = 1;
    int m_hour = 12;
    int m_minute = 0;
    bool m_afternoon = false;
    bool m_twentyFourHour = false;
};

// Start of the month filter picker of the debts screens.
struct MonthFilterStart
{
    int year = 0;
    int month = 1;
    int day = 0;
    QList<int> years;
    bool operator==(const MonthFilterStart&) const = default;
};
// `monthKey` is "YYYY-MM"; parts that do not parse fall back to the current year and month.
MonthFilterStart monthFilterStart(const QString& monthKey, const QString& dayText, const QStringList& availableKeys,
    bool dayMode, const QDate& today);

// Filter options: an empty entry standing for "all", then the values.
QStringList withAllOption(const QStringList& values);
// Index of `selected` among `withAllOption(values)`, 0 when it is not there.
int optionFilterStartIndex(const QString& selected, const QStringList& values);

} // namespace orvex
