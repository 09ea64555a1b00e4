#pragma once

#include "app/devices/device_alert_settings.h"
#include "app/net/area_api.h"

namespace orvex {

// The device monitor's endpoints.
class DevicesApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    QCoro::Task<ApiResult<DeviceAlertSettings>> fetchDeviceAlertSettings() const;
    QCoro::Task<ApiResult<DeviceAlertSettings>> saveDeviceAlertSettings(JsonObject changes) const;
};

} // namespace orvex
