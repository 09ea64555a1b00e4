#include "app/session/app_controller.h"

#include "app/base/clock.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/debts/debt_operations.h"
#include "app/debts/debt_outbox.h"
#include "app/debts/debts_api.h"
#include "app/debts/debts_cache.h"
#include "app/debts/receipts.h"
#include "app/session/app_controller_p.h"
#include "app/session/local_store.h"
#include "app/store/prefs_store.h"
#include <QLoggingCategory>
#include <array>
#include <functional>

using namespace Qt::StringLiterals;

namespace orvex {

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
    loadLocatedFromCache();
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
    detach(m_store->writeCacheInBackground(
        [routerId, snapshot, owner = currentUserId()](PrefsStore& prefs, const std::function<bool()>& stillWanted) {
            saveDebtsCache(prefs, routerId, snapshot, owner, stillWanted);
        }));
    bool newDebtor = false;
    for (const Debtor& d : snapshot.debts)
        newDebtor = newDebtor || !before.contains(d.username);
    detach(refreshLocatedSubscribers(newDebtor));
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

// --- debt operations

struct AppController::DebtRun
{
    QString routerId; // the router the user confirmed the operation for
    QString busyKey;
    std::function<QCoro::Task<CommandResult>()> request;
    std::function<DebtsList(const DebtsList&)> optimistic; // runDebtOperation only
    QString successText;
    std::optional<PendingOperation> operation;
    bool quiet = false;
    // Called after a success; gives the text to show in place of the success text.
    std::function<std::optional<QString>()> successBuilder;
    // Called after a success, before the reload (the receipts).
    std::function<void()> afterSuccess;
};

namespace {
// Releases a run's busy key and in-flight id however the run ends, the controller permitting.
struct DebtRunRelease
{
    QPointer<AppController> controller;
    std::function<void()> release;
    ~DebtRunRelease()
    {
        if (controller && release)
            release();
    }
};

// A partial payment's reply carries the receipt status; the runners only need success or failure.
QCoro::Task<CommandResult> partialPaymentCommand(QCoro::Task<ApiResult<QString>> task, std::shared_ptr<QString> wa)
{
    const ApiResult<QString> result = co_await task;
    if (!isOk(result))
        co_return failedResult(errorOf(result));
    *wa = valueOf(result);
    co_return okResult();
}
} // namespace

bool AppController::takeDebtBusyKey(const QString& key)
{
    if (m_state.busyKeys.contains(key))
        return false;
    update([&](AppState& s) { s.busyKeys.insert(key); });
    return true;
}

void AppController::releaseDebtRun(const QString& key, const QString& operationId)
{
    if (!operationId.isEmpty())
        m_inFlightOperationIds.remove(operationId);
    if (!m_alive || !m_state.busyKeys.contains(key))
        return;
    update([&](AppState& s) { s.busyKeys.remove(key); });
}

std::optional<Debtor> AppController::shownDebtor(const QString& routerId, const QString& username) const
{
    if (routerId != m_state.debtsRouterId())
        return std::nullopt;
    for (const Debtor& d : m_state.debts)
        if (d.username == username)
            return d;
    return std::nullopt;
}

void AppController::sendClearReceiptIfWanted(const Debtor& debtor)
{
    if (!isCollector() && m_state.whatsAppTemplates.sendOnClear)
        sendClearReceipt(debtor);
}

void AppController::postQueuedNotice(const PendingOperation& operation)
{
    pushNotice(
        Notice{appText(m_state.language, operation.replaySafe ? "op_queued_pending_sync" : "op_queued_manual_sync"),
            false, false, NoticeKind::info});
}

void AppController::postDebtFailure(const ApiError& error)
{
    // A refused write must reach the screen: the rollback alone is easily missed.
    const QString text = error.message.trimmed().isEmpty() ? u"Unexpected error"_s : error.message;
    pushNotice(Notice{text, false, false, NoticeKind::error});
}

QString AppController::debtorLabel(const QString& username) const
{
    for (const Debtor& d : m_state.debts)
        if (d.username == username)
            return d.displayName.isEmpty() ? username : d.displayName;
    return username;
}

QCoro::Task<> AppController::runDebtOperation(DebtRun run)
{
    if (m_state.token.isEmpty() || run.routerId.isEmpty() || m_state.busyKeys.contains(run.busyKey))
        co_return;
    const QString token = m_state.token;
    const DebtsList before{m_state.debts, m_state.debtsSummary};
    // An operation confirmed for another router's list leaves the list on screen alone.
    const bool onShownList = run.routerId == m_state.debtsRouterId();
    const bool optimistic = onShownList && !isCollector() && run.optimistic;
    const QString opId = run.operation ? run.operation->opId : QString();
    update([&](AppState& s) {
        if (optimistic) {
            const DebtsList changed = run.optimistic(before);
            s.debts = changed.debts;
            s.debtsSummary = changed.summary;
        }
        s.busyKeys.insert(run.busyKey);
    });
    if (optimistic)
        saveDebtsCache(*m_store->prefs(), run.routerId,
            DebtsSnapshot{{run.routerId, m_state.routerName}, m_state.debtsSummary, m_state.debts, 0, {}});
    hapticPulse();
    QPointer<AppController> guard(this);
    DebtRunRelease release{guard, [this, key = run.busyKey, opId] { releaseDebtRun(key, opId); }};
    if (run.operation) {
        m_inFlightOperationIds.insert(opId);
        auto enqueueCall = enqueueOperation(*run.operation);
        co_await enqueueCall;
        if (!guard || !m_alive)
            co_return;
    }
    auto requestCall = run.request();
    const CommandResult result = co_await requestCall;
    if (!guard || !m_alive || m_state.token != token)
        co_return;
    const bool stillShown = run.routerId == m_state.debtsRouterId();

    if (isOk(result)) {
        if (run.operation)
            removePendingOperation(opId);
        if (isCollector())
            postNotice(appText(m_state.language, "col_sent"));
        else if (!run.quiet)
            postNotice(appText(m_state.language, run.successText));
        if (run.afterSuccess)
            run.afterSuccess();
        if (stillShown) {
            auto refreshCall = refreshDebts(false);
            co_await refreshCall;
        }
        co_return;
    }
    const ApiError& error = errorOf(result);
    if (run.operation && error.offline) {
        postQueuedNotice(*run.operation);
        scheduleOutboxRetry();
        co_return;
    }
    if (run.operation)
        removePendingOperation(opId);
    if (isCollector() && error.code == 403)
        detach(refreshCurrentUser(true));
    if (optimistic && stillShown) {
        update([&](AppState& s) {
            s.debts = before.debts;
            s.debtsSummary = before.summary;
        });
        saveDebtsCache(*m_store->prefs(), run.routerId,
            DebtsSnapshot{{run.routerId, m_state.routerName}, before.summary, before.debts, 0, {}});
    }
    postDebtFailure(error);
    if (stillShown) {
        auto refreshCall = refreshDebts(false);
        co_await refreshCall;
    }
}

QCoro::Task<> AppController::runDebtRequest(DebtRun run)
{
    if (m_state.token.isEmpty() || run.routerId.isEmpty() || !takeDebtBusyKey(run.busyKey))
        co_return;
    const QString token = m_state.token;
    const QString opId = run.operation ? run.operation->opId : QString();
    QPointer<AppController> guard(this);
    DebtRunRelease release{guard, [this, key = run.busyKey, opId] { releaseDebtRun(key, opId); }};
    if (run.operation) {
        m_inFlightOperationIds.insert(opId);
        auto enqueueCall = enqueueOperation(*run.operation);
        co_await enqueueCall;
        if (!guard || !m_alive)
            co_return;
    }
    auto requestCall = run.request();
    const CommandResult result = co_await requestCall;
    if (!guard || !m_alive || m_state.token != token)
        co_return;

    if (isOk(result)) {
        if (run.operation)
            removePendingOperation(opId);
        hapticPulse();
        std::optional<QString> built;
        if (run.successBuilder)
            built = run.successBuilder();
        postNotice(built ? *built : appText(m_state.language, run.successText));
        if (run.afterSuccess)
            run.afterSuccess();
        if (run.routerId == m_state.debtsRouterId()) {
            auto refreshCall = refreshDebts(false);
            co_await refreshCall;
        }
        co_return;
    }
    const ApiError& error = errorOf(result);
    if (run.operation && error.offline) {
        postQueuedNotice(*run.operation);
        scheduleOutboxRetry();
        co_return;
    }
    if (run.operation)
        removePendingOperation(opId);
    postDebtFailure(error);
    if (isCollector() && error.code == 403)
        detach(refreshCurrentUser(true));
}

std::function<void()> AppController::clearReceiptOfLastItem(const QString& routerId, const QString& username)
{
    // Only the payment of a debtor's last unpaid item clears his debt.
    const std::optional<Debtor> debtor = shownDebtor(routerId, username);
    if (!debtor || debtor->unpaidItems.size() > 1)
        return {};
    QPointer<AppController> guard(this);
    return [guard, paid = *debtor] {
        if (guard)
            guard->sendClearReceiptIfWanted(paid);
    };
}

QCoro::Task<> AppController::markMonthPaid(
    QString routerId, QString username, QString monthKey, QString label, QString rowUsername, QString itemId)
{
    PendingOperation op = newDebtOperation(
        debtops::markMonthPaid, newOperationId(), routerId, username, label, monthPaidArgs(monthKey, rowUsername));
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::month(username, monthKey, rowUsername, itemId);
    run.request = [api = DebtsApi(m_client), routerId, username, monthKey, rowUsername, opId = op.opId] {
        return api.markMonthPaid(routerId, username, monthKey, rowUsername, opId);
    };
    run.optimistic = [username, matcher = monthItemMatcher(monthKey, rowUsername, itemId)](
                         const DebtsList& list) { return removeDebtItems(list, username, matcher); };
    run.operation = std::move(op);
    run.quiet = true;
    run.afterSuccess = clearReceiptOfLastItem(routerId, username);
    auto running = runDebtOperation(std::move(run));
    co_await running;
}

QCoro::Task<> AppController::markSpecialPaid(QString routerId, QString username, QString debtId, QString label)
{
    PendingOperation op = newDebtOperation(
        debtops::markSpecialPaid, newOperationId(), routerId, username, label, specialPaidArgs(debtId));
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::special(username, debtId);
    run.request = [api = DebtsApi(m_client), routerId, username, debtId, opId = op.opId] {
        return api.markSpecialPaid(routerId, username, debtId, opId);
    };
    run.optimistic = [username, matcher = specialItemMatcher(debtId)](
                         const DebtsList& list) { return removeDebtItems(list, username, matcher); };
    run.operation = std::move(op);
    run.quiet = true;
    run.afterSuccess = clearReceiptOfLastItem(routerId, username);
    auto running = runDebtOperation(std::move(run));
    co_await running;
}

QCoro::Task<> AppController::payRemaining(QString routerId, QString username, qint64 expectedFull)
{
    PendingOperation op = newDebtOperation(debtops::payRemaining, newOperationId(), routerId, username,
        debtorLabel(username), payRemainingArgs(expectedFull));
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::payAll(username);
    run.request = [api = DebtsApi(m_client), routerId, username, expectedFull, opId = op.opId] {
        return api.payRemaining(routerId, username, opId, expectedFull);
    };
    run.optimistic = [username](const DebtsList& list) { return removeDebtor(list, username); };
    run.operation = std::move(op);
    run.successText = u"payment_recorded_success"_s;
    if (const std::optional<Debtor> debtor = shownDebtor(routerId, username)) {
        QPointer<AppController> guard(this);
        run.afterSuccess = [guard, paid = *debtor] {
            if (guard)
                guard->sendClearReceiptIfWanted(paid);
        };
    }
    auto running = runDebtOperation(std::move(run));
    co_await running;
}

QCoro::Task<> AppController::applyPartialPayment(QString routerId, QString username, qint64 amount)
{
    // The receipt is built from the debt as it stands before the payment.
    const std::optional<Debtor> debtor = shownDebtor(routerId, username);
    const PartialReceipt receipt = debtor ? preparePartialReceipt(username, amount) : PartialReceipt{};
    const bool clears
        = debtor && !isCollector() && amount >= debtor->totalDebtFull && m_state.whatsAppTemplates.sendOnClear;
    const QString language = m_state.language;
    const QString waPhone = receipt.phone;
    const QString waMessage = receipt.message;
    PendingOperation op = newDebtOperation(debtops::applyPartialPayment, newOperationId(), routerId, username,
        debtorLabel(username), partialPaymentArgs(amount, waPhone, waMessage));
    auto wa = std::make_shared<QString>();
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::partial(username);
    run.request = [api = DebtsApi(m_client), routerId, username, amount, waPhone, waMessage, opId = op.opId, wa] {
        return partialPaymentCommand(api.applyPartialPayment(routerId, username, amount, opId, waPhone, waMessage), wa);
    };
    run.operation = std::move(op);
    run.successText = isCollector() ? u"col_sent"_s : u"partial_payment_recorded"_s;
    if (receipt.prepared) {
        const bool built = !waMessage.isEmpty();
        run.successBuilder = [language, built, wa]() -> std::optional<QString> {
            return appText(language, partialReceiptTextKey(built, *wa));
        };
    }
    if (clears) {
        QPointer<AppController> guard(this);
        run.afterSuccess = [guard, paid = *debtor] {
            if (guard && !guard->isCollector())
                guard->sendClearReceipt(paid);
        };
    }
    auto running = runDebtRequest(std::move(run));
    co_await running;
}

QCoro::Task<> AppController::addSpecialDebt(
    QString routerId, qint64 amount, QString displayName, QString note, QString phoneNumber, QString username)
{
    // The queued entry's label names him in notices and the outbox page, by user name without a name.
    PendingOperation op = newDebtOperation(debtops::addSpecialDebt, newOperationId(), routerId, username,
        displayName.isEmpty() ? username : displayName, addSpecialDebtArgs(amount, note, displayName, phoneNumber));
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::addSpecial(username);
    run.request
        = [api = DebtsApi(m_client), routerId, username, amount, note, displayName, phoneNumber, opId = op.opId] {
              return api.addSpecialDebt(routerId, username, amount, note, displayName, phoneNumber, opId);
          };
    run.operation = std::move(op);
    run.successText = u"debt_added_success"_s;
    auto running = runDebtRequest(std::move(run));
    co_await running;
}

QCoro::Task<> AppController::deleteSpecialDebt(QString routerId, QString debtId, QString username)
{
    removePendingOperation(debtId);
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::deleteSpecial(username, debtId);
    run.request = [api = DebtsApi(m_client), routerId, username, debtId] {
        return api.deleteSpecialDebt(routerId, username, debtId);
    };
    run.optimistic = [username, matcher = specialItemMatcher(debtId)](
                         const DebtsList& list) { return removeDebtItems(list, username, matcher); };
    run.successText = u"debt_deleted_success"_s;
    auto running = runDebtOperation(std::move(run));
    co_await running;
}

QCoro::Task<> AppController::undoMonthPaid(QString routerId, QString username, QString monthKey, QString rowUsername)
{
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::undoMonth(username, monthKey, rowUsername);
    run.request = [api = DebtsApi(m_client), routerId, username, monthKey, rowUsername] {
        return api.undoMonthPaid(routerId, username, monthKey, rowUsername);
    };
    run.successText = u"payment_undone_success"_s;
    auto running = runDebtRequest(std::move(run));
    co_await running;
}

QCoro::Task<> AppController::undoSpecialPaid(QString routerId, QString username, QString debtId)
{
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::undoSpecial(username, debtId);
    run.request = [api = DebtsApi(m_client), routerId, username, debtId] {
        return api.undoSpecialPaid(routerId, username, debtId);
    };
    run.successText = u"payment_undone_success"_s;
    auto running = runDebtRequest(std::move(run));
    co_await running;
}

QCoro::Task<> AppController::editSpecialDebt(
    QString routerId, qint64 amount, QString debtId, QString note, QString username)
{
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::editSpecial(username, debtId);
    run.request = [api = DebtsApi(m_client), routerId, username, debtId, amount, note] {
        return api.editSpecialDebt(routerId, username, debtId, amount, note);
    };
    run.successText = u"debt_updated_success"_s;
    auto running = runDebtRequest(std::move(run));
    co_await running;
}

QCoro::Task<> AppController::toggleDebtorUser(QString username)
{
    const QString routerId = m_state.routerId;
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::toggle(username);
    run.request = [api = DebtsApi(m_client), routerId, username] { return api.toggleDebtorUser(routerId, username); };
    run.successText = u"user_status_toggled_success"_s;
    auto running = runDebtRequest(std::move(run));
    co_await running;
}

void AppController::setStateText(const QString& text)
{
    if (m_state.debtsQuery == text)
        return;
    update([&](AppState& s) { s.debtsQuery = text; });
}

void AppController::changeSortMode(SortMode mode)
{
    update([&](AppState& s) { s.sortMode = mode; });
    m_store->setText(QString(storekeys::sortMode), sortModeStoredText(mode));
}

} // namespace orvex
