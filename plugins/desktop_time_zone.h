#pragma once

#include "app/platform/time_zone.h"

namespace orvex {

// The machine's time zone through QTimeZone.
class DesktopTimeZone final : public TimeZoneService
{
public:
    PlatformResult<QString> localTimeZone() const override;
    QStringList availableTimeZones() const override;
};

} // namespace orvex
