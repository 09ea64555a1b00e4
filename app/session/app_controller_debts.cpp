#include "app/session/app_controller.h"

#include "app/base/clock.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/debts/debts_api.h"
#include "app/debts/debts_cache.h"
#include "app/debts/debts_notifier.h"
#include "app/maps/located_subscribers.h"
#include "app/net/outbox_engine.h"
#include "app/session/app_controller_p.h"
#include "app/session/local_store.h"
#include "app/store/prefs_store.h"
#include "app/subscribers/subscriber_list.h"
#include "app/subscribers/subscribers_notifier.h"
#include <functional>

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<> AppController::sendPendingOperationNow(QString operationId)
{
    if (m_state.token.isEmpty() || m_inFlightOperationIds.contains(operationId))
        co_return;
    const auto found = std::find_if(m_state.outbox.cbegin(), m_state.outbox.cend(),
        [&operationId](const PendingOperation& op) { return op.opId == operationId; });
    if (found == m_state.outbox.cend())
        co_return;
    const PendingOperation op = *found;
    const QString token = m_state.token;
    m_inFlightOperationIds.insert(operationId);
    QPointer<AppController> guard(this);
    const auto release = [guard, operationId] {
        if (guard)
            guard->m_inFlightOperationIds.remove(operationId);
    };
    CommandResult result = failedResult(ApiError{0, QString(), true, {}, {}});
    try {
        auto replayOperationCall = replayOperation(op);
        result = co_await replayOperationCall;
    } catch (...) {
        release();
        throw;
    }
    release();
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
        if (manualSendKeepsOperation(error)) {
            bumpOperationAttempts(op);
            co_return;
        }
        removePendingOperation(op.opId);
    }
    if (!m_state.debtsRouterId().isEmpty()) {
        auto refreshDebtsCall = m_debts->refreshDebts(false);
        co_await refreshDebtsCall;
    }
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
    if (!m_state.debtsRouterId().isEmpty())
        detach(m_debts->refreshDebts(false));
}

// --- the debts area's operations run over this session

class AppController::DebtsBridge final : public DebtsHost, public OutboxEngine
{
public:
    explicit DebtsBridge(AppController& c)
        : m_c(c),
          m_reading{
              c.m_state.token, c.m_state.routerId, c.m_state.activeRouterId, c.m_state.routerName, c.m_state.language}
    { }

    bool sessionAlive() const override { return m_c.m_alive; }
    const DebtsReading& debtsReading() const override { return m_reading; }
    void setLoadError(const QString& error) override
    {
        if (m_c.m_state.error != error)
            m_c.update([&](AppState& s) { s.error = error; });
    }
    void setRouterName(const QString& name) override
    {
        if (m_c.m_state.routerName != name)
            m_c.update([&](AppState& s) { s.routerName = name; });
    }
    DebtReceiptSettings receiptSettings() const override
    {
        const WhatsAppTemplates& t = m_c.m_state.whatsAppTemplates;
        return {t.sendOnClear, t.clearTemplate, t.sendOnPartial, t.partialTemplate};
    }
    QCoro::Task<> reloadUser() override { return m_c.refreshCurrentUser(true); }
    QCoro::Task<> expireSession(ApiError error) override { return m_c.expireSession(std::move(error)); }
    QCoro::Task<> writeCacheInBackground(CacheWrite write) override
    {
        return m_c.m_store->writeCacheInBackground(std::move(write));
    }
    void loadLocatedFromCache() override { m_c.m_located->loadFromCache(); }
    QCoro::Task<> refreshLocated(bool force) override { return m_c.m_located->refresh(force); }
    void showNotice(const Notice& notice) override { m_c.pushNotice(notice); }
    void hapticPulse() override { m_c.hapticPulse(); }

    QString newOperationId() override { return m_c.newOperationId(); }
    QCoro::Task<bool> enqueueOperation(PendingOperation operation) override
    {
        // The debts area tells the user itself what became of an operation the disk refused.
        return m_c.enqueueOperation(std::move(operation), false);
    }
    void removePendingOperation(const QString& operationId) override { m_c.removePendingOperation(operationId); }
    void markInFlight(const QString& operationId) override { m_c.m_inFlightOperationIds.insert(operationId); }
    void releaseInFlight(const QString& operationId) override { m_c.m_inFlightOperationIds.remove(operationId); }
    void scheduleRetry() override { m_c.scheduleOutboxRetry(); }

private:
    AppController& m_c;
    DebtsReading m_reading;
};

void AppController::startDebts()
{
    m_debtsBridge = std::make_shared<DebtsBridge>(*this);
    m_debts = new DebtsNotifier(*m_session, *m_debtsBridge, *m_debtsBridge, m_store->prefs(), this);
    // The subscribers' cards mark what their debtors owe; a panel account's debts belong to another
    // router and mark nothing.
    m_subscribers->setDebtTextsMaker(
        [this] { return m_state.isPanelDebts() ? QHash<QString, QString>() : debtTextsOf(m_debts->state().debts); });
    connect(m_debts, &DebtsNotifier::changed, m_subscribers, [this](const DebtsState& before, const DebtsState& now) {
        if (!now.debts.isSharedWith(before.debts))
            m_subscribers->debtorsChanged();
    });
}

} // namespace orvex
