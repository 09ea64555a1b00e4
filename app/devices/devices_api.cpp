#include "app/devices/devices_api.h"

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<ApiResult<DeviceAlertSettings>> DevicesApi::fetchDeviceAlertSettings() const
{
    return runRequest<DeviceAlertSettings>(
        call(forSessionSystem(ApiRequest::get(u"orvex-api/devices/alert_settings.php"_s))),
        &DeviceAlertSettings::fromJson);
}

QCoro::Task<ApiResult<DeviceAlertSettings>> DevicesApi::saveDeviceAlertSettings(JsonObject changes) const
{
    return runRequest<DeviceAlertSettings>(
        call(forSessionSystem(ApiRequest::post(u"orvex-api/devices/alert_settings.php"_s, std::move(changes)))),
        &DeviceAlertSettings::fromJson);
}

} // namespace orvex
