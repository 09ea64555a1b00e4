/*
 * Holds a date or time choice as plain numbers and translates between them and the index of each
 * wheel. start() builds the list of selectable months and a first choice inside it; wheels()
 * describes the columns for the current choice, and setWheelIndex() writes a turned column back. A
 * new year or month can change what the other columns offer, so the day is clamped again and the
 * caller has to ask for wheels() anew. The free functions at the end work out starting values for
 * list filters.
 */
#include "app/kit/date_time_wheel_model.h"

#include "app/base/clock.h"
#include "app/kit/formatting.h"

#include <algorithm>

namespace orvex {

int daysInMonth(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

int clampWheelIndex(int index, int count)
{
    // std::clamp is undefined when the upper bound is below the lower, so an empty wheel is
    // answered first.
    return count <= 0 ? 0 : std::clamp(index, 0, count - 1);
}

DateTimeWheelModel DateTimeWheelModel::start(
    bool dateMode, bool monthOnly, const QDateTime& initial, std::optional<QDate> first, std::optional<QDate> last)
{
    DateTimeWheelModel m;
    m.m_dateMode = dateMode;
    m.m_monthOnly = monthOnly;
    // Without a usable initial value the wheels would have no month to start from.
    m.m_initial = initial.isValid() ? initial : appClock().now();
    const QDate initialDate = m.m_initial.date();

    if (!dateMode) {
        const int hour24 = m.m_initial.time().hour();
        m.m_afternoon = hour24 > 11;
        // Midnight and noon both show as 12: 0 becomes 12 am, 12 becomes 12 pm and 15 becomes 3
        // pm.
        m.m_hour = hour24 % 12 == 0 ? 12 : hour24 % 12;
        m.m_minute = m.m_initial.time().minute();
        return m;
    }

    QDate from = first && first->isValid() ? *first : QDate(initialDate.year(), initialDate.month(), 1);
    QDate to
        = last && last->isValid() ? *last : QDate(initialDate.year(), initialDate.month(), initialDate.daysInMonth());
    if (from > to)
        std::swap(from, to);

    // Stepping from the first of the month counts partly covered months too: 20 January to 3 March
    // gives January, February and March. The order is ascending, so comparing with the last year
    // is enough to avoid duplicates.
    for (QDate d(from.year(), from.month(), 1); d <= to; d = d.addMonths(1)) {
        m.m_months.append({d.year(), d.month()});
        if (m.m_years.isEmpty() || m.m_years.last() != d.year())
            m.m_years.append(d.year());
    }

    // The list holds at least one month after the swap, so first() is valid. An initial year
    // outside the range falls back to the earliest one, and the month likewise within the chosen
    // year.
    m.m_year = m.m_years.contains(initialDate.year()) ? initialDate.year() : m.m_years.first();
    const QList<int> ofYear = m.monthsOfYear(m.m_year);
    m.m_month = ofYear.contains(initialDate.month()) ? initialDate.month() : ofYear.first();
    m.m_day = initialDate.day();
    m.clampDay();
    return m;
}

void DateTimeWheelModel::setTwentyFourHour(bool on)
{
    if (on == m_twentyFourHour)
        return;
    // Worked out under the old clock before the flag flips: 12 am gives 0 and 3 pm gives 15. The
    // 24-hour wheel does not maintain m_afternoon, so that is derived again from the hour.
    const int hour24 = m_twentyFourHour ? m_hour : (m_hour % 12) + (m_afternoon ? 12 : 0);
    m_twentyFourHour = on;
    m_afternoon = hour24 > 11;
    m_hour = on ? hour24 : (hour24 % 12 == 0 ? 12 : hour24 % 12);
}

QList<int> DateTimeWheelModel::monthsOfYear(int year) const
{
    QList<int> out;
    for (const YearMonth& ym : m_months)
        if (ym.year == year)
            out.append(ym.month);
    return out;
}

void DateTimeWheelModel::clampDay()
{
    // The earlier day is not remembered: 31 January turned to February 2023 becomes 28 and stays
    // 28 in March.
    m_day = std::clamp(m_day, 1, daysInMonth(m_year, m_month));
}

QList<DateTimeWheelModel::Wheel> DateTimeWheelModel::wheels(const QString& amText, const QString& pmText) const
{
    QList<Wheel> out;
    if (!m_dateMode) {
        // Hour 9 is index 9 on the 24-hour wheel, which starts at 00, but index 8 on the 12-hour
        // one, which starts at 01.
        Wheel hours{m_twentyFourHour ? QStringLiteral("hour24") : QStringLiteral("hour"), {},
            m_twentyFourHour ? m_hour : m_hour - 1};
        for (int h = m_twentyFourHour ? 0 : 1; h <= (m_twentyFourHour ? 23 : 12); ++h)
            hours.values.append(twoDigits(h));
        Wheel minutes{QStringLiteral("minute"), {}, m_minute};
        for (int mi = 0; mi < 60; ++mi)
            minutes.values.append(twoDigits(mi));
        if (m_twentyFourHour)
            return {hours, minutes};
        // Keyed by the am text so that a language change rebuilds the wheel.
        Wheel ampm{QStringLiteral("ampm_") + amText, {amText, pmText}, m_afternoon ? 1 : 0};
        out = {hours, minutes, ampm};
        return out;
    }
    if (!m_monthOnly) {
        // Year and month are in the key because the number of days depends on both, as with
        // February in a leap year.
        Wheel days{QStringLiteral("day_%1_%2").arg(m_year).arg(m_month), {}, m_day - 1};
        for (int d = 1; d <= daysInMonth(m_year, m_month); ++d)
            days.values.append(twoDigits(d));
        out.append(days);
    }
    const QList<int> ofYear = monthsOfYear(m_year);
    // The first and last year may offer only some months, so the index is a place in this year's
    // list and the key carries the year.
    Wheel months{QStringLiteral("month_%1").arg(m_year), {}, int(ofYear.indexOf(m_month))};
    for (int mo : ofYear)
        months.values.append(twoDigits(mo));
    out.append(months);
    Wheel years{QStringLiteral("year"), {}, int(m_years.indexOf(m_year))};
    for (int y : m_years)
        years.values.append(QString::number(y));
    out.append(years);
    for (Wheel& w : out)
        w.index = clampWheelIndex(w.index, int(w.values.size()));
    return out;
}

void DateTimeWheelModel::setWheelIndex(int position, int index)
{
    if (!m_dateMode) {
        switch (position) {
        case 0:
            setHourIndex(index);
            break;
        case 1:
            setMinuteIndex(index);
            break;
        case 2:
            setAmPmIndex(index);
            break;
        default:
            break;
        }
        return;
    }
    // Without a day column position 0 is the month, so the numbering moves up by one.
    if (m_monthOnly)
        ++position;
    switch (position) {
    case 0:
        setDayIndex(index);
        break;
    case 1:
        setMonthIndex(index);
        break;
    case 2:
        setYearIndex(index);
        break;
    default:
        break;
    }
}

void DateTimeWheelModel::setDayIndex(int index)
{
    m_day = index + 1;
    clampDay();
}

void DateTimeWheelModel::setMonthIndex(int index)
{
    const QList<int> ofYear = monthsOfYear(m_year);
    if (ofYear.isEmpty())
        return;
    m_month = ofYear.at(clampWheelIndex(index, int(ofYear.size())));
    clampDay();
}

void DateTimeWheelModel::setYearIndex(int index)
{
    if (m_years.isEmpty())
        return;
    m_year = m_years.at(clampWheelIndex(index, int(m_years.size())));
    const QList<int> ofYear = monthsOfYear(m_year);
    if (!ofYear.contains(m_month))
        m_month = ofYear.first();
    clampDay();
}

void DateTimeWheelModel::setHourIndex(int index)
{
    m_hour = m_twentyFourHour ? clampWheelIndex(index, 24) : clampWheelIndex(index, 12) + 1;
}

void DateTimeWheelModel::setMinuteIndex(int index)
{
    m_minute = clampWheelIndex(index, 60);
}

void DateTimeWheelModel::setAmPmIndex(int index)
{
    m_afternoon = index == 1;
}

QString DateTimeWheelModel::headerText(const QString& amText, const QString& pmText) const
{
    if (!m_dateMode && m_twentyFourHour)
        return twoDigits(m_hour) + QStringLiteral(" : ") + twoDigits(m_minute);
    if (!m_dateMode)
        return twoDigits(m_hour) + QStringLiteral(" : ") + twoDigits(m_minute) + u' ' + (m_afternoon ? pmText : amText);
    if (m_monthOnly)
        return twoDigits(m_month) + QStringLiteral(" / ") + QString::number(m_year);
    return twoDigits(m_day) + QStringLiteral(" / ") + twoDigits(m_month) + QStringLiteral(" / ")
        + QString::number(m_year);
}

QDateTime DateTimeWheelModel::result() const
{
    if (!m_dateMode) {
        // The 12 has to become 0 before the afternoon's 12 hours are added: 12 am is 0, 12 pm is
        // 12.
        const int hour24 = m_twentyFourHour ? m_hour : (m_hour % 12) + (m_afternoon ? 12 : 0);
        return QDateTime(m_initial.date(), QTime(hour24, m_minute, 0));
    }
    return QDateTime(QDate(m_year, m_month, m_monthOnly ? 1 : m_day), QTime(0, 0));
}

MonthFilterStart monthFilterStart(
    const QString& monthKey, const QString& dayText, const QStringList& availableKeys, bool dayMode, const QDate& today)
{
    MonthFilterStart s;
    const QStringList parts = monthKey.split(u'-');
    bool ok = false;
    const int year = parts.value(0).trimmed().toInt(&ok);
    s.year = ok ? year : today.year();
    // toInt() does not run when there is no second part, so ok is cleared by hand; otherwise
    // "2024" would keep the success of the year and report month 0.
    const int month = parts.size() > 1 ? parts.at(1).trimmed().toInt(&ok) : (ok = false, 0);
    s.month = ok ? month : today.month();
    if (dayMode) {
        const int day = dayText.trimmed().toInt(&ok);
        s.day = ok ? day : 0;
    }
    for (const QString& key : availableKeys) {
        const int y = key.section(u'-', 0, 0).trimmed().toInt(&ok);
        if (ok && !s.years.contains(y))
            s.years.append(y);
    }
    // The starting year is then in the list even if no key mentions it.
    if (!s.years.contains(s.year))
        s.years.append(s.year);
    std::sort(s.years.begin(), s.years.end());
    return s;
}

QStringList withAllOption(const QStringList& values)
{
    return QStringList{QString()} + values;
}

int optionFilterStartIndex(const QString& selected, const QStringList& values)
{
    // indexOf() gives -1 for an unknown value, which becomes the first entry.
    return std::max<int>(0, int(withAllOption(values).indexOf(selected)));
}

} // namespace orvex
