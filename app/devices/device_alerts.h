#pragma once

#include "app/devices/device_alert_settings.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvex {

class BackendClient;
class SessionContext;
class SessionRegistry;

// The signed-in manager's device alert settings: none until loaded, forgotten when another user
// (or nobody) signs in. A reply for a session that ended meanwhile is dropped. UI thread.
class DeviceAlerts final : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kSessionPartName = "DeviceAlerts";

    explicit DeviceAlerts(SessionContext& session, QObject* parent = nullptr);

    const std::optional<DeviceAlertSettings>& settings() const { return m_settings; }
    bool loading() const { return m_loading; }

    // Loads the settings of a signed-in manager (a collector has none); one load at a time.
    QCoro::Task<> load();
    // Shows `changes` over the held settings at once and saves them. None: saved (or nobody
    // signed in); otherwise the message for the screen, with the previous settings shown again.
    // Saves go out one after another, in the order asked, so the backend keeps the last one.
    QCoro::Task<std::optional<QString>> save(JsonObject changes);

signals:
    void changed();
    void saveSettled();

private:
    void followSession();
    bool sameSession(const std::shared_ptr<BackendClient>& client, int generation) const;

    SessionContext& m_session;
    std::optional<DeviceAlertSettings> m_settings;
    bool m_loading = false;
    QString m_userId;
    int m_generation = 0;
    bool m_sending = false;
    int m_savesStarted = 0;
    int m_savesAsked = 0; // saves asked and not yet answered
};

// The devices area's part of the session: its alert settings, loaded when a session starts.
void registerDevicesSession(SessionRegistry& registry, SessionContext& session);

} // namespace orvex
