#pragma once

#include "app/devices/device_alert_settings.h"
#include "app/devices/device_history.h"
#include "app/devices/device_records.h"
#include "app/net/area_api.h"

namespace orvex {

// The device monitor's endpoints.
class DevicesApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    QCoro::Task<ApiResult<DeviceAlertSettings>> fetchDeviceAlertSettings() const;
    QCoro::Task<ApiResult<DeviceAlertSettings>> saveDeviceAlertSettings(JsonObject changes) const;

    // The towers, devices, links and their last known statuses.
    QCoro::Task<ApiResult<DevicesList>> listDevices() const;
    // The statuses that changed since the cursor; "since" goes only above 0.
    QCoro::Task<ApiResult<StatusDelta>> cachedStatuses(qint64 since) const;
    // A fresh read of every status; "force" goes only when forced.
    QCoro::Task<ApiResult<StatusEntries>> freshStatuses(bool force) const;
    // One device's detailed status (clients, ports, rates).
    QCoro::Task<ApiResult<DeviceStatus>> deviceDetails(const QString& id) const;
    // One device read afresh ("mode" "status"), its reply as it came: the picture diagnostics show
    // the raw body.
    QCoro::Task<HttpResult> testStatus(const QString& id) const;
    // What the backend recorded about the device over the last day and month.
    QCoro::Task<ApiResult<DeviceHistory>> deviceHistory(const QString& id) const;
    // Mutes the device's alerts for `minutes` (0 unmutes); the new end of the mute.
    QCoro::Task<ApiResult<qint64>> muteDevice(const QString& id, qint64 minutes) const;
    // Whether the device raises down alerts; success needs a data object, whose content is unused.
    QCoro::Task<ApiResult<bool>> setAlertMonitored(const QString& id, bool monitored) const;
};

} // namespace orvex
