/*
 * Keeps the debts of the shown router as one state value, loads them from the backend and carries
 * out payments, new debts and their undoing. An action fills a DebtRun; runDebtOperation can
 * change the shown list before the reply, while runDebtRequest waits for it. Both send through
 * sendRun, which first puts an operation that may wait in the outbox, and both reload after a
 * success if the router is still shown. State edits go through change, which emits the old and new
 * state. Work resumed after a wait checks that the notifier and session still live before touching
 * them. registerDebtsSession ties all this to the session's events.
 */
#include "app/debts/debts_notifier.h"

#include "app/base/clock.h"
#include "app/base/data_workers.h"
#include "app/base/detach.h"
#include "app/base/run_end_holds.h"
#include "app/base/texts.h"
#include "app/debts/debt_operations.h"
#include "app/debts/debt_outbox.h"
#include "app/debts/debts_api.h"
#include "app/debts/debts_cache.h"
#include "app/debts/debts_view.h"
#include "app/debts/payments_api.h"
#include "app/debts/receipts.h"
#include "app/maps/located_subscribers.h"
#include "app/net/outbox_engine.h"
#include "app/net/session_context.h"
#include "app/net/session_registry.h"
#include "app/store/cache_writer.h"
#include "app/store/prefs_store.h"
#include "app/subscribers/subscriber_list.h"
#include "app/subscribers/subscribers_notifier.h"

#include <QDateTime>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QLoggingCategory>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace orvex {

Q_LOGGING_CATEGORY(lcDebtsLoad, "orvex.debts")

struct DebtsNotifier::DebtRun
{
    QString routerId; // the router the user confirmed the operation for
    // While this key is in the state's busyKeys, a second run with the same key ends at once, so a
    // double tap sends one request.
    QString busyKey;
    // Called once by sendRun, after the operation, if there is one, has been offered to the
    // outbox.
    std::function<QCoro::Task<CommandResult>()> request;
    std::function<DebtsList(const DebtsList&)> optimistic; // runDebtOperation only
    // A text key for appText, not the text itself; it is looked up in the session's language when
    // the notice is posted.
    QString successText;
    // Set for runs that may wait in the outbox. A run without it that fails offline is reported as
    // failed and not kept.
    std::optional<PendingOperation> operation;
    // Silences the success notice in runDebtOperation, except for a collector, who is still told
    // that his entry was sent. runDebtRequest does not read it.
    bool quiet = false;
    // Called after a success; gives the text to show in place of the success text.
    std::function<std::optional<QString>()> successBuilder;
    // Called after a success, before the reload (the receipts).
    std::function<void()> afterSuccess;
    // Until the disk has kept the operation: the end of the run waits while only memory holds it.
    std::shared_ptr<RunEndHold> hold;
};

namespace {

// Above this many debtors a reload is compared with the shown list in a worker.
constexpr qsizetype kDebtorsMergedInWorker = 200;

// The last hold of thousands of debtors goes on a worker: freeing them on the UI thread held
// the screen for tens of milliseconds at the end of a payment.
void releaseDebtorsInWorker(QList<Debtor>&& debts)
{
    // A list of exactly 200 is still freed here; 201 go to the worker. If another holder shares
    // the list, either way only drops one reference.
    if (debts.size() <= kDebtorsMergedInWorker) {
        debts = {};
        return;
    }
    // The exchange leaves the caller's list empty, so the job has the reference alone, and mutable
    // lets it clear the list while it runs on the worker.
    dataWorkers().start([doomed = std::exchange(debts, {})]() mutable { doomed = {}; });
}

// Adds to a plain DebtsList only what happens at its end. The destructor may move the debtors out
// even of an object declared const, as the one in runDebtOperation is, because const no longer
// applies during destruction.
struct DebtsListHeldToTheEnd : DebtsList
{
    ~DebtsListHeldToTheEnd() { releaseDebtorsInWorker(std::move(debts)); }
};

CommandResult commandOk()
{
    return CommandResult(ApiSuccess<NoValue>{});
}

CommandResult commandFailed(const ApiError& error)
{
    return CommandResult(ApiFailure{error});
}

// Releases a run's busy key and in-flight id however the run ends, the notifier permitting.
struct DebtRunRelease
{
    // The release function calls into the notifier through a bare pointer, so this pointer is
    // tested first: a run can end after the notifier is gone.
    QPointer<DebtsNotifier> notifier;
    std::function<void()> release;
    ~DebtRunRelease()
    {
        if (notifier && release)
            release();
    }
};

// A partial payment's reply carries the receipt status; the runners only need success or failure.
QCoro::Task<CommandResult> partialPaymentCommand(QCoro::Task<ApiResult<QString>> task, std::shared_ptr<QString> wa)
{
    // The receipt status is written through the shared pointer on success only, and the run's
    // successBuilder reads it afterwards. After a failure it keeps its initial empty text.
    const ApiResult<QString> result = co_await task;
    if (!result.isSuccess())
        co_return commandFailed(result.error());
    *wa = result.value();
    co_return commandOk();
}

// An operation that failed offline and could not be written to the disk is not done and not kept.
ApiError notKeptError(const QString& language)
{
    // Used in place of the network error when the outbox refused the operation as well; otherwise
    // the user could believe that it waits to be sent.
    ApiError error;
    error.message = appText(language, "op_not_saved_offline");
    error.offline = true;
    return error;
}

} // namespace

DebtsNotifier::DebtsNotifier(SessionContext& session, const SessionRegistry& registry, OutboxEngine& outbox,
    CacheWriter& cacheWriter, std::shared_ptr<PrefsStore> prefs, QObject* parent)
    : QObject(parent),
      m_session(session),
      m_registry(registry),
      m_outbox(outbox),
      m_cacheWriter(cacheWriter),
      m_prefs(std::move(prefs))
{ }

DebtsNotifier::~DebtsNotifier() = default;

// The one place where m_state is replaced. Once the session is no longer alive the edit is not
// even called, so late replies cannot bring the state back. The signal goes out after each edit,
// even one that changed nothing, so callers that care test for a difference first.
void DebtsNotifier::change(const std::function<void(DebtsState&)>& edit)
{
    if (!alive())
        return;
    // The copy shares its debtor list with the current state, and listeners use that sharing to
    // see whether the debts changed. An edit that has nothing to do with debts must therefore not
    // call a non-const method on s.debts, since that could detach the list and make it look new.
    DebtsState next = m_state;
    edit(next);
    const DebtsState previous = std::exchange(m_state, std::move(next));
    emit changed(previous, m_state);
}

// Without a snapshot the debts, totals and pending counts are emptied, so the debtors of the
// router shown before do not stay on screen. Search text, sort mode and busy keys are kept.
void DebtsNotifier::showSnapshot(const std::optional<DebtsSnapshot>& snapshot)
{
    change([&](DebtsState& s) {
        s.debts = snapshot ? snapshot->debts : QList<Debtor>();
        s.summary = snapshot ? snapshot->summary : DebtsSummary();
        s.pendingCollections = snapshot ? snapshot->pendingCollections : 0;
        s.pendingByUser = snapshot ? snapshot->pendingByUser : QMap<QString, qint64>();
    });
}

void DebtsNotifier::clearList()
{
    // m_cached stands for the list last handed to the cache writer; once it is reset, the next
    // list is written whatever it holds.
    m_cached.reset();
    change([](DebtsState& s) {
        s.debts.clear();
        s.summary = DebtsSummary();
    });
}

void DebtsNotifier::restoreSortMode(SortMode mode)
{
    change([mode](DebtsState& s) { s.sortMode = mode; });
}

void DebtsNotifier::forget()
{
    m_cached.reset();
    // Replaces the whole state, busy keys included. A run still under way copes with that, because
    // releaseRun looks for its key before removing it.
    change([](DebtsState& s) { s = DebtsState(); });
    forgetDebtorSearches();
}

// Counts the collectors' pending requests for the shown router. It runs only for a signed-in user
// who is not a collector and has collectors enabled. A failed reply leaves the old counts in place
// without a notice.
QCoro::Task<> DebtsNotifier::refreshPendingCollections()
{
    const auto& user = m_session.user();
    if (!user || user->isCollector() || !user->collectorsEnabled || m_session.token().isEmpty())
        co_return;
    const QString routerId = m_session.router().id;
    if (routerId.isEmpty())
        co_return;
    QPointer<DebtsNotifier> guard(this);
    const DebtsApi debtsApi(m_session.client());
    auto fetchPendingCollectionsCall = debtsApi.fetchPendingCollections(false);
    const auto result = co_await fetchPendingCollectionsCall;
    // The router may have changed during the wait; the counts of the old one must not appear
    // beside the new one's debts.
    if (!guard || !alive() || m_session.router().id != routerId || !result.isSuccess())
        co_return;
    int count = 0;
    QMap<QString, qint64> byUser;
    for (const CollectionRequest& request : result.value().collections) {
        // The reply may also hold requests of other routers or in another status. Two pending
        // requests of 5000 and 3000 by one collector on this router give a count of 2 and a sum of
        // 8000 under his user name.
        if (request.routerId != routerId || request.status != u"pending")
            continue;
        ++count;
        byUser[request.username] += request.amount;
    }
    change([&](DebtsState& s) {
        s.pendingCollections = count;
        s.pendingByUser = byUser;
    });
}

// Loads the shown router's debts in up to three waits: the panel sync, the request and, for a long
// list, the merge in a worker. After each wait the token and router are compared with those read
// at the start, and a load that no longer matches leaves the debts alone.
QCoro::Task<> DebtsNotifier::refreshDebts(bool showLoading)
{
    const QString token = m_session.token();
    const QString routerId = m_session.router().id;
    if (token.isEmpty() || routerId.isEmpty())
        co_return;
    loadLocatedFromCache();
    QPointer<DebtsNotifier> guard(this);

    if (m_session.router().isPanel() && m_panelDebtsSync) {
        // Only an empty list shows the loading state during the sync; with debtors on screen
        // nothing changes until the request starts.
        if (m_state.debts.isEmpty())
            change([&](DebtsState& s) { s.loading = showLoading; });
        // A copy, because setPanelDebtsSync can replace or clear the member while the sync is
        // waiting, and the function being run must outlive that.
        const PanelDebtsSync sync = m_panelDebtsSync;
        // A failed panel sync must not stop the load: the backend still holds the last synced debts.
        try {
            auto syncCall = sync(false);
            co_await syncCall;
        } catch (const std::exception& e) {
            qCWarning(lcDebtsLoad) << "panel debts sync failed:" << e.what();
        } catch (...) {
            qCWarning(lcDebtsLoad) << "panel debts sync failed";
        }
        if (!guard || !alive() || m_session.token() != token || m_session.router().id != routerId) {
            // When the router is still the same and only the token differs, the loading mark set
            // above is taken back. After a router change the mark is left alone, since it may
            // belong to the new router's load.
            if (guard && alive() && m_state.loading && m_session.router().id == routerId)
                change([](DebtsState& s) { s.loading = false; });
            co_return;
        }
    }

    // The two marks exclude each other: loading is for an empty list when the caller asked for it,
    // refreshing for a list that stays visible. A call with showLoading false on an empty list
    // sets neither.
    change([&](DebtsState& s) {
        s.loading = showLoading && s.debts.isEmpty();
        s.refreshing = !s.debts.isEmpty();
    });
    m_session.setErrorLine(QString());
    const DebtsApi debtsApi(m_session.client());
    auto fetchDebtsCall = debtsApi.fetchDebts(routerId);
    auto result = co_await fetchDebtsCall;
    // The load started by a token or router change brings the right debts.
    if (!guard || !alive() || m_session.token() != token || m_session.router().id != routerId)
        co_return;

    if (!result.isSuccess()) {
        const ApiError& error = result.error();
        // For a collector, code 401 ends the session through expire instead of leaving an error
        // line. The error refers into result, which lives in this coroutine until expire has
        // finished.
        if (isCollector() && error.code == 401) {
            auto expireSessionCall = m_session.expire(error);
            co_await expireSessionCall;
            co_return;
        }
        change([](DebtsState& s) {
            s.loading = false;
            s.refreshing = false;
        });
        m_session.setErrorLine(error.message);
        co_return;
    }

    DebtsSnapshot snapshot = result.value();
    // The reply's list is held by the snapshot alone, which the worker below lets go.
    result = {};
    // The session's own router name fills in for a missing one, so that the snapshot written to
    // the cache has a name whenever the session knows one.
    const QString name = snapshot.router.name.isEmpty() ? m_session.ownRouterName() : snapshot.router.name;
    if (snapshot.router.id.isEmpty())
        snapshot.router = DebtsRouter{routerId, name};
    // A reload after a payment mostly brings what is shown: compared in a worker, the shown list
    // and its unchanged debtors stay, so the screens that compare lists find it at a glance.
    // The worker also puts the list in the shown order: the debts screen's first showing of it (the
    // tab opened, a search) then sorts nothing on the UI thread.
    ReloadedDebtors reloaded;
    if (snapshot.debts.size() > kDebtorsMergedInWorker) {
        // The worker gets its own shares of the lists and a copy of the sort mode and touches no
        // member, since the state may change on the UI thread meanwhile. The fresh list is moved
        // in, which leaves snapshot.debts empty until the merged list is put back below.
        QFuture<std::pair<ReloadedDebtors, DebtorOrder>> merging = QtConcurrent::run(&dataWorkers(),
            [shown = m_state.debts, fresh = std::exchange(snapshot.debts, {}), mode = m_state.sortMode]() mutable {
                ReloadedDebtors merged = reuseUnchangedDebtors(shown, std::move(fresh), true);
                DebtorOrder order = makeDebtorOrder(merged.debts, mode);
                return std::pair{std::move(merged), std::move(order)};
            });
        auto [merged, order] = co_await merging;
        // The merge is a wait like the request, so the same test is repeated before its result may
        // reach the state.
        if (!guard || !alive() || m_session.token() != token || m_session.router().id != routerId)
            co_return;
        reloaded = std::move(merged);
        adoptDebtorOrder(std::move(order));
    } else {
        reloaded = reuseUnchangedDebtors(m_state.debts, std::move(snapshot.debts), true);
    }
    // When the reload brought nothing new this is the very list already shown, still sharing its
    // data. Both writeCacheLater and the listeners of changed rely on that to skip their work.
    snapshot.debts = std::move(reloaded.debts);
    const bool panel = m_session.router().isPanel();
    change([&](DebtsState& s) {
        s.loading = false;
        s.refreshing = false;
        s.debts = snapshot.debts;
        s.summary = snapshot.summary;
        s.pendingCollections = int(snapshot.pendingCollections);
        s.pendingByUser = snapshot.pendingByUser;
    });
    // A panel account's reply names another router, and that name must not be given to the user's
    // own one.
    if (!panel)
        m_session.nameOwnRouter(name);
    writeCacheLater(routerId, snapshot);
    // The located subscribers are refreshed with force when the merge met a new debtor. The
    // refresh is detached, so callers waiting for the debts do not wait for it too.
    detach(refreshLocated(reloaded.newDebtor));
}

// Without a provider the default settings apply; the senders of receipts ask here at the moment
// they need them, so a changed setting counts at once.
DebtReceiptSettings DebtsNotifier::receiptSettings() const
{
    return m_receiptSettings ? m_receiptSettings() : DebtReceiptSettings();
}

void DebtsNotifier::loadLocatedFromCache()
{
    if (LocatedSubscribers* located = m_registry.part<LocatedSubscribers>())
        located->loadFromCache();
}

QCoro::Task<> DebtsNotifier::refreshLocated(bool force)
{
    if (QPointer<LocatedSubscribers> located = m_registry.part<LocatedSubscribers>())
        co_await located->refresh(force);
}

bool DebtsNotifier::alive() const
{
    return m_session.alive();
}

bool DebtsNotifier::isCollector() const
{
    return m_session.isCollector();
}

bool DebtsNotifier::isBusy(const QString& key) const
{
    return m_state.busyKeys.contains(key);
}

// Tests and takes the key with no wait in between, so two runs cannot both get it. A false result
// means that a run with this key is still under way.
bool DebtsNotifier::takeBusyKey(const QString& key)
{
    if (isBusy(key))
        return false;
    change([&](DebtsState& s) { s.busyKeys.insert(key); });
    return true;
}

// The counterpart of markInFlight in sendRun and of taking the busy key, called by DebtRunRelease
// when a run ends. It works for both runners and for runs without an operation, whose id is empty.
void DebtsNotifier::releaseRun(const QString& key, const QString& operationId)
{
    // Done before the session is tested: the outbox mark has to go even when the state can no
    // longer be edited.
    if (!operationId.isEmpty())
        m_outbox.releaseInFlight(operationId);
    // The key may be gone already, after forget for example; returning then avoids a changed
    // signal with no difference in it.
    if (!alive() || !isBusy(key))
        return;
    change([&](DebtsState& s) { s.busyKeys.remove(key); });
}

void DebtsNotifier::writeShownCache(const QString& routerId, const QList<Debtor>& debts, const DebtsSummary& summary)
{
    // On the cache worker, as a load's list: thousands of debtors are encoded and merged there.
    if (m_prefs)
        writeCacheLater(routerId, DebtsSnapshot{{routerId, m_session.ownRouterName()}, summary, debts, 0, {}});
}

void DebtsNotifier::writeCacheLater(const QString& routerId, const DebtsSnapshot& snapshot)
{
    // The cache holds the router, the totals and the list: after a payment the reload mostly
    // brings back the list its optimistic change wrote, and encoding thousands of debtors again
    // held both cores for a second while the user went on (a report, the next payment).
    const QString owner = m_session.userId();
    // Sharing is compared instead of content, which takes one look however long the list is. For
    // example, paying for one of 3000 debtors writes the changed list; if the reload then brings
    // the same debtors, the merge keeps that shared list and this test skips the second write. A
    // different router name or total is enough to write again, and an empty list is written each
    // time.
    if (m_cached && m_cached->routerId == routerId && m_cached->owner == owner && m_cached->router == snapshot.router
        && m_cached->summary == snapshot.summary && m_cached->debts.isSharedWith(snapshot.debts)
        && !snapshot.debts.isEmpty())
        return;
    // Holding a share of the list keeps the test above sound: its memory cannot be reused for
    // another list, and an edit elsewhere detaches instead of changing it in place.
    m_cached = CachedDebts{routerId, owner, snapshot.router, snapshot.summary, snapshot.debts};
    // The job captures values only and no pointer to the notifier, so it may finish after the
    // notifier is gone.
    detach(m_cacheWriter.writeCacheInBackground(
        [routerId, snapshot, owner](PrefsStore& prefs, const std::function<bool()>& stillWanted) {
            saveDebtsCache(prefs, routerId, snapshot, owner, stillWanted);
        }));
}

// Returns a copy, which receipts need because the debtor can leave the list before they are sent.
// For a router that is not shown there is no answer, even if the shown list has the same user
// name.
std::optional<Debtor> DebtsNotifier::shownDebtor(const QString& routerId, const QString& username) const
{
    if (routerId != m_session.router().id)
        return std::nullopt;
    for (const Debtor& d : m_state.debts)
        if (d.username == username)
            return d;
    return std::nullopt;
}

void DebtsNotifier::sendClearReceiptIfWanted(const Debtor& debtor)
{
    if (!isCollector() && receiptSettings().sendOnClear)
        sendClearReceipt(debtor);
}

void DebtsNotifier::postNotice(const QString& text, bool quiet)
{
    m_session.postNotice(Notice{text, quiet, false, NoticeKind::success});
}

// An operation that may be replayed gets the text about a pending sync, the others the text about
// a manual one. It is an info notice, as the operation has neither succeeded nor been refused.
void DebtsNotifier::postQueued(const PendingOperation& operation)
{
    m_session.postNotice(
        Notice{appText(m_session.language(), operation.replaySafe ? "op_queued_pending_sync" : "op_queued_manual_sync"),
            false, false, NoticeKind::info});
}

// A blank message from the backend is replaced by a fixed text, so that the notice is not empty.
void DebtsNotifier::postFailure(const ApiError& error)
{
    // A refused write must reach the screen: the rollback alone is easily missed.
    const QString text = error.message.trimmed().isEmpty() ? u"Unexpected error"_s : error.message;
    m_session.postNotice(Notice{text, false, false, NoticeKind::error});
}

QString DebtsNotifier::debtorLabel(const QString& username) const
{
    for (const Debtor& d : m_state.debts)
        if (d.username == username)
            return d.displayName.isEmpty() ? username : d.displayName;
    return username;
}

// Sends a run's request once its operation has been offered to the outbox, and reports through
// kept whether the disk has it. Both arguments are references into the caller's coroutine, so the
// caller must wait for this one, as both runners do. Without an operation kept stays true and is
// not used.
QCoro::Task<CommandResult> DebtsNotifier::sendRun(DebtRun& run, bool& kept)
{
    QPointer<DebtsNotifier> guard(this);
    kept = true;
    if (run.operation) {
        run.hold = std::make_shared<RunEndHold>();
        // Marked before it is queued, so there is no moment at which the outbox has the operation
        // without knowing that this run is sending it.
        m_outbox.markInFlight(run.operation->opId);
        auto enqueueCall = m_outbox.enqueueOperation(*run.operation);
        kept = co_await enqueueCall;
        // The request is not sent here. The caller makes the same test and ends quietly, so the
        // empty error is not shown.
        if (!guard || !alive())
            co_return commandFailed(ApiError{});
        // Kept on disk, a restart sends it; refused, it is sent now or never, so the run's end waits.
        if (kept)
            run.hold.reset();
    }
    auto requestCall = run.request();
    CommandResult result = co_await requestCall;
    run.hold.reset();
    co_return result;
}

// Decides what becomes of the operation after a failed request. Offline and on disk, it stays in
// the outbox, a retry is scheduled and true tells the runner to stop without a rollback. In the
// other cases it returns false and the runner reports the error.
bool DebtsNotifier::keptForLater(const DebtRun& run, const ApiError& error, bool kept)
{
    if (!run.operation)
        return false;
    if (error.offline && kept) {
        postQueued(*run.operation);
        m_outbox.scheduleRetry();
        return true;
    }
    // A refused operation must leave the outbox, or it would be sent again later although the user
    // was told that it failed. The same goes for one that failed offline and was not kept.
    m_outbox.removePendingOperation(run.operation->opId);
    return false;
}

void DebtsNotifier::postRunFailure(const DebtRun& run, const ApiError& error)
{
    // Called after keptForLater returned false, so an offline error on a run with an operation
    // means that the disk refused it as well. A run that cannot be queued shows its own offline
    // message.
    postFailure(run.operation && error.offline ? notKeptError(m_session.language()) : error);
}

// For actions whose effect on the list is known beforehand: the list changes at once, the request
// follows, and a refusal restores the old list. It does nothing without a token or router id, or
// while the busy key is taken. The run is taken by value, so its functions live until the
// coroutine ends.
QCoro::Task<> DebtsNotifier::runDebtOperation(DebtRun run)
{
    if (m_session.token().isEmpty() || run.routerId.isEmpty() || isBusy(run.busyKey))
        co_return;
    const QString token = m_session.token();
    // Kept for a rollback; its debtors are let go on a worker when the run ends.
    const DebtsListHeldToTheEnd before{{m_state.debts, m_state.summary}};
    // An operation confirmed for another router's list leaves the list on screen alone.
    const bool onShownList = run.routerId == m_session.router().id;
    // A collector's list is not changed ahead of the reply; he sees the result of the reload.
    const bool optimistic = onShownList && !isCollector() && run.optimistic;
    // Copying thousands of debtors into the changed list held the screen for tens of milliseconds:
    // a worker makes it while the operation's busy mark shows, and the request leaves after it.
    const bool changedInWorker = optimistic && before.debts.size() > kDebtorsMergedInWorker;
    const QString opId = run.operation ? run.operation->opId : QString();
    // For a short list the busy key and the changed debts go into one edit, so listeners get one
    // signal and no state with only one of them. For a long list only the key is set here, which
    // blocks a second tap while the worker runs.
    change([&](DebtsState& s) {
        if (optimistic && !changedInWorker) {
            const DebtsList changedList = run.optimistic(before);
            s.debts = changedList.debts;
            s.summary = changedList.summary;
        }
        s.busyKeys.insert(run.busyKey);
    });
    QPointer<DebtsNotifier> guard(this);
    // Created right after the key was taken, so each return below, and an exception too, gives
    // back the key and the in-flight mark.
    DebtRunRelease release{guard, [this, key = run.busyKey, opId] { releaseRun(key, opId); }};
    if (changedInWorker) {
        // The worker is given a plain DebtsList that shares the debtors. A copy of before with its
        // own type would run the releasing destructor once more.
        QFuture<DebtsList> making = QtConcurrent::run(
            &dataWorkers(), [edit = run.optimistic, list = DebtsList(before)] { return edit(list); });
        DebtsList changedList = co_await making;
        // Nothing has been queued or sent at this point, so ending here drops the operation
        // entirely.
        if (!guard || !alive() || m_session.token() != token)
            co_return;
        // If the user moved to another router during the wait, that router's list is left alone,
        // but the request still goes out for the router he confirmed.
        if (run.routerId == m_session.router().id) {
            // A reload that came meanwhile brought a list of its own: the change is made on that.
            if (!m_state.debts.isSharedWith(before.debts))
                changedList = run.optimistic(DebtsList{m_state.debts, m_state.summary});
            change([&](DebtsState& s) {
                s.debts = std::move(changedList.debts);
                s.summary = changedList.summary;
            });
        }
    }
    // The changed list is cached before the reply, so the cache agrees with the screen while the
    // request is out, and also if the operation is then kept for later. The router is tested again
    // because the worker's wait may have outlived it.
    if (optimistic && run.routerId == m_session.router().id)
        writeShownCache(run.routerId, m_state.debts, m_state.summary);
    m_session.hapticPulse();
    bool kept = true;
    auto sending = sendRun(run, kept);
    const CommandResult result = co_await sending;
    // After a change of token nothing is posted or rolled back, and an operation in the outbox
    // stays there.
    if (!guard || !alive() || m_session.token() != token)
        co_return;
    // Notices are posted whichever router is shown now, but the rollback, its cache write and the
    // reload are done only if the run's router is still on screen.
    const bool stillShown = run.routerId == m_session.router().id;

    if (result.isSuccess()) {
        if (run.operation)
            m_outbox.removePendingOperation(opId);
        if (isCollector())
            postNotice(appText(m_session.language(), "col_sent"));
        else if (!run.quiet)
            postNotice(appText(m_session.language(), run.successText));
        // Runs before the reload and works on a copy of the debtor taken when the run was made, so
        // it does not matter that he has left the list by now.
        if (run.afterSuccess)
            run.afterSuccess();
        if (stillShown) {
            auto refreshCall = refreshDebts(false);
            co_await refreshCall;
        }
        co_return;
    }
    const ApiError& error = result.error();
    // The changed list stays on screen in this case, since the outbox still has the operation to
    // send.
    if (keptForLater(run, error, kept))
        co_return;
    // A 403 may mean that the collector's rights have changed, so his user data is loaded again
    // without holding up the rollback.
    if (isCollector() && error.code == 403)
        detach(m_session.reloadUser());
    // Puts back the whole list from the start of the run; the reload at the end then brings
    // whatever else has changed since.
    if (optimistic && stillShown) {
        change([&](DebtsState& s) {
            s.debts = before.debts;
            s.summary = before.summary;
        });
        // The cache got the changed list before the request, so it needs the rollback too;
        // otherwise the next start could show a refused payment as done.
        writeShownCache(run.routerId, before.debts, before.summary);
    }
    postRunFailure(run, error);
    if (stillShown) {
        auto refreshCall = refreshDebts(false);
        co_await refreshCall;
    }
}

// For actions whose result is shown only after the reload. Unlike runDebtOperation it ignores the
// optimistic and quiet fields, gives the haptic pulse on success instead of before sending, and
// has nothing to roll back, so a failure brings no reload.
QCoro::Task<> DebtsNotifier::runDebtRequest(DebtRun run)
{
    if (m_session.token().isEmpty() || run.routerId.isEmpty() || !takeBusyKey(run.busyKey))
        co_return;
    const QString token = m_session.token();
    const QString opId = run.operation ? run.operation->opId : QString();
    QPointer<DebtsNotifier> guard(this);
    DebtRunRelease release{guard, [this, key = run.busyKey, opId] { releaseRun(key, opId); }};
    bool kept = true;
    auto sending = sendRun(run, kept);
    const CommandResult result = co_await sending;
    if (!guard || !alive() || m_session.token() != token)
        co_return;

    if (result.isSuccess()) {
        if (run.operation)
            m_outbox.removePendingOperation(opId);
        m_session.hapticPulse();
        std::optional<QString> built;
        if (run.successBuilder)
            built = run.successBuilder();
        // The builder may return no text, and then the ordinary success text is used.
        postNotice(built ? *built : appText(m_session.language(), run.successText));
        if (run.afterSuccess)
            run.afterSuccess();
        if (run.routerId == m_session.router().id) {
            auto refreshCall = refreshDebts(false);
            co_await refreshCall;
        }
        co_return;
    }
    const ApiError& error = result.error();
    if (keptForLater(run, error, kept))
        co_return;
    postRunFailure(run, error);
    if (isCollector() && error.code == 403)
        detach(m_session.reloadUser());
}

// Must be called before the run starts. With two unpaid items, asking after one had been removed
// from the list would find a single item left and send a receipt for a debt that is not cleared.
// An empty function means that no receipt is due.
std::function<void()> DebtsNotifier::clearReceiptOfLastItem(const QString& routerId, const QString& username)
{
    // Only the payment of a debtor's last unpaid item clears his debt.
    const std::optional<Debtor> debtor = shownDebtor(routerId, username);
    if (!debtor || debtor->unpaidItems.size() > 1)
        return {};
    // The function can be called long after this method has returned, so it holds a guarded
    // pointer and its own copy of the debtor.
    QPointer<DebtsNotifier> guard(this);
    return [guard, paid = *debtor] {
        if (guard)
            guard->sendClearReceiptIfWanted(paid);
    };
}

// The month, row and item are all part of the busy key, so two different items of one debtor can
// be paid at the same time while the same one cannot be paid twice.
QCoro::Task<> DebtsNotifier::markMonthPaid(
    QString routerId, QString username, QString monthKey, QString label, QString rowUsername, QString itemId)
{
    PendingOperation op = newDebtOperation(debtops::markMonthPaid, m_outbox.newOperationId(), routerId, username, label,
        monthPaidArgs(monthKey, rowUsername));
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::month(username, monthKey, rowUsername, itemId);
    // Copies the operation id while op still has it; op is moved into the run further down, so
    // that move must stay after this. The request and its queued copy thus carry one id.
    run.request = [api = DebtsApi(m_session.client()), routerId, username, monthKey, rowUsername, opId = op.opId] {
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

// Works as markMonthPaid does, with the debt's id instead of a month to find the item.
QCoro::Task<> DebtsNotifier::markSpecialPaid(QString routerId, QString username, QString debtId, QString label)
{
    PendingOperation op = newDebtOperation(
        debtops::markSpecialPaid, m_outbox.newOperationId(), routerId, username, label, specialPaidArgs(debtId));
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::special(username, debtId);
    run.request = [api = DebtsApi(m_session.client()), routerId, username, debtId, opId = op.opId] {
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

// Takes the debtor off the list altogether. The full amount the user saw goes into both the
// request and the queued operation, so a later replay carries the figure he confirmed.
QCoro::Task<> DebtsNotifier::payRemaining(QString routerId, QString username, qint64 expectedFull)
{
    PendingOperation op = newDebtOperation(debtops::payRemaining, m_outbox.newOperationId(), routerId, username,
        debtorLabel(username), payRemainingArgs(expectedFull));
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::payAll(username);
    run.request = [api = DebtsApi(m_session.client()), routerId, username, expectedFull, opId = op.opId] {
        return api.payRemaining(routerId, username, opId, expectedFull);
    };
    run.optimistic = [username](const DebtsList& list) { return removeDebtor(list, username); };
    run.operation = std::move(op);
    run.successText = u"payment_recorded_success"_s;
    // Copied before the run removes him from the list. No count of items is needed here, unlike in
    // clearReceiptOfLastItem, because this payment covers the whole debt.
    if (const std::optional<Debtor> debtor = shownDebtor(routerId, username)) {
        QPointer<DebtsNotifier> guard(this);
        run.afterSuccess = [guard, paid = *debtor] {
            if (guard)
                guard->sendClearReceiptIfWanted(paid);
        };
    }
    auto running = runDebtOperation(std::move(run));
    co_await running;
}

// The list is not changed ahead of the reply, so this goes through runDebtRequest. For a debt of
// 30000, a payment of 10000 can get a partial receipt, while 30000 with sendOnClear on gets the
// cleared one; with sendOnClear off, the full amount can still get a partial receipt.
QCoro::Task<> DebtsNotifier::applyPartialPayment(QString routerId, QString username, qint64 amount)
{
    // The receipt is built from the debt as it stands before the payment.
    const std::optional<Debtor> debtor = shownDebtor(routerId, username);
    const PartialReceipt receipt = debtor ? preparePartialReceipt(username, amount) : PartialReceipt{};
    const bool clears = debtor && !isCollector() && amount >= debtor->totalDebtFull && receiptSettings().sendOnClear;
    const QString language = m_session.language();
    const QString waPhone = receipt.phone;
    const QString waMessage = receipt.message;
    // The phone and the finished message are stored with the operation, so a payment sent later
    // from the outbox still has the receipt as it was built for the debt at this moment.
    PendingOperation op = newDebtOperation(debtops::applyPartialPayment, m_outbox.newOperationId(), routerId, username,
        debtorLabel(username), partialPaymentArgs(amount, waPhone, waMessage));
    // Shared by the request, which fills it from the reply, and the success builder, which reads
    // it to choose the text.
    auto wa = std::make_shared<QString>();
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::partial(username);
    run.request = [api = DebtsApi(m_session.client()), routerId, username, amount, waPhone, waMessage, opId = op.opId,
                      wa] {
        return partialPaymentCommand(api.applyPartialPayment(routerId, username, amount, opId, waPhone, waMessage), wa);
    };
    run.operation = std::move(op);
    run.successText = isCollector() ? u"col_sent"_s : u"partial_payment_recorded"_s;
    // A receipt can be prepared and still have no message, for a debtor without a phone for
    // example. The text key is chosen from that and from the status in the reply.
    if (receipt.prepared) {
        const bool built = !waMessage.isEmpty();
        run.successBuilder = [language, built, wa]() -> std::optional<QString> {
            return appText(language, partialReceiptTextKey(built, *wa));
        };
    }
    if (clears) {
        QPointer<DebtsNotifier> guard(this);
        // The wish for a receipt was settled in clears when the payment was confirmed, so the
        // settings are not asked again; sendClearReceiptIfWanted asks them only after the success.
        run.afterSuccess = [guard, paid = *debtor] {
            if (guard && !guard->isCollector())
                guard->sendClearReceipt(paid);
        };
    }
    auto running = runDebtRequest(std::move(run));
    co_await running;
}

// The new debt appears with the reload after a success. Kept offline, it shows as a queued notice
// and the list stays as it was.
QCoro::Task<> DebtsNotifier::addSpecialDebt(
    QString routerId, qint64 amount, QString displayName, QString note, QString phoneNumber, QString username)
{
    // The queued entry's label names him in notices and the outbox page, by user name without a name.
    PendingOperation op = newDebtOperation(debtops::addSpecialDebt, m_outbox.newOperationId(), routerId, username,
        displayName.isEmpty() ? username : displayName, addSpecialDebtArgs(amount, note, displayName, phoneNumber));
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::addSpecial(username);
    run.request = [api = DebtsApi(m_session.client()), routerId, username, amount, note, displayName, phoneNumber,
                      opId = op.opId] {
        return api.addSpecialDebt(routerId, username, amount, note, displayName, phoneNumber, opId);
    };
    run.operation = std::move(op);
    run.successText = u"debt_added_success"_s;
    auto running = runDebtRequest(std::move(run));
    co_await running;
}

QCoro::Task<> DebtsNotifier::deleteSpecialDebt(QString routerId, QString debtId, QString username)
{
    // An outbox entry with the same id as the debt is dropped first, before the run tests its busy
    // key or token.
    m_outbox.removePendingOperation(debtId);
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::deleteSpecial(username, debtId);
    run.request = [api = DebtsApi(m_session.client()), routerId, username, debtId] {
        return api.deleteSpecialDebt(routerId, username, debtId);
    };
    // There is no operation in this run, so an offline failure is not queued: the item comes back
    // with the rollback and the error is shown.
    run.optimistic = [username, matcher = specialItemMatcher(debtId)](
                         const DebtsList& list) { return removeDebtItems(list, username, matcher); };
    run.successText = u"debt_deleted_success"_s;
    auto running = runDebtOperation(std::move(run));
    co_await running;
}

// Has neither an operation nor an optimistic change: the item returns with the reload after a
// success, and an undo that fails offline has to be repeated by the user.
QCoro::Task<> DebtsNotifier::undoMonthPaid(QString routerId, QString username, QString monthKey, QString rowUsername)
{
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::undoMonth(username, monthKey, rowUsername);
    run.request = [api = DebtsApi(m_session.client()), routerId, username, monthKey, rowUsername] {
        return api.undoMonthPaid(routerId, username, monthKey, rowUsername);
    };
    run.successText = u"payment_undone_success"_s;
    auto running = runDebtRequest(std::move(run));
    co_await running;
}

// Like undoMonthPaid, it is not queued and relies on the reload to bring the item back.
QCoro::Task<> DebtsNotifier::undoSpecialPaid(QString routerId, QString username, QString debtId)
{
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::undoSpecial(username, debtId);
    run.request = [api = DebtsApi(m_session.client()), routerId, username, debtId] {
        return api.undoSpecialPaid(routerId, username, debtId);
    };
    run.successText = u"payment_undone_success"_s;
    auto running = runDebtRequest(std::move(run));
    co_await running;
}

// The new amount and note show only after the reload, so a refused edit leaves the old values on
// screen.
QCoro::Task<> DebtsNotifier::editSpecialDebt(
    QString routerId, qint64 amount, QString debtId, QString note, QString username)
{
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::editSpecial(username, debtId);
    run.request = [api = DebtsApi(m_session.client()), routerId, username, debtId, amount, note] {
        return api.editSpecialDebt(routerId, username, debtId, amount, note);
    };
    run.successText = u"debt_updated_success"_s;
    auto running = runDebtRequest(std::move(run));
    co_await running;
}

QCoro::Task<> DebtsNotifier::toggleDebtorUser(QString username)
{
    // The user's own router is meant, not the one on screen, so the reload after a success happens
    // only if the two are the same.
    const QString routerId = m_session.ownRouterId();
    DebtRun run;
    run.routerId = routerId;
    run.busyKey = debtkeys::toggle(username);
    run.request
        = [api = DebtsApi(m_session.client()), routerId, username] { return api.toggleDebtorUser(routerId, username); };
    run.successText = u"user_status_toggled_success"_s;
    auto running = runDebtRequest(std::move(run));
    co_await running;
}

void DebtsNotifier::setSearchText(const QString& text)
{
    // The same text again would still emit changed, so it is stopped here.
    if (m_state.query == text)
        return;
    change([&](DebtsState& s) { s.query = text; });
}

void DebtsNotifier::changeSortMode(SortMode mode)
{
    // The state changes first and the choice is then stored for the next start. restoreSortMode
    // sets the state alone, so a value just read is not written back.
    change([mode](DebtsState& s) { s.sortMode = mode; });
    if (m_prefs)
        m_prefs->set(QString(storekeys::sortMode), sortModeStoredText(mode));
}

// --- payments: the add-debt search, partial payments' cancels, receipts

QCoro::Task<> DebtsNotifier::loadDebtSubscribers()
{
    const QString token = m_session.token();
    const QString routerId = m_session.router().id;
    if (token.isEmpty() || routerId.isEmpty())
        co_return;
    // Each search takes the next number. If search 4 starts while 3 is waiting, the reply to 3
    // finds 4 here and is dropped; it also leaves the loading mark on, which now belongs to search
    // 4.
    const int generation = ++m_subscribersGeneration;
    change([](DebtsState& s) { s.subscribersLoading = true; });
    QPointer<DebtsNotifier> guard(this);
    const PaymentsApi api(m_session.client());
    auto searching = api.debtSubscribers(routerId, m_state.subscribersQuery);
    const auto result = co_await searching;
    // Only the latest search speaks; an older reply may come last.
    if (!guard || !alive() || generation != m_subscribersGeneration)
        co_return;
    // This is still the latest search, so no other will clear the loading mark: it is taken off
    // even though the reply belongs to an old token or router.
    if (m_session.token() != token || m_session.router().id != routerId) {
        change([](DebtsState& s) { s.subscribersLoading = false; });
        co_return;
    }
    if (!result.isSuccess()) {
        change([](DebtsState& s) { s.subscribersLoading = false; });
        postNotice(result.error().message, true);
        co_return;
    }
    change([&](DebtsState& s) {
        s.subscribers = result.value();
        s.subscribersLoading = false;
    });
}

// Waits for a pause in typing: each call restarts the timer, so three letters typed within 280 ms
// of each other lead to one search, for the last text. The text itself is in the state at once.
void DebtsNotifier::setDebtSubscriberQuery(const QString& text)
{
    if (!alive())
        return;
    change([&](DebtsState& s) { s.subscribersQuery = text; });
    if (!m_subscribersDebounce) {
        // Made on first use and reused afterwards; as a child of the notifier it is deleted with
        // it.
        m_subscribersDebounce = new QTimer(this);
        m_subscribersDebounce->setSingleShot(true);
        setTimerInterval(*m_subscribersDebounce, 280ms);
        connect(m_subscribersDebounce, &QTimer::timeout, this, [this] { detach(loadDebtSubscribers()); });
    }
    appClock().noteWait(280ms);
    m_subscribersDebounce->start();
}

QCoro::Task<> DebtsNotifier::cancelPartial(QString routerId, QString username)
{
    DebtRun run;
    run.routerId = routerId;
    // The key has its own prefix, so cancelling all partial payments of a debtor and cancelling a
    // single one do not block each other.
    run.busyKey = u"cancelPartial:"_s + username;
    run.request
        = [api = PaymentsApi(m_session.client()), routerId, username] { return api.cancelPartial(routerId, username); };
    run.successText = u"partial_payment_cancelled_success"_s;
    auto running = runDebtRequest(std::move(run));
    co_await running;
}

QCoro::Task<> DebtsNotifier::cancelSinglePartial(QString routerId, QString logId, QString username)
{
    DebtRun run;
    run.routerId = routerId;
    // The log id is part of the key: for user u1 and log 17 it is cancelSinglePartial:u1:17, so
    // another entry of the same debtor can be cancelled meanwhile.
    run.busyKey = u"cancelSinglePartial:"_s + username + u':' + logId;
    run.request = [api = PaymentsApi(m_session.client()), routerId, username, logId] {
        return api.cancelSinglePartial(routerId, username, logId);
    };
    run.successText = u"partial_payment_cancelled_success"_s;
    auto running = runDebtRequest(std::move(run));
    co_await running;
}

// Sends nothing for a debtor without a phone or when the user is a collector. The debtor passed in
// is the copy from before the payment, used for his name and phone only; the amounts filled in are
// zero, as the debt is cleared.
void DebtsNotifier::sendClearReceipt(const Debtor& debtor)
{
    const QString phone = debtor.phoneNumber;
    if (phone.isEmpty() || isCollector())
        return;
    const QString language = m_session.language();
    QString tmpl = receiptSettings().clearTemplate;
    if (tmpl.isEmpty())
        tmpl = appText(language, "default_clear_template");
    const QString name = debtor.displayName.isEmpty() ? debtor.username : debtor.displayName;
    const QString message
        = fillReceiptTemplate(tmpl, name, debtor.username, 0, QString(), u"0"_s, appText(language, "currency_symbol"));
    const PaymentsApi api(m_session.client());
    // Detached: the payment is already recorded, so its run does not wait for the message.
    detach(api.sendWhatsAppMessage(phone, message));
}

// Has three outcomes. Not prepared means that no partial receipt is wanted and the usual success
// text applies; prepared with an empty message means that one was wanted but could not be made;
// otherwise phone and message are both set. It reads the shown list, so it must run before the
// payment changes the debt.
DebtsNotifier::PartialReceipt DebtsNotifier::preparePartialReceipt(const QString& username, qint64 amount) const
{
    PartialReceipt receipt;
    const DebtReceiptSettings t = receiptSettings();
    const QList<Debtor>& debts = m_state.debts;
    const auto debtor
        = std::find_if(debts.cbegin(), debts.cend(), [&](const Debtor& d) { return d.username == username; });
    if (isCollector() || debtor == debts.cend() || !t.sendOnPartial)
        return receipt;
    // A payment that clears the debt gets the cleared receipt instead.
    if (amount >= debtor->totalDebtFull && t.sendOnClear)
        return receipt;
    // Set before the phone is tested, so that the success text can tell a receipt that could not
    // be made from one that was not wanted.
    receipt.prepared = true;
    const QString phone = debtor->phoneNumber.trimmed();
    if (phone.isEmpty())
        return receipt;
    const QString language = m_session.language();
    const QString tmpl
        = t.partialTemplate.isEmpty() ? appText(language, "default_partial_template") : t.partialTemplate;
    const QString name = debtor->displayName.isEmpty() ? debtor->username : debtor->displayName;
    const QString message = buildPartialReceipt(debtor->unpaidItems, language, name, amount, tmpl, debtor->username,
        QDateTime::currentDateTime(), m_session.router().isPanel());
    if (message.isEmpty())
        return receipt;
    receipt.phone = phone;
    receipt.message = message;
    return receipt;
}

// May be called only after registerDebtsSession has put a notifier in the registry; without an
// outbox or a cache writer it makes none.
DebtsNotifier& debtsOf(const SessionRegistry& registry)
{
    return *registry.part<DebtsNotifier>();
}

StartupReader debtsStartupReader()
{
    return StartupReader{QByteArray(DebtsNotifier::kSessionPartName), QString(storekeys::sortMode),
        [](const std::optional<QString>& text, const QString&, const QString&) {
            // The value must hold exactly a SortMode, since the restore step casts to that type
            // and otherwise does nothing. A missing setting is read as an empty text.
            return std::any(sortModeFromStoredText(text.value_or(QString())));
        }};
}

namespace {

std::optional<DebtsSnapshot> cachedDebtsIn(const std::any& value)
{
    // The pointer form of any_cast gives null for an empty value or another type instead of
    // throwing, so a missing cache becomes an empty optional.
    const auto* snapshot = std::any_cast<DebtsSnapshot>(&value);
    return snapshot ? std::optional<DebtsSnapshot>(*snapshot) : std::nullopt;
}

// The shown router's debts from the cache while they load, and their loads at the session's moments.
void addDebtsSessionHooks(SessionRegistry& registry, SessionContext& session, DebtsNotifier* notifier,
    const std::shared_ptr<PrefsStore>& prefs)
{
    registry.addStartupRestore(QByteArray(DebtsNotifier::kSessionPartName), [notifier](const std::any& value) {
        if (const auto* mode = std::any_cast<SortMode>(&value))
            notifier->restoreSortMode(*mode);
    });
    RouterCache cache;
    cache.name = QByteArray(DebtsNotifier::kSessionPartName);
    cache.read = [](const PrefsStore& store, const QString& routerId, const QString& userId) {
        std::optional<DebtsSnapshot> snapshot = readDebtsCache(store, routerId, userId);
        // An empty value marks a missing cache; the load step below tests for it to decide whether
        // to show the loading state.
        return snapshot ? std::any(std::move(*snapshot)) : std::any();
    };
    cache.routerName = [](const std::any& value) {
        const auto* snapshot = std::any_cast<DebtsSnapshot>(&value);
        return snapshot ? snapshot->router.name : QString();
    };
    cache.show = [notifier](const std::any& value) { notifier->showSnapshot(cachedDebtsIn(value)); };
    // Works in two steps: the outer function notes the shown list when the read begins, the inner
    // one compares it with the list shown when the value arrives. False means that the cache was
    // not used.
    cache.prepareFill = [notifier] {
        return [notifier, before = notifier->state().debts](const std::any& value) {
            // Only an empty list nothing has replaced since the read began takes the cache.
            const QList<Debtor>& shown = notifier->state().debts;
            const auto* snapshot = std::any_cast<DebtsSnapshot>(&value);
            if (!snapshot || !shown.isSharedWith(before) || !shown.isEmpty())
                return false;
            notifier->showSnapshot(*snapshot);
            return true;
        };
    };
    cache.load = [notifier](const std::any& cached) { return notifier->refreshDebts(!cached.has_value()); };
    registry.addRouterCache(std::move(cache));

    SessionHooks hooks;
    hooks.routerKept = [notifier] { detach(notifier->refreshDebts(notifier->state().debts.isEmpty())); };
    // The captures live in this hook object and not in the coroutine's frame, so the hook must
    // outlive a run that is waiting; the parameters are taken by value and are copied into the
    // frame.
    hooks.shownRouterChanged = [notifier, &session, prefs](QString routerId, bool ownRouter) -> QCoro::Task<> {
        // The sync belongs to a panel account, so it is dropped before the load below could call
        // it.
        if (ownRouter)
            notifier->setPanelDebtsSync(nullptr);
        const std::optional<DebtsSnapshot> cached
            = routerId.isEmpty() ? std::nullopt : readDebtsCache(*prefs, routerId, session.userId());
        // Shown before the request, even when there is no cache, so the former router's debtors
        // leave the screen at once. An empty router id ends right after this clearing.
        notifier->showSnapshot(cached);
        notifier->setSearchText(QString());
        if (routerId.isEmpty())
            co_return;
        auto refreshing = notifier->refreshDebts(!cached.has_value());
        co_await refreshing;
    };
    hooks.routerCleared = [notifier] { notifier->clearList(); };
    hooks.resumed = [notifier] { detach(notifier->refreshPendingCollections()); };
    hooks.managerTick = [notifier] { detach(notifier->refreshPendingCollections()); };
    // Reloads without the loading state, so the list on screen is replaced by what the backend now
    // holds.
    hooks.outboxSettled = [notifier, &session]() -> QCoro::Task<> {
        if (session.router().id.isEmpty())
            co_return;
        auto refreshing = notifier->refreshDebts(false);
        co_await refreshing;
    };
    registry.addHooks(std::move(hooks));
}

} // namespace

void registerDebtsSession(SessionRegistry& registry, SessionContext& session, OutboxEngine* outbox,
    CacheWriter* cacheWriter, std::shared_ptr<PrefsStore> prefs)
{
    // Registered before the test below, so the outbox kinds are known even in a session that gets
    // no notifier.
    registerDebtOutboxKinds(registry);
    if (!outbox || !cacheWriter)
        return;
    auto debts = std::make_shared<DebtsNotifier>(session, registry, *outbox, *cacheWriter, prefs);
    // The hooks hold a bare pointer, which is valid because the registry takes the notifier over
    // at the end of this function.
    registry.addSessionEnd([notifier = debts.get()] { notifier->forget(); });
    addDebtsSessionHooks(registry, session, debts.get(), prefs);
    // The subscribers' cards mark what their debtors owe; a panel account's debts belong to another
    // router and mark nothing.
    if (SubscribersNotifier* subscribers = registry.part<SubscribersNotifier>()) {
        // The maker is stored in another object that may outlive the notifier, hence the guarded
        // pointer; it returns no texts once the notifier is gone.
        subscribers->setDebtTextsMaker([notifier = QPointer<DebtsNotifier>(debts.get()), &session] {
            return !notifier || session.router().isPanel() ? QHash<QString, QString>()
                                                           : debtTextsOf(notifier->state().debts);
        });
        // With subscribers as the context object, Qt drops the connection when either side is
        // destroyed.
        QObject::connect(debts.get(), &DebtsNotifier::changed, subscribers,
            [subscribers](const DebtsState& before, const DebtsState& now) {
                // Edits of busy keys, search text or marks leave the list shared, so the cards are
                // renewed only when the debts themselves were replaced.
                if (!now.debts.isSharedWith(before.debts))
                    subscribers->debtorsChanged();
            });
    }
    registry.keep(std::move(debts));
}

} // namespace orvex
