#pragma once

#include "app/platform/geolocation.h"

class QGeoPositionInfoSource;

namespace orvex {

// The position through Qt Positioning. Without a position source on the machine every request
// answers "service off" with the message "unavailable".
class DesktopGeolocation final : public Geolocation
{
public:
    bool isServiceEnabled() const override;
    LocationPermission checkPermission() const override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<PositionFix> currentPosition(std::chrono::milliseconds timeLimit) override;
    std::optional<Position> lastKnownPosition() const override;
    std::unique_ptr<PositionSubscription> positionUpdates(double distanceFilterMeters,
        std::function<void(const Position&)> onPosition, std::function<void(const PositionError&)> onError) override;
    bool openLocationSettings() override { return false; }
    bool openAppSettings() override { return false; }

private:
    std::optional<Position> m_last;
};

} // namespace orvex
