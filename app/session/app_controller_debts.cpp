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
#include <QLoggingCategory>
#include <functional>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
// The debts list goes to the account's cache on the cache worker, in order with the other writes.
void writeDebtsCacheLater(
    LocalStore& store, const QString& routerId, const DebtsSnapshot& snapshot, const QString& owner)
{
    detach(store.writeCacheInBackground(
        [routerId, snapshot, owner](PrefsStore& prefs, const std::function<bool()>& stillWanted) {
            saveDebtsCache(prefs, routerId, snapshot, owner, stillWanted);
        }));
}
} // namespace

Q_DECLARE_LOGGING_CATEGORY(lcController)

QCoro::Task<> AppController::refreshPendingCollections()
{
    const auto& user = m_state.user;
    if (!user || user->isCollector() || !user->collectorsEnabled || m_state.token.isEmpty())
        co_return;
    const QString routerId = m_state.debtsRouterId();
    if (routerId.isEmpty())
        co_return;
    QPointer<AppController> guard(this);
    const DebtsApi debtsApi(m_client);
    auto fetchPendingCollectionsCall = debtsApi.fetchPendingCollections(false);
    const auto result = co_await fetchPendingCollectionsCall;
    if (!guard || !m_alive || m_state.debtsRouterId() != routerId || !isOk(result))
        co_return;
    int count = 0;
    QMap<QString, qint64> byUser;
    for (const CollectionRequest& request : valueOf(result).collections) {
        if (request.routerId != routerId || request.status != u"pending")
            continue;
        ++count;
        byUser[request.username] += request.amount;
    }
    update([&](AppState& s) {
        s.pendingCollections = count;
        s.pendingByUser = byUser;
    });
}

QCoro::Task<> AppController::refreshDebts(bool showLoading)
{
    const QString token = m_state.token;
    const QString routerId = m_state.debtsRouterId();
    if (token.isEmpty() || routerId.isEmpty())
        co_return;
    m_located->loadFromCache();
    QPointer<AppController> guard(this);

    if (m_state.isPanelDebts() && m_panelDebtsSync) {
        if (m_state.debts.isEmpty())
            update([&](AppState& s) { s.debtsLoading = showLoading; });
        const PanelDebtsSync sync = m_panelDebtsSync;
        // A failed panel sync must not stop the load: the backend still holds the
        // last synced debts.
        try {
            auto syncCall = sync(false);
            co_await syncCall;
        } catch (const std::exception& e) {
            qCWarning(lcController) << "panel debts sync failed:" << e.what();
        } catch (...) {
            qCWarning(lcController) << "panel debts sync failed";
        }
        if (!guard || !m_alive || m_state.token != token || m_state.debtsRouterId() != routerId) {
            if (guard && m_alive && m_state.debtsLoading && m_state.debtsRouterId() == routerId)
                update([](AppState& s) { s.debtsLoading = false; });
            co_return;
        }
    }

    update([&](AppState& s) {
        s.debtsLoading = showLoading && s.debts.isEmpty();
        s.debtsRefreshing = !s.debts.isEmpty();
        s.error.clear();
    });
    const DebtsApi debtsApi(m_client);
    auto fetchDebtsCall = debtsApi.fetchDebts(routerId);
    const auto result = co_await fetchDebtsCall;
    // The load started by a token or router change brings the right debts.
    if (!guard || !m_alive || m_state.token != token || m_state.debtsRouterId() != routerId)
        co_return;

    if (!isOk(result)) {
        const ApiError& error = errorOf(result);
        if (isCollector() && error.code == 401) {
            auto expireSessionCall = expireSession(error);
            co_await expireSessionCall;
            co_return;
        }
        update([&](AppState& s) {
            s.debtsLoading = false;
            s.debtsRefreshing = false;
            s.error = error.message;
        });
        co_return;
    }

    DebtsSnapshot snapshot = valueOf(result);
    const QString name = snapshot.router.name.isEmpty() ? m_state.routerName : snapshot.router.name;
    if (snapshot.router.id.isEmpty())
        snapshot.router = DebtsRouter{routerId, name};
    QSet<QString> before;
    for (const Debtor& d : m_state.debts)
        before.insert(d.username);
    const bool panel = m_state.isPanelDebts();
    update([&](AppState& s) {
        s.debtsLoading = false;
        s.debtsRefreshing = false;
        s.debts = snapshot.debts;
        s.debtsSummary = snapshot.summary;
        s.pendingCollections = int(snapshot.pendingCollections);
        s.pendingByUser = snapshot.pendingByUser;
        if (!panel)
            s.routerName = name;
    });
    writeDebtsCacheLater(*m_store, routerId, snapshot, currentUserId());
    bool newDebtor = false;
    for (const Debtor& d : snapshot.debts)
        newDebtor = newDebtor || !before.contains(d.username);
    detach(m_located->refresh(newDebtor));
}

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
        auto refreshDebtsCall = refreshDebts(false);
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
        detach(refreshDebts(false));
}

// --- the debts area's operations run over this session

class AppController::DebtsBridge final : public DebtsHost, public OutboxEngine
{
public:
    explicit DebtsBridge(AppController& c)
        : m_c(c),
          m_reading{c.m_state.token, c.m_state.routerId, c.m_state.activeRouterId, c.m_state.routerName,
              c.m_state.language, c.m_state.debts, c.m_state.debtsSummary, c.m_state.busyKeys,
              c.m_state.debtSubscribersQuery, c.m_state.debtsQuery}
    { }

    bool sessionAlive() const override { return m_c.m_alive; }
    const DebtsReading& debtsReading() const override { return m_reading; }
    void changeDebts(const std::function<void(DebtsFields&)>& change) override
    {
        m_c.update([&](AppState& s) {
            DebtsFields fields{s.debts, s.debtsSummary, s.busyKeys, s.debtSubscribers, s.debtSubscribersLoading,
                s.debtSubscribersQuery, s.debtsQuery, s.sortMode};
            change(fields);
        });
    }
    DebtReceiptSettings receiptSettings() const override
    {
        const WhatsAppTemplates& t = m_c.m_state.whatsAppTemplates;
        return {t.sendOnClear, t.clearTemplate, t.sendOnPartial, t.partialTemplate};
    }
    QCoro::Task<> reloadDebts() override { return m_c.refreshDebts(false); }
    QCoro::Task<> reloadUser() override { return m_c.refreshCurrentUser(true); }
    void showNotice(const Notice& notice) override { m_c.pushNotice(notice); }
    void hapticPulse() override { m_c.hapticPulse(); }
    void writeDebtsCache(const QString& routerId, const DebtsSnapshot& snapshot, const QString& owner) override
    {
        writeDebtsCacheLater(*m_c.m_store, routerId, snapshot, owner);
    }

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
}

} // namespace orvex
