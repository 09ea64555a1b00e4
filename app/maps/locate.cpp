/*
 * Obtains a single position fix by passing through a service check, the permission, a possible
 * stored fix and at last a new measurement, and turns failure kinds into text keys. A failure
 * found on the way ends the coroutine early with a PositionFix that holds an error and no
 * position.
 */
#include "app/maps/locate.h"

#include "app/base/clock.h"
#include "app/platform/plugin_registry.h"

namespace orvex {

namespace {

PositionFix failedFix(PositionErrorKind kind, const char* message)
{
    return PositionFix{std::nullopt, PositionError{kind, QString::fromLatin1(message)}};
}

} // namespace

QCoro::Task<PositionFix> locateOnce(bool userAsked)
{
    Geolocation* geo = pluginRegistry().find<Geolocation>();
    if (!geo || !geo->isServiceEnabled())
        co_return failedFix(PositionErrorKind::ServiceOff, "not available on this platform");
    LocationPermission permission = geo->checkPermission();
    // A plain denial leads to one request, whose answer is judged by the two checks below;
    // DeniedForever is reported without asking.
    if (permission == LocationPermission::Denied) {
        auto asking = geo->requestPermission();
        permission = co_await asking;
    }
    if (permission == LocationPermission::Denied)
        co_return failedFix(PositionErrorKind::Denied, "permission denied");
    if (permission == LocationPermission::DeniedForever)
        co_return failedFix(PositionErrorKind::DeniedForever, "permission denied for ever");
    if (!userAsked) {
        // A stored fix 90 s old (90000 <= 120000) ends the locate here; one 121 s old, or without
        // a valid time, leads to a new measurement.
        const std::optional<Position> last = geo->lastKnownPosition();
        if (last && last->timestamp.isValid()
            && last->timestamp.msecsTo(appClock().now()) <= qint64(kRecentFixAge.count()))
            co_return PositionFix{last, std::nullopt};
    }
    auto fixing = geo->currentPosition(kLocateTimeLimit);
    co_return co_await fixing;
}

const char* positionFailureKey(PositionErrorKind kind)
{
    switch (kind) {
    case PositionErrorKind::ServiceOff:
        return "loc_gps_off";
    case PositionErrorKind::Denied:
        return "loc_gps_denied";
    case PositionErrorKind::DeniedForever:
        return "loc_gps_denied_forever";
    case PositionErrorKind::Timeout:
        return "loc_gps_timeout";
    }
    return "loc_gps_off";
}

} // namespace orvex
