#pragma once

#include "app/devices/device_alert_settings.h"
#include "app/devices/device_entry.h"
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

    // "action.php": form fields in order. None of these is sent twice: an add that reached the
    // backend before the connection broke would add the device again.
    QCoro::Task<CommandResult> deviceAction(QList<std::pair<QString, QString>> fields) const;
    // Adds (`edit` false) or edits a broadcast device ("sector") or switch ("switch").
    QCoro::Task<CommandResult> saveDevice(
        bool edit, const QString& id, const QString& category, const DeviceDraft& draft) const;
    // Adds or edits a link pair; the slave's id goes only on edit and when it has one.
    QCoro::Task<CommandResult> saveLinkPair(
        bool edit, const QString& masterId, const std::optional<QString>& slaveId, const LinkDraft& draft) const;
    QCoro::Task<CommandResult> deleteDevice(const QString& id) const;
    QCoro::Task<CommandResult> renameTower(const QString& towerId, const QString& name) const;
    QCoro::Task<CommandResult> deleteTower(const QString& towerId) const;
    // The device's interfaces as the backend reads them with these sign-in data ("port" only
    // above 0, "snmp_community" only when not empty).
    QCoro::Task<ApiResult<DeviceInterfacesReply>> deviceInterfaces(const InterfaceProbe& probe) const;
};

} // namespace orvex
