/*
 * Loads the current router's agent info, runs the tools' commands and keeps the time-limited
 * unlock of the speed tool. runAgentAction() wraps send() with the busy mark and the outcome
 * signals, and then starts loadInfo() so that the shown info follows the change. The object may be
 * deleted while a request is under way, so each coroutine that touches members after a wait first
 * checks a QPointer to itself.
 */
#include "app/agent/agent_tools_model.h"

#include "app/agent/agent_rules.h"
#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/net/session_context.h"

using namespace Qt::StringLiterals;

namespace orvex {

AgentToolsModel::AgentToolsModel(SessionContext& session, QObject* parent) : QObject(parent), m_session(&session) { }

QString AgentToolsModel::routerId() const
{
    return m_session ? m_session->router().id : QString();
}

QString agentActionMessage(const JsonObject& data, const QString& language)
{
    const QString message = textOf(member(data, "message")).trimmed();
    return message.isEmpty() ? appText(language, "action_completed") : message;
}

QCoro::Task<> AgentToolsModel::loadInfo()
{
    QPointer<AgentToolsModel> self(this);
    const QString router = routerId();
    if (router.isEmpty() || !m_session) {
        m_loading = false;
        m_error = appText(m_session ? m_session->language() : u"ar"_s, "no_router_selected");
        emit changed();
        co_return;
    }
    // The router check alone cannot tell two loads of the same router apart; the serial lets the
    // latest one win even if its reply comes first.
    const int serial = ++m_loadSerial;
    m_loading = true;
    m_error.reset();
    emit changed();
    auto loading = AgentApi(m_session->client()).info(router);
    const ApiResult<AgentInfo> reply = co_await loading;
    // A later load, or a reply about a router that is no longer the current one, is not shown.
    if (!self || !m_session || routerId() != router || serial != m_loadSerial)
        co_return;
    // Reached by the current load alone, so a dropped reply cannot clear the mark of a newer one.
    // On failure the info of an earlier load stays in place beside the error.
    m_loading = false;
    if (reply.isFailure())
        m_error = reply.error().message;
    else
        m_info = reply.value();
    emit changed();
}

QCoro::Task<ApiResult<JsonObject>> AgentToolsModel::send(QString action, AgentFields data, AgentActionOptions options)
{
    // Without a session or client the caller gets an ordinary failure and needs no case of its
    // own.
    if (!m_session || !m_session->client())
        co_return ApiFailure{ApiError::transportFailure()};
    auto sending = AgentApi(m_session->client()).action(routerId(), action, std::move(data), options);
    co_return co_await sending;
}

QCoro::Task<std::optional<JsonObject>> AgentToolsModel::runAgentAction(QString action, AgentFields data, bool reload)
{
    QPointer<AgentToolsModel> self(this);
    // This return emits neither signal, so a caller sees just the empty result.
    if (routerId().isEmpty())
        co_return std::nullopt;
    m_busy = true;
    emit changed();
    auto sending = send(action, std::move(data));
    const ApiResult<JsonObject> reply = co_await sending;
    if (!self)
        co_return std::nullopt;
    m_busy = false;
    emit changed();
    if (reply.isFailure()) {
        // A failed action on live service must never pass unseen.
        emit failed(reply.error().message);
        co_return std::nullopt;
    }
    emit succeeded(agentActionMessage(reply.value(), m_session ? m_session->language() : u"ar"_s));
    // The reload is not awaited: the caller gets the reply's data while the info may still be the
    // old one.
    if (reload)
        detach(loadInfo());
    co_return reply.value();
}

bool AgentToolsModel::speedToolUnlocked() const
{
    // Worked out from the clock on each call. No signal marks the end of the period, so a view has
    // to ask again.
    return speedToolUnlockedAt(m_mikrotikPassword, m_unlockedUntil, appClock().now());
}

void AgentToolsModel::recordUnlock(const QString& password)
{
    m_mikrotikPassword = password;
    // Each accepted password starts the full 900 seconds anew.
    m_unlockedUntil = appClock().now().addSecs(kSpeedToolUnlockPeriod.count());
    emit changed();
}

} // namespace orvex
