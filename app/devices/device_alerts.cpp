#include "app/devices/device_alerts.h"

#include "app/base/detach.h"
#include "app/base/notice.h"
#include "app/base/texts.h"
#include "app/devices/devices_api.h"
#include "app/net/session_context.h"
#include "app/net/session_registry.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

namespace orvex {

DeviceAlerts::DeviceAlerts(SessionContext& session, QObject* parent) : QObject(parent), m_session(session)
{
    m_userId = m_session.userId();
    connect(&m_session, &SessionContext::changed, this, [this](SessionContext::Changes what) {
        if (what & (SessionContext::Change::user | SessionContext::Change::client))
            followSession();
    });
}

void DeviceAlerts::followSession()
{
    if (m_session.userId() == m_userId)
        return;
    m_userId = m_session.userId();
    // What runs for the account before is dropped when it answers.
    ++m_generation;
    if (!m_settings && !m_loading)
        return;
    m_settings.reset();
    m_loading = false;
    emit changed();
}

bool DeviceAlerts::sameSession(const std::shared_ptr<BackendClient>& client, int generation) const
{
    return m_generation == generation && m_session.client() == client;
}

QCoro::Task<> DeviceAlerts::load()
{
    if (!m_session.user() || m_session.isCollector() || m_loading)
        co_return;
    const std::shared_ptr<BackendClient> client = m_session.client();
    const int generation = m_generation;
    const int saves = m_savesStarted;
    // A save still out when the read goes may reach the backend after it.
    const bool savesOut = m_savesAsked > 0;
    m_loading = true;
    emit changed();
    QPointer<DeviceAlerts> guard(this);
    const DevicesApi devicesApi(client);
    auto fetching = devicesApi.fetchDeviceAlertSettings();
    const auto result = co_await fetching;
    if (!guard || !sameSession(client, generation))
        co_return;
    // A save begun meanwhile, or still out when the read went, shows newer settings than this read,
    // and its own answer brings the backend's; the read would put back what the user just changed.
    if (result.isSuccess() && ((saves == m_savesStarted && !savesOut) || !m_settings))
        m_settings = result.value();
    m_loading = false;
    emit changed();
}

QCoro::Task<std::optional<QString>> DeviceAlerts::save(JsonObject changes)
{
    if (!m_session.user())
        co_return std::nullopt;
    const std::shared_ptr<BackendClient> client = m_session.client();
    const int generation = m_generation;
    const std::optional<DeviceAlertSettings> previous = m_settings;
    JsonObject merged = previous.value_or(defaultDeviceAlertSettings).toJson();
    for (const auto& entry : changes)
        merged[entry.key()] = entry.value();
    DeviceAlertSettings shown = DeviceAlertSettings::fromJson(merged);
    shown.updatedAt = previous ? previous->updatedAt : 0;
    m_settings = shown;
    emit changed();

    QPointer<DeviceAlerts> guard(this);
    ++m_savesAsked;
    ++m_savesStarted;
    // Two quick changes (off, then on) sent side by side could reach the backend in either order.
    while (m_sending) {
        co_await qCoro(this, &DeviceAlerts::saveSettled);
        if (!guard)
            co_return std::nullopt;
    }
    m_sending = true;
    const DevicesApi devicesApi(client);
    auto saving = devicesApi.saveDeviceAlertSettings(changes);
    const auto result = co_await saving;
    if (!guard)
        co_return std::nullopt;
    m_sending = false;
    const bool later = --m_savesAsked > 0;
    emit saveSettled();
    if (!sameSession(client, generation))
        co_return std::nullopt;
    if (result.isSuccess()) {
        // A later save still to come carries the settings shown now; this answer would undo it.
        if (!later)
            m_settings = result.value();
        emit changed();
        m_session.postNotice(Notice{appText(m_session.language(), "settings_saved")});
        co_return std::nullopt;
    }
    const QString message = result.error().message;
    if (m_settings == shown) {
        m_settings = previous;
    } else if (m_settings) {
        // A later change landed meanwhile: only this save's own keys go back.
        const JsonObject before = previous.value_or(defaultDeviceAlertSettings).toJson();
        JsonObject current = m_settings->toJson();
        for (const auto& entry : changes)
            if (const JsonValue* old = before.if_contains(entry.key()))
                current[entry.key()] = *old;
        const qint64 stamp = m_settings->updatedAt;
        m_settings = DeviceAlertSettings::fromJson(current);
        m_settings->updatedAt = stamp;
    }
    emit changed();
    m_session.postNotice(Notice{message, true});
    co_return message;
}

void registerDevicesSession(SessionRegistry& registry, SessionContext& session)
{
    auto alerts = std::make_shared<DeviceAlerts>(session);
    registry.keep(alerts);
    registry.addSessionStart([alerts = alerts.get()] { detach(alerts->load()); });
}

} // namespace orvex
