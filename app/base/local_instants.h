#pragma once

#include <QDateTime>
#include <QHash>

#include <optional>

namespace orvex {

// Milliseconds since the epoch of many local times, as `QDateTime::toMSecsSinceEpoch` gives them.
// Each conversion of a local time asks the time-zone database (a file's status and a table walk); a
// pass over thousands of times asks it once per local day instead. A day's noon offset holds for the
// whole day when the noons before and after it have the same offset; a day around a change of offset
// converts each time exactly. Keep one for one pass: the zone may change between passes.
class LocalInstants
{
public:
    qint64 msOf(const QDateTime& time);

private:
    qint64 noonOffsetMs(qint64 julianDay);

    QHash<qint64, qint64> m_noonOffsets;
    // Per day: its offset when the whole day has one, else none.
    QHash<qint64, std::optional<qint64>> m_dayOffsets;
};

} // namespace orvex
