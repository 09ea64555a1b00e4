#pragma once

#include "app/platform/geolocation.h"

#include <QCoro/QCoroTask>

namespace orvex {

// How long one locate waits for a fix.
inline constexpr std::chrono::milliseconds kLocateTimeLimit{10000};
// A fix this recent may stand in for a new one when the user did not ask.
inline constexpr std::chrono::milliseconds kRecentFixAge{120000};

// One fix of the device's position. Without a geolocation service, or with one that has no
// source (a desktop without a position service), the failure is "service off"; a refused
// permission is asked once more, then reported as denied (or denied for ever). When `userAsked`
// is false a fix of the last two minutes is reused.
QCoro::Task<PositionFix> locateOnce(bool userAsked);

// The text key of a failure: "loc_gps_off", "loc_gps_denied", "loc_gps_denied_forever" or
// "loc_gps_timeout".
const char* positionFailureKey(PositionErrorKind kind);

} // namespace orvex
