#pragma once

#include "app/platform/platform_result.h"
#include "app/platform/plugin_registry.h"

#include <QString>
#include <QStringList>

namespace orvex {

// The local time zone of the machine, as an IANA id ("Asia/Baghdad").
class TimeZoneService : public Plugin
{
public:
    static constexpr const char* kPluginName = "time_zone";

    virtual PlatformResult<QString> localTimeZone() const = 0;
    virtual QStringList availableTimeZones() const = 0;
};

} // namespace orvex
