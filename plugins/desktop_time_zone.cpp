/*
 * Reads the system's time zone id and the list of known ids from QTimeZone and returns them as
 * QString.
 */
#include "plugins/desktop_time_zone.h"

#include <QTimeZone>

namespace orvex {

PlatformResult<QString> DesktopTimeZone::localTimeZone() const
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    // An id that Qt cannot resolve to a zone is refused as well as an empty one.
    if (id.isEmpty() || !QTimeZone(id).isValid())
        return PlatformResult<QString>::failure(
            {QStringLiteral("unavailable"), QStringLiteral("the system time zone cannot be read")});
    return PlatformResult<QString>::success(QString::fromUtf8(id));
}

QStringList DesktopTimeZone::availableTimeZones() const
{
    QStringList ids;
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds())
        ids.append(QString::fromUtf8(id));
    return ids;
}

} // namespace orvex
