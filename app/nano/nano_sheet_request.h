#pragma once

#include "app/nano/nano_records.h"

#include <optional>

namespace orvex {

// What the Nano pages opened by route ("/nano/panel", "/nano/setup") are about: the card that was
// tapped passes it as the route's argument.
struct NanoSheetRequest
{
    QString scope; // "orvex", "el" or "s4"
    QString routerId;
    QString username;
    QString displayName;
    std::optional<NanoTarget> target;
    // The subscriber's session address now, empty while he is offline.
    QString sessionAddress;
    // The caller id of his session: the subscription's MAC.
    QString callerId;
    std::optional<NanoReading> reading;
};

} // namespace orvex
