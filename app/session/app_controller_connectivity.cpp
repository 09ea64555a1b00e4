// Connectivity probe, the 45 s refresh, lifecycle pauses, pending collections
// and the outbox.

#include "app/session/app_controller.h"

#include "app/base/clock.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/net/session_registry.h"
#include "app/session/app_controller_p.h"
#include "app/session/local_store.h"

#include <algorithm>
#include <array>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace orvex {

namespace {
// Waits between retry rounds, indexed by m_outboxRetryStep: step 0 waits 8 s, step 4 and beyond
// 180 s.
constexpr std::array<std::chrono::seconds, 5> kOutboxRetryDelays{8s, 20s, 45s, 90s, 180s};
constexpr qint64 kMaxReplayAttempts = 12;

// Failures that may pass: the backend was not reached, had a server error, or
// did not know the operation yet. Anything else is a rejection.
bool isTransientReplayFailure(const ApiError& error)
{
    return error.offline || error.code >= 500 || error.code == 404 || error.code == 409 || error.code == 423;
}

bool containsOperation(const QList<PendingOperation>& list, const QString& opId)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const PendingOperation& op) { return op.opId == opId; });
}

// The timer is returned stopped, and its owner deletes it as a child object. The real interval is
// set by setTimerInterval from the logical one, which callers also note on the app clock.
QTimer* makeTimer(QObject* owner, std::chrono::milliseconds logical, bool singleShot)
{
    auto* timer = new QTimer(owner);
    timer->setSingleShot(singleShot);
    setTimerInterval(*timer, logical);
    return timer;
}
} // namespace

// Replaces a running timer, probes at once and then every 6 s. Calling it again therefore restarts
// the cycle and does not add a second timer.
void AppController::startConnectivityTimer()
{
    delete std::exchange(m_connectivityTimer, nullptr);
    if (!m_alive)
        return;
    detach(checkConnectivity());
    m_connectivityTimer = makeTimer(this, 6s, false);
    connect(m_connectivityTimer, &QTimer::timeout, this, [this] {
        appClock().noteWait(6s);
        detach(checkConnectivity());
    });
    appClock().noteWait(6s);
    m_connectivityTimer->start();
}

// One cycle fails only if two probes 250 ms apart both fail, and the state goes offline at the
// third failed cycle in a row. With quick failures at 0, 6 and 12 s, that is about 12 s after the
// first. A single success resets the count and sets the state online.
QCoro::Task<> AppController::checkConnectivity()
{
    // A slow look-up must not pile cycles on top of each other.
    if (m_probeRunning)
        co_return;
    m_probeRunning = true;
    QPointer<AppController> guard(this);
    // The copy lives in the coroutine frame, so the callable stays valid while it runs even if the
    // controller is destroyed.
    const InternetProbe probe = m_options.probe;
    bool ok = co_await probe();
    if (!guard)
        co_return;
    if (!ok) {
        auto pause = delay(250ms, this);
        if (!co_await pause || !guard)
            co_return;
        ok = co_await probe();
        if (!guard)
            co_return;
    }
    m_probeRunning = false;
    if (!m_alive)
        co_return;
    if (ok) {
        m_failedProbes = 0;
        setOnline(true);
    } else {
        ++m_failedProbes;
        if (m_failedProbes >= 3)
            setOnline(false);
    }
}

// Acts on a change only. Without the comparison, each successful cycle would start another outbox
// replay.
void AppController::setOnline(bool online)
{
    if (m_state.online == online)
        return;
    update([&](AppState& s) { s.online = online; });
    if (online)
        detach(replayOutbox());
}

// The first tick comes after 45 s, not at once. A collector's tick reloads just the current user;
// for others the managerTick hooks decide what is refreshed.
void AppController::startRefreshTimer()
{
    delete std::exchange(m_refreshTimer, nullptr);
    if (!m_alive)
        return;
    m_refreshTimer = makeTimer(this, 45s, false);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        appClock().noteWait(45s);
        if (isCollector()) {
            detach(refreshCurrentUser(false));
            return;
        }
        for (const SessionHooks& hooks : m_registry.hooks())
            if (hooks.managerTick)
                hooks.managerTick();
    });
    appClock().noteWait(45s);
    m_refreshTimer->start();
}

void AppController::onResumed()
{
    // Failures counted before the pause must not add up with those after it.
    m_failedProbes = 0;
    startConnectivityTimer();
    // Started directly, because setOnline replays only when the state turns from offline to
    // online.
    detach(replayOutbox());
    startRefreshTimer();
    detach(refreshCurrentUser(false));
    for (const SessionHooks& hooks : m_registry.hooks())
        if (hooks.resumed)
            hooks.resumed();
}

// Stops the two periodic timers; a pending outbox retry timer keeps running.
void AppController::onPaused()
{
    delete std::exchange(m_connectivityTimer, nullptr);
    delete std::exchange(m_refreshTimer, nullptr);
}

void AppController::refreshAfterRouterChange()
{
    for (const SessionHooks& hooks : m_registry.hooks())
        if (hooks.routerKept)
            hooks.routerKept();
}

QCoro::Task<> AppController::outboxSettled()
{
    auto waiting = startEachThenWait(m_registry.hooks(), &SessionHooks::outboxSettled,
        [](const SessionHooks& hooks) { return hooks.outboxSettled(); });
    co_await waiting;
}

// Sends the waiting operations one after another, one run at a time. Normally only those marked
// replaySafe go out; force includes the others as well. Accepted and finally rejected operations
// leave the outbox, and either outcome triggers outboxSettled once at the end.
QCoro::Task<> AppController::replayOutbox(bool force)
{
    if (m_replayRunning || m_state.token.isEmpty())
        co_return;
    // Copies are collected first, because m_state.outbox is changed by the removals and attempt
    // counts while the loop below is suspended.
    QList<PendingOperation> selected;
    for (const PendingOperation& op : m_state.outbox) {
        if (!m_registry.outboxKind(op.kind)) {
            // Kept, never counted as sent; the user hears of it once per run.
            if (!m_reportedUnknownOperations.contains(op.opId)) {
                m_reportedUnknownOperations.insert(op.opId);
                const QString what = op.label.isEmpty() ? op.kind : op.label;
                pushNotice(Notice{what + u": "_s + appText(m_state.language, "queued_operation_unknown"), false, false,
                    NoticeKind::warning});
            }
            continue;
        }
        // An operation already in flight is skipped so that it is not sent twice, and one
        // belonging to another owner waits for its own session.
        if ((force || op.replaySafe) && !m_inFlightOperationIds.contains(op.opId) && op.owner == outboxOwnerOf(m_state))
            selected.append(op);
    }
    if (selected.isEmpty())
        co_return;

    m_replayRunning = true;
    QPointer<AppController> guard(this);
    const QString token = m_state.token;
    bool reloadDebts = false;
    for (const PendingOperation& op : std::as_const(selected)) {
        // Another account's session must not send this one's payments.
        if (!guard || !m_alive || m_state.token != token)
            break;
        auto replayOperationCall = replayOperation(op);
        const auto result = co_await replayOperationCall;
        if (!guard || !m_alive || m_state.token != token)
            break;
        if (isOk(result)) {
            removePendingOperation(op.opId);
            reloadDebts = true;
            continue;
        }
        const ApiError& error = errorOf(result);
        // The backend was not reached (a server error is also marked offline, but it was).
        if (error.offline && error.code == 0)
            continue;
        // With a limit of 12, an operation at 10 attempts is raised to 11 and kept. At 11 the test
        // 11 + 1 < 12 fails, so the twelfth counted failure drops it.
        if (isTransientReplayFailure(error) && op.attempts + 1 < kMaxReplayAttempts) {
            bumpOperationAttempts(op);
            continue;
        }
        // The backend will not take it: drop it, and say so where the user sees it,
        // since the screen may still show this payment as recorded.
        removePendingOperation(op.opId);
        pushNotice(Notice{op.label + u": " + error.message, false, false, NoticeKind::error});
        reloadDebts = true; // the debts must be reloaded to show what the backend
                            // really holds
    }
    if (!guard)
        co_return;
    // Reset also after a break for a changed token; otherwise the new session could never start a
    // replay.
    m_replayRunning = false;
    if (reloadDebts && m_alive && m_state.token == token) {
        auto settling = outboxSettled();
        co_await settling;
    }
}

QCoro::Task<CommandResult> AppController::replayOperation(PendingOperation op)
{
    const OutboxKind* kind = m_registry.outboxKind(op.kind);
    // Never reached for a kind this version does not know (the replay skips it); were it reached,
    // the operation must not count as sent.
    if (!kind || !kind->replay)
        co_return failedResult(ApiError{0, u"Unknown operation"_s, true, {}, {}});
    // The handler is copied into the coroutine frame, so the wait does not depend on the registry
    // entry behind kind.
    const OutboxKind::Replay replay = kind->replay;
    auto replayCall = replay(m_client, std::move(op));
    co_return co_await replayCall;
}

// An unknown id causes neither a state update nor a save.
void AppController::removePendingOperation(const QString& operationId)
{
    QList<PendingOperation> kept;
    bool found = false;
    for (const PendingOperation& op : m_state.outbox) {
        if (op.opId == operationId)
            found = true;
        else
            kept.append(op);
    }
    if (!found)
        return;
    update([&](AppState& s) { s.outbox = kept; });
    m_store->saveOutbox(withQueuedOperations(kept));
}

// Raises the count in the current outbox, not in the copy passed in, so an operation removed in
// the meantime does not come back.
void AppController::bumpOperationAttempts(const PendingOperation& operation)
{
    QList<PendingOperation> next = m_state.outbox;
    for (PendingOperation& op : next)
        if (op.opId == operation.opId)
            op.attempts += 1;
    update([&](AppState& s) { s.outbox = next; });
    m_store->saveOutbox(withQueuedOperations(next));
}

// Builds the list to be written to the store. For an id present in several lists, the outbox entry
// wins, then the queued one, then the held one.
QList<PendingOperation> AppController::withQueuedOperations(QList<PendingOperation> outbox) const
{
    // Operations whose first write is still on its way must not be written out by another save,
    // nor may another account's.
    for (const QList<PendingOperation>* extra :
        std::array<const QList<PendingOperation>*, 2>{&m_queuedOperations, &m_heldOperations})
        for (const PendingOperation& op : *extra)
            if (!containsOperation(outbox, op.opId))
                outbox.append(op);
    return outbox;
}

// Empty unless there is both a token and a user; signed out, only operations without an owner
// match it.
QString AppController::outboxOwnerOf(const AppState& state)
{
    return !state.token.isEmpty() && state.user ? state.user->id : QString();
}

// Splits the operations so that next.outbox holds those of the next state's owner and
// m_heldOperations the rest. Switching from A to B moves A's operations to the held list and
// brings B's held ones back. Returns true when the stored outbox should be written again.
bool AppController::sortOutboxByOwner(const AppState& previous, AppState& next)
{
    const QString owner = outboxOwnerOf(next);
    const bool switched = owner != outboxOwnerOf(previous);
    if (!switched && next.outbox == previous.outbox)
        return false;
    QList<PendingOperation> pool = next.outbox;
    if (switched) {
        // A state built afresh for the next account carries no outbox: the last account's
        // operations are kept, held, not dropped with it.
        for (const QList<PendingOperation>* source :
            std::array<const QList<PendingOperation>*, 2>{&previous.outbox, &m_heldOperations})
            for (const PendingOperation& op : *source)
                if (!containsOperation(pool, op.opId))
                    pool.append(op);
        m_heldOperations.clear();
        // Restores the order of creation across the merged lists; equal times keep their order in
        // the pool.
        std::stable_sort(pool.begin(), pool.end(),
            [](const PendingOperation& a, const PendingOperation& b) { return a.createdAt < b.createdAt; });
    }
    bool rewrite = false;
    QList<PendingOperation> mine;
    for (PendingOperation& op : pool) {
        // An operation without an owner goes to the account now signed in. The stored copy still
        // lacks that owner, hence the rewrite.
        if (op.owner.isEmpty() && !owner.isEmpty()) {
            op.owner = owner;
            rewrite = true;
        }
        if (op.owner == owner) {
            mine.append(op);
        } else if (!containsOperation(m_heldOperations, op.opId)) {
            m_heldOperations.append(op);
            // Holding an operation because of a switch needs no rewrite by itself, since saves
            // through withQueuedOperations include the held list too.
            rewrite = rewrite || !switched;
        }
    }
    next.outbox = mine;
    return rewrite;
}

// Writes the operation to the store before it joins the visible outbox. Until then it sits in
// m_queuedOperations, so that another save in the meantime does not leave it out. The result tells
// whether the durable write succeeded; the operation joins the outbox in either case.
QCoro::Task<bool> AppController::enqueueOperation(PendingOperation operation, bool tellWhenNotSaved)
{
    if (operation.owner.isEmpty())
        operation.owner = outboxOwnerOf(m_state);
    // An entry with the same opId is replaced, and the new one goes to the end of the list.
    const auto withOperation = [&operation](const QList<PendingOperation>& outbox) {
        QList<PendingOperation> next;
        for (const PendingOperation& op : outbox)
            if (op.opId != operation.opId)
                next.append(op);
        next.append(operation);
        return next;
    };
    m_queuedOperations.append(operation);
    QPointer<AppController> guard(this);
    auto saving = m_store->saveOutboxDurably(withQueuedOperations(withOperation(m_state.outbox)));
    const bool saved = co_await saving;
    if (!guard || !m_alive)
        co_return saved;
    m_queuedOperations.removeIf([&](const PendingOperation& op) { return op.opId == operation.opId; });
    // The outbox may have changed while the write ran; the operation joins it as it is now.
    const QList<PendingOperation> next = withOperation(m_state.outbox);
    update([&](AppState& s) { s.outbox = next; });
    if (!saved) {
        // The operation is still in memory and can be replayed, so an ordinary save is tried as a
        // second chance.
        m_store->saveOutbox(withQueuedOperations(next));
        if (tellWhenNotSaved)
            pushNotice(Notice{operation.label + u": "_s + appText(m_state.language, "queued_operation_not_saved"),
                false, false, NoticeKind::warning});
    }
    co_return saved;
}

// Keeps at most one retry timer. The timer's replay is not forced, so without a replaySafe
// operation there is nothing to wait for and the delays start over.
void AppController::scheduleOutboxRetry()
{
    if (m_outboxRetryTimer || !m_alive)
        return;
    const bool anySafe = std::any_of(
        m_state.outbox.begin(), m_state.outbox.end(), [](const PendingOperation& op) { return op.replaySafe; });
    if (!anySafe) {
        m_outboxRetryStep = 0;
        return;
    }
    // The clamp keeps the index inside the table: step 7 reads entry 4, which is 180 s.
    const auto wait = kOutboxRetryDelays[size_t(std::clamp(m_outboxRetryStep, 0, 4))];
    m_outboxRetryTimer = makeTimer(this, wait, true);
    appClock().noteWait(wait);
    connect(m_outboxRetryTimer, &QTimer::timeout, this, &AppController::onOutboxRetryTimer);
    m_outboxRetryTimer->start();
}

void AppController::onOutboxRetryTimer()
{
    // The timer is still emitting its timeout here, so it is deleted later. The member is cleared
    // now, because scheduleOutboxRetry returns early while it is set.
    m_outboxRetryTimer->deleteLater();
    m_outboxRetryTimer = nullptr;
    // The controller is a parameter, not a capture: parameters are kept in the coroutine frame,
    // while captures would end with the lambda object at the first suspension.
    auto round = [](AppController* self) -> QCoro::Task<> {
        QPointer<AppController> guard(self);
        if (self->m_state.online) {
            auto replayOutboxCall = self->replayOutbox(false);
            co_await replayOutboxCall;
        }
        if (!guard || !guard->m_alive)
            co_return;
        const bool anySafe = std::any_of(self->m_state.outbox.begin(), self->m_state.outbox.end(),
            [](const PendingOperation& op) { return op.replaySafe; });
        if (anySafe) {
            // The step also rises when the round was skipped for being offline. While operations
            // remain, the waits grow from 8 to 20, 45, 90 and 180 s.
            ++self->m_outboxRetryStep;
            self->scheduleOutboxRetry();
        } else {
            self->m_outboxRetryStep = 0;
        }
    };
    detach(round(this));
}

// Produces a random version 4 UUID as lowercase hex in groups of 8, 4, 4, 4 and 12 digits.
QString AppController::newOperationId()
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::array<quint8, 16> b{};
    for (auto& v : b)
        v = quint8(byte(m_random));
    // Sets the version digit to 4 and the variant bits to binary 10: 0xAB in byte 6 becomes 0x4B,
    // and 0xFF in byte 8 becomes 0xBF.
    b[6] = quint8((b[6] & 0x0F) | 0x40);
    b[8] = quint8((b[8] & 0x3F) | 0x80);
    const QString hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b.data()), 16).toHex());
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-'
        + hex.mid(20, 12);
}

} // namespace orvex
