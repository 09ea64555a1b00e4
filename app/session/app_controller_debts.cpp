/*
 * Lets the user send one queued operation by hand or drop it from the outbox, and opens that
 * outbox and a few session callbacks to code outside the controller. A manual send and the bridge
 * mark operations in one shared set, m_inFlightOperationIds, and a manual send skips an id it
 * finds there. Once a manual send or a delete has taken an operation out, outboxSettled() runs.
 */
#include "app/session/app_controller.h"

#include "app/base/clock.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/net/outbox_engine.h"
#include "app/net/session_context.h"
#include "app/session/app_controller_p.h"

#include <QPointer>

#include <functional>

using namespace Qt::StringLiterals;

namespace orvex {

// The id is taken by value because the coroutine goes on after its caller returned, when a
// reference could dangle.
QCoro::Task<> AppController::sendPendingOperationNow(QString operationId)
{
    if (m_state.token.isEmpty() || m_inFlightOperationIds.contains(operationId))
        co_return;
    const auto found = std::find_if(m_state.outbox.cbegin(), m_state.outbox.cend(),
        [&operationId](const PendingOperation& op) { return op.opId == operationId; });
    if (found == m_state.outbox.cend())
        co_return;
    // Copied before the wait: the outbox may change while the request is out, which would leave
    // the iterator dangling.
    const PendingOperation op = *found;
    const QString token = m_state.token;
    m_inFlightOperationIds.insert(operationId);
    QPointer<AppController> guard(this);
    // Frees the id on both the normal and the throwing path. The controller may be destroyed
    // during the wait, hence the guard.
    const auto release = [guard, operationId] {
        if (guard)
            guard->m_inFlightOperationIds.remove(operationId);
    };
    CommandResult result = failedResult(ApiError{0, QString(), true, {}, {}});
    try {
        auto replayOperationCall = replayOperation(op);
        result = co_await replayOperationCall;
    } catch (...) {
        // Without this the id would stay marked after an exception, and later manual sends of it
        // would return at the top.
        release();
        throw;
    }
    release();
    // A different token means the session changed during the wait, so the outcome touches neither
    // the outbox nor the notices of the new one.
    if (!guard || !m_alive || m_state.token != token)
        co_return;
    const QString language = m_state.user && !m_state.user->lang.isEmpty() ? m_state.user->lang : m_state.language;
    const QString label = op.label.isEmpty() ? op.username : op.label;
    if (isOk(result)) {
        removePendingOperation(op.opId);
        hapticPulse();
        postNotice(appText(language, "done_prefix") + u": "_s + label);
    } else {
        const ApiError& error = errorOf(result);
        const QString message = error.message.isEmpty() ? appText(language, "error_occured") : error.message;
        // Told where the user looks in both cases: he pressed the button and waits for an answer.
        pushNotice(Notice{label + u": "_s + message, false, false, NoticeKind::warning});
        // A kept operation gets one more attempt counted and stays in the outbox, so nothing has
        // settled. Any other failure is final and removes it, just as a success does.
        if (manualSendKeepsOperation(error)) {
            bumpOperationAttempts(op);
            co_return;
        }
        removePendingOperation(op.opId);
    }
    auto settling = outboxSettled();
    co_await settling;
}

void AppController::deletePendingOperation(const QString& operationId)
{
    const bool listed = std::any_of(m_state.outbox.cbegin(), m_state.outbox.cend(),
        [&operationId](const PendingOperation& op) { return op.opId == operationId; });
    if (!listed)
        return;
    removePendingOperation(operationId);
    const QString language = m_state.user && !m_state.user->lang.isEmpty() ? m_state.user->lang : m_state.language;
    postNotice(appText(language, "pending_op_deleted"));
    detach(outboxSettled());
}

// --- the session's outbox as the areas' runners reach it

class AppController::OutboxBridge final : public OutboxEngine
{
public:
    // Holds a plain reference, so the bridge may be used only while the controller lives.
    explicit OutboxBridge(AppController& c) : m_c(c) { }

    QString newOperationId() override { return m_c.newOperationId(); }
    QCoro::Task<bool> enqueueOperation(PendingOperation operation) override
    {
        // The area tells the user itself what became of an operation the disk refused.
        return m_c.enqueueOperation(std::move(operation), false);
    }
    void removePendingOperation(const QString& operationId) override { m_c.removePendingOperation(operationId); }
    void markInFlight(const QString& operationId) override { m_c.m_inFlightOperationIds.insert(operationId); }
    void releaseInFlight(const QString& operationId) override { m_c.m_inFlightOperationIds.remove(operationId); }
    void scheduleRetry() override { m_c.scheduleOutboxRetry(); }

private:
    AppController& m_c;
};

OutboxEngine& AppController::outboxEngine()
{
    // Built on first use; later calls return the same bridge.
    if (!m_outbox)
        m_outbox = std::make_shared<OutboxBridge>(*this);
    return *m_outbox;
}

// The callbacks are matched by position. The two that take a QString, for the error and for the
// router name, would still compile if swapped.
void AppController::startSessionActions()
{
    const QPointer<AppController> guard(this);
    m_session->setActions({
        [guard]() -> QCoro::Task<> {
            if (guard)
                co_await guard->refreshCurrentUser(true);
        },
        [guard](ApiError error) -> QCoro::Task<> {
            if (guard)
                co_await guard->expireSession(std::move(error));
        },
        [guard](const QString& error) {
            // An unchanged text is skipped, which saves a state update.
            if (guard && guard->m_state.error != error)
                guard->update([&](AppState& s) { s.error = error; });
        },
        [guard](const QString& name) {
            if (guard && guard->m_state.routerName != name)
                guard->update([&](AppState& s) { s.routerName = name; });
        },
        [guard] {
            if (guard)
                guard->hapticPulse();
        },
    });
}

} // namespace orvex
