/*
 * Converts local times to epoch milliseconds by subtracting a cached zone offset from the wall
 * clock reading. msOf decides from three noon offsets whether one offset serves a whole day, and
 * noonOffsetMs remembers each noon so that neighbouring days share lookups.
 */
#include "app/base/local_instants.h"

namespace orvex {

namespace {

constexpr qint64 kMsPerLocalDay = 86'400'000;
constexpr qint64 kEpochJulianDay = 2'440'588;

// Counts the wall clock as if it were UTC: 1970-01-02 01:00 gives 86,400,000 + 3,600,000 =
// 90,000,000.
qint64 wallMsOf(const QDate& date, const QTime& time)
{
    return (date.toJulianDay() - kEpochJulianDay) * kMsPerLocalDay + time.msecsSinceStartOfDay();
}

} // namespace

qint64 LocalInstants::noonOffsetMs(qint64 julianDay)
{
    if (const auto it = m_noonOffsets.constFind(julianDay); it != m_noonOffsets.cend())
        return *it;
    const QDate date = QDate::fromJulianDay(julianDay);
    const QTime noon(12, 0);
    // Positive east of Greenwich: at UTC+3 it is 10,800,000, which msOf subtracts.
    const qint64 offset = wallMsOf(date, noon) - QDateTime(date, noon, Qt::LocalTime).toMSecsSinceEpoch();
    m_noonOffsets.insert(julianDay, offset);
    return offset;
}

qint64 LocalInstants::msOf(const QDateTime& time)
{
    // Only a valid local time reads its wall clock without a lookup.
    if (time.timeSpec() != Qt::LocalTime || !time.isValid())
        return time.toMSecsSinceEpoch();
    const QDate date = time.date();
    const qint64 day = date.toJulianDay();
    auto it = m_dayOffsets.constFind(day);
    if (it == m_dayOffsets.cend()) {
        const qint64 offset = noonOffsetMs(day);
        const bool uniform = noonOffsetMs(day - 1) == offset && noonOffsetMs(day + 1) == offset;
        it = m_dayOffsets.insert(day, uniform ? std::optional<qint64>(offset) : std::nullopt);
    }
    if (!*it)
        return time.toMSecsSinceEpoch();
    return wallMsOf(date, time.time()) - **it;
}

} // namespace orvex
