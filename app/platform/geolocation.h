#pragma once

#include "app/platform/plugin_registry.h"

#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvex {

struct Position
{
    double latitude = 0;
    double longitude = 0;
    double accuracyMeters = 0;
    QDateTime timestamp;
};

enum class PositionErrorKind { ServiceOff, Denied, DeniedForever, Timeout };

struct PositionError
{
    PositionErrorKind kind = PositionErrorKind::ServiceOff;
    QString message;
};

// A position or why none could be had.
struct PositionFix
{
    std::optional<Position> position;
    std::optional<PositionError> error;
};

enum class LocationPermission { Denied, DeniedForever, WhileInUse, Always };

// A running subscription to position updates; destroying it stops the updates.
class PositionSubscription
{
public:
    virtual ~PositionSubscription() = default;
};

// The device's position.
class Geolocation : public Plugin
{
public:
    static constexpr const char* kPluginName = "geolocation";

    // False when the machine has no position source at all.
    virtual bool isServiceEnabled() const = 0;
    virtual LocationPermission checkPermission() const = 0;
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;

    // One fix with high accuracy, or an error when none arrives within `timeLimit`.
    virtual QCoro::Task<PositionFix> currentPosition(std::chrono::milliseconds timeLimit) = 0;
    virtual std::optional<Position> lastKnownPosition() const = 0;

    // Updates with high accuracy, each after the device moved at least `distanceFilterMeters`.
    // The callbacks run on the UI thread until the subscription is destroyed.
    virtual std::unique_ptr<PositionSubscription> positionUpdates(double distanceFilterMeters,
        std::function<void(const Position&)> onPosition, std::function<void(const PositionError&)> onError)
        = 0;

    // Open the system's location settings or the app's settings page; false when there are none.
    virtual bool openLocationSettings() = 0;
    virtual bool openAppSettings() = 0;
};

} // namespace orvex
