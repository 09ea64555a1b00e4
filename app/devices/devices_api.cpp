/*
 * Sends the device monitor's requests and gives back typed results. Every method builds a query,
 * form or JSON body, passes the request through forSessionSystem and `call`, and except in
 * testStatus hands that to runRequest with a reader for the reply, or to runCommand. Changes to
 * devices, links and towers meet in deviceAction, where the `action` field names the operation.
 * The methods are plain functions that return a task, not coroutines, so their reference arguments
 * are read before the task is handed back. Turning one into a coroutine would make those
 * references outlive their call across a suspension.
 */
#include "app/devices/devices_api.h"

#include "app/base/json_read.h"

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
    // The answer to a save goes through the same reader as a fetch, so the caller gets settings
    // back from the server and not an echo of `changes`.
    return runRequest<DeviceAlertSettings>(
        call(forSessionSystem(ApiRequest::post(u"orvex-api/devices/alert_settings.php"_s, std::move(changes)))),
        &DeviceAlertSettings::fromJson);
}

QCoro::Task<ApiResult<DevicesList>> DevicesApi::listDevices() const
{
    return runRequest<DevicesList>(
        call(forSessionSystem(ApiRequest::get(u"orvex-api/devices/list.php"_s))), &DevicesList::fromJson);
}

QCoro::Task<ApiResult<StatusDelta>> DevicesApi::cachedStatuses(qint64 since) const
{
    QList<std::pair<QString, QString>> query;
    // A `since` of 0 or less is left out, which fits the default nextSince of a StatusDelta. So 0
    // sends only lite=1, and 1500 sends since=1500 and lite=1.
    if (since > 0)
        query.append({u"since"_s, QString::number(since)});
    query.append({u"lite"_s, u"1"_s});
    return runRequest<StatusDelta>(
        call(forSessionSystem(ApiRequest::get(u"orvex-api/devices/cached_statuses.php"_s, std::move(query)))),
        &StatusDelta::fromJson);
}

QCoro::Task<ApiResult<StatusEntries>> DevicesApi::freshStatuses(bool force) const
{
    MultipartForm form;
    // The field is present only when forcing; there is no force=0. The max_age field goes out
    // either way.
    if (force)
        form.addField(u"force"_s, u"1"_s);
    form.addField(u"max_age"_s, u"180"_s);
    return runRequest<StatusEntries>(
        call(forSessionSystem(ApiRequest::postForm(u"orvex-api/devices/statuses.php"_s, std::move(form)))),
        &parseFreshStatuses);
}

QCoro::Task<ApiResult<DeviceStatus>> DevicesApi::deviceDetails(const QString& id) const
{
    MultipartForm form;
    form.addField(u"id"_s, id);
    // The same endpoint serves testStatus; this field alone tells the two requests apart.
    form.addField(u"mode"_s, u"details"_s);
    return runRequest<DeviceStatus>(
        call(forSessionSystem(ApiRequest::postForm(u"orvex-api/devices/status.php"_s, std::move(form)))),
        &DeviceStatus::fromJson);
}

QCoro::Task<HttpResult> DevicesApi::testStatus(const QString& id) const
{
    MultipartForm form;
    form.addField(u"id"_s, id);
    form.addField(u"mode"_s, u"status"_s);
    // `call` yields a callable, and the trailing parentheses start it here. The other methods pass
    // it on uncalled to runRequest or runCommand. No reader is applied, so the caller gets the raw
    // HTTP result and has to interpret it.
    return call(forSessionSystem(ApiRequest::postForm(u"orvex-api/devices/status.php"_s, std::move(form))))();
}

QCoro::Task<ApiResult<DeviceHistory>> DevicesApi::deviceHistory(const QString& id) const
{
    return runRequest<DeviceHistory>(
        call(forSessionSystem(ApiRequest::get(u"orvex-api/devices/history.php"_s, {{u"id"_s, id}}))),
        &DeviceHistory::fromJson);
}

QCoro::Task<ApiResult<qint64>> DevicesApi::muteDevice(const QString& id, qint64 minutes) const
{
    MultipartForm form;
    form.addField(u"id"_s, id);
    form.addField(u"minutes"_s, QString::number(minutes));
    // The result is the new end of the mute, not the minutes sent. A reply without muted_until
    // gives 0, which MonitoredDevice::isMuted treats as not muted.
    return runRequest<qint64>(
        call(forSessionSystem(ApiRequest::postForm(u"orvex-api/devices/mute.php"_s, std::move(form)))),
        &parseMutedUntil);
}

QCoro::Task<ApiResult<bool>> DevicesApi::setAlertMonitored(const QString& id, bool monitored) const
{
    JsonObject body;
    setText(body, "device_id", id);
    body["monitored"] = monitored;
    // The reader ignores the reply's content, so a true value means that the request succeeded,
    // not that monitoring is on: switching it off also gives true.
    return runRequest<bool>(
        call(forSessionSystem(ApiRequest::post(u"orvex-api/devices/set_alert_monitored.php"_s, std::move(body)))),
        [](const JsonObject&) { return true; });
}

QCoro::Task<CommandResult> DevicesApi::deviceAction(QList<std::pair<QString, QString>> fields) const
{
    MultipartForm form;
    for (const auto& [name, value] : fields)
        form.addField(name, value);
    return runCommand(call(forSessionSystem(ApiRequest::postForm(u"orvex-api/devices/action.php"_s, std::move(form)))));
}

QCoro::Task<CommandResult> DevicesApi::saveDevice(
    bool edit, const QString& id, const QString& category, const DeviceDraft& draft) const
{
    // The action and the id depend on `edit`; an add sends no id, and whatever was passed as `id`
    // is ignored.
    QList<std::pair<QString, QString>> fields{{u"action"_s, edit ? u"edit"_s : u"add"_s}};
    if (edit)
        fields.append({u"id"_s, id});
    // Each draft field is sent even when it is blank, including the password and both tower
    // fields, so the server sees an empty value and not a missing one.
    fields.append({
        {u"category"_s, category},
        {u"device_name"_s, draft.name},
        {u"device_type"_s, draft.type},
        {u"ip_address"_s, draft.host},
        {u"username"_s, draft.username},
        {u"password"_s, draft.password},
        {u"snmp_community"_s, draft.snmpCommunity},
        {u"port"_s, QString::number(draft.port)},
        {u"interface_name"_s, draft.interfaceName},
        {u"tower_id"_s, draft.towerId},
        {u"new_tower_name"_s, draft.newTowerName},
    });
    return deviceAction(std::move(fields));
}

QCoro::Task<CommandResult> DevicesApi::saveLinkPair(
    bool edit, const QString& masterId, const std::optional<QString>& slaveId, const LinkDraft& draft) const
{
    // The is_link_pair field sets this request apart from saveDevice, which uses the same actions
    // on the same endpoint.
    QList<std::pair<QString, QString>> fields{{u"action"_s, edit ? u"edit"_s : u"add"_s}, {u"is_link_pair"_s, u"1"_s}};
    if (edit) {
        fields.append({u"master_id"_s, masterId});
        // A link may have no stored slave. The edit then names only the master's id, while the
        // slave's draft fields below are still sent.
        if (slaveId && !slaveId->isEmpty())
            fields.append({u"slave_id"_s, *slaveId});
    }
    const LinkEndDraft& m = draft.master;
    const LinkEndDraft& s = draft.slave;
    // The far end always takes its type's default port: none is sent for it.
    fields.append({
        {u"master_name"_s, m.name},
        {u"master_type"_s, m.type},
        {u"master_ip"_s, m.host},
        {u"master_user"_s, m.username},
        {u"master_password"_s, m.password},
        {u"master_community"_s, m.snmpCommunity},
        {u"master_port"_s, QString::number(m.port)},
        {u"master_interface"_s, m.interfaceName},
        {u"slave_name"_s, s.name},
        {u"slave_type"_s, s.type},
        {u"slave_ip"_s, s.host},
        {u"slave_user"_s, s.username},
        {u"slave_password"_s, s.password},
        {u"slave_community"_s, s.snmpCommunity},
        {u"slave_interface"_s, s.interfaceName},
        {u"tower_id"_s, draft.towerId},
        {u"new_tower_name"_s, draft.newTowerName},
    });
    return deviceAction(std::move(fields));
}

QCoro::Task<CommandResult> DevicesApi::deleteDevice(const QString& id) const
{
    return deviceAction({{u"action"_s, u"delete"_s}, {u"id"_s, id}});
}

QCoro::Task<CommandResult> DevicesApi::renameTower(const QString& towerId, const QString& name) const
{
    // Tower changes share the device endpoint, but carry the id as tower_id, where deleteDevice
    // sends `id`.
    return deviceAction({{u"action"_s, u"edit_tower"_s}, {u"tower_id"_s, towerId}, {u"tower_name"_s, name}});
}

QCoro::Task<CommandResult> DevicesApi::deleteTower(const QString& towerId) const
{
    return deviceAction({{u"action"_s, u"delete_tower"_s}, {u"tower_id"_s, towerId}});
}

QCoro::Task<ApiResult<DeviceInterfacesReply>> DevicesApi::deviceInterfaces(const InterfaceProbe& probe) const
{
    MultipartForm form;
    // The probe identifies the device by address and sign-in data and sends no device id, so the
    // request does not refer to a saved record.
    form.addField(u"device_type"_s, probe.type);
    form.addField(u"ip_address"_s, probe.host);
    form.addField(u"username"_s, probe.username);
    form.addField(u"password"_s, probe.password);
    // Unlike saveDevice, this leaves unset values out: a port of 0 or below and an empty community
    // are not sent at all.
    if (probe.port > 0)
        form.addField(u"port"_s, QString::number(probe.port));
    if (!probe.snmp.isEmpty())
        form.addField(u"snmp_community"_s, probe.snmp);
    return runRequest<DeviceInterfacesReply>(
        call(forSessionSystem(ApiRequest::postForm(u"orvex-api/devices/interfaces.php"_s, std::move(form)))),
        &DeviceInterfacesReply::fromJson);
}

} // namespace orvex
