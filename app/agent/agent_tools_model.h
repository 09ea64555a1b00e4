#pragma once

#include "app/agent/agent_api.h"

#include "app/net/session_context.h"
#include <QDateTime>

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvex {

// The agent tools screen's state: the router's agent info, the one action runner of the tools and
// the speed tool's unlock, which lives in memory only, as long as this state.
class AgentToolsModel final : public QObject
{
    Q_OBJECT
public:
    explicit AgentToolsModel(SessionContext& session, QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<AgentInfo>& info() const { return m_info; }

    // Loads the agent info of the current router; a reply for another router is dropped.
    QCoro::Task<> loadInfo();
    // Runs one command for the current router with the busy mark: its data on success (after
    // `succeeded`, and a reload unless `reload` is false), none otherwise (after `failed`).
    QCoro::Task<std::optional<JsonObject>> runAgentAction(QString action, AgentFields data = {}, bool reload = true);
    // The same with transport options, for tools that run their own busy state.
    QCoro::Task<ApiResult<JsonObject>> send(QString action, AgentFields data = {}, AgentActionOptions options = {});

    bool speedToolUnlocked() const;
    const QString& mikrotikPassword() const { return m_mikrotikPassword; }
    const std::optional<QDateTime>& speedToolUnlockedUntil() const { return m_unlockedUntil; }
    // The backend accepted `password`: unlocked for 15 minutes from now.
    void recordUnlock(const QString& password);

    QString routerId() const;
    SessionContext* session() const { return m_session; }

signals:
    void changed();
    // An action's outcome, to be shown: the reply's message (or the completed text), the failure's.
    void succeeded(const QString& message);
    void failed(const QString& message);

private:
    QPointer<SessionContext> m_session;
    bool m_loading = true;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<AgentInfo> m_info;
    QString m_mikrotikPassword;
    std::optional<QDateTime> m_unlockedUntil;
    int m_loadSerial = 0;
};

// The success message of an action reply: its "message", or the completed text when empty.
QString agentActionMessage(const JsonObject& data, const QString& language);

} // namespace orvex
