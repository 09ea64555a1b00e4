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
    return runRequest<qint64>(
        call(forSessionSystem(ApiRequest::postForm(u"orvex-api/devices/mute.php"_s, std::move(form)))),
        &parseMutedUntil);
}

QCoro::Task<ApiResult<bool>> DevicesApi::setAlertMonitored(const QString& id, bool monitored) const
{
    JsonObject body;
    setText(body, "device_id", id);
    body["monitored"] = monitored;
    return runRequest<bool>(
        call(forSessionSystem(ApiRequest::post(u"orvex-api/devices/set_alert_monitored.php"_s, std::move(body)))),
        [](const JsonObject&) { return true; });
}

} // namespace orvex
