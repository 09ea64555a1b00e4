/*
 * Loads the device alert settings into the state and saves edits to them. A save shows the merged
 * settings at once, sends just the changes, then shows the server's reply or puts the earlier
 * settings back. Both coroutines remember the token, so a reply for one session is not applied to
 * another.
 */
#include "app/session/app_controller.h"

#include "app/base/clock.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/data/push_service.h"
#include "app/devices/devices_api.h"
#include "app/session/app_controller_p.h"
#include "app/session/local_store.h"
#include "app/session/tab_rules.h"
#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<> AppController::loadDeviceAlertSettings()
{
    // The loading flag also serves as a lock: a second call during a load returns here.
    if (m_state.token.isEmpty() || isCollector() || m_state.deviceAlertSettingsLoading)
        co_return;
    const QString token = m_state.token;
    update([](AppState& s) { s.deviceAlertSettingsLoading = true; });
    QPointer<AppController> guard(this);
    const DevicesApi devicesApi(m_client);
    auto fetchingAlerts = devicesApi.fetchDeviceAlertSettings();
    const auto result = co_await fetchingAlerts;
    if (!guard || !m_alive)
        co_return;
    const bool sameSession = m_state.token == token;
    update([&](AppState& s) {
        if (sameSession && isOk(result))
            s.deviceAlertSettings = valueOf(result);
        // Cleared even when the token changed, or the check at the top would block later loads.
        s.deviceAlertSettingsLoading = false;
    });
}

// Returns the message of a failed save. An empty result means success, but also no token or a
// session that ended during the wait.
QCoro::Task<std::optional<QString>> AppController::saveDeviceAlertSettings(JsonObject changes)
{
    if (m_state.token.isEmpty())
        co_return std::nullopt;
    const QString token = m_state.token;
    const std::optional<DeviceAlertSettings> previous = m_state.deviceAlertSettings;
    // Changed keys win and the others keep their value, starting from the defaults when nothing
    // was loaded yet.
    JsonObject merged = previous.value_or(defaultDeviceAlertSettings).toJson();
    for (const auto& entry : changes)
        merged[entry.key()] = entry.value();
    DeviceAlertSettings shown = DeviceAlertSettings::fromJson(merged);
    // The time stays the last known one, or 0, until the server's reply brings its own.
    shown.updatedAt = previous ? previous->updatedAt : 0;
    update([&](AppState& s) { s.deviceAlertSettings = shown; });

    QPointer<AppController> guard(this);
    const DevicesApi devicesApi(m_client);
    auto saveDeviceAlertSettingsCall = devicesApi.saveDeviceAlertSettings(changes);
    const auto result = co_await saveDeviceAlertSettingsCall;
    if (!guard || !m_alive || m_state.token != token)
        co_return std::nullopt;
    if (isOk(result)) {
        const DeviceAlertSettings stored = valueOf(result);
        update([&](AppState& s) { s.deviceAlertSettings = stored; });
        postNotice(appText(m_state.language, "settings_saved"));
        co_return std::nullopt;
    }
    const QString message = errorOf(result).message;
    update([&](AppState& s) {
        if (previous)
            s.deviceAlertSettings = previous;
        else
            s.deviceAlertSettings.reset();
    });
    postNotice(message, true);
    co_return message;
}

} // namespace orvex
