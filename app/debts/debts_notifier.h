#pragma once

#include "app/base/notice.h"
#include "app/debts/debt_sort_mode.h"
#include "app/debts/debts_state.h"
#include "app/net/api_result.h"
#include "app/net/pending_operation.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace orvex {

class CacheWriter;
class OutboxEngine;
class PrefsStore;
class SessionContext;
class SessionRegistry;
struct StartupReader;

// The router's WhatsApp receipt settings, as the payments read them.
struct DebtReceiptSettings
{
    bool sendOnClear = false;
    QString clearTemplate;
    bool sendOnPartial = false;
    QString partialTemplate;
};

// The debts area's operations: paying months, special debts and parts, undoing, adding, editing and
// deleting special debts, cancelling part payments, the receipts that go with them, the add-debt
// search, the list's search text and sort. Each operation takes the router the user confirmed it
// for: one sent when its banner closes may run after a router switch and must still reach the
// router it was meant for. Operations the outbox keeps are queued through `OutboxEngine` before
// their request leaves. A part the area keeps for the session (`debtsOf`).
class DebtsNotifier final : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kSessionPartName = "DebtsNotifier";

    // `registry` gives the located set of the shown router (the maps area's part).
    DebtsNotifier(SessionContext& session, const SessionRegistry& registry, OutboxEngine& outbox,
        CacheWriter& cacheWriter, std::shared_ptr<PrefsStore> prefs, QObject* parent = nullptr);
    ~DebtsNotifier() override;

    // Where the router's WhatsApp receipt settings come from; none: no receipts are sent.
    void setReceiptSettingsSource(std::function<DebtReceiptSettings()> source)
    {
        m_receiptSettings = std::move(source);
    }

    const DebtsState& state() const { return m_state; }
    // The shown router's list from its cache (or none): the debtors, their totals and the
    // collection requests; the search, the sort and the running operations stay.
    void showSnapshot(const std::optional<DebtsSnapshot>& snapshot);
    // No router is shown any more: its debtors and totals go.
    void clearList();
    // The sort the user chose last, read at start.
    void restoreSortMode(SortMode mode);
    // A new session starts from nothing.
    void forget();

    QCoro::Task<> markMonthPaid(QString routerId, QString username, QString monthKey, QString label,
        QString rowUsername = {}, QString itemId = {});
    QCoro::Task<> markSpecialPaid(QString routerId, QString username, QString debtId, QString label);
    QCoro::Task<> payRemaining(QString routerId, QString username, qint64 expectedFull);
    // The part-payment receipt of the router's WhatsApp settings goes with the payment.
    QCoro::Task<> applyPartialPayment(QString routerId, QString username, qint64 amount);
    QCoro::Task<> addSpecialDebt(
        QString routerId, qint64 amount, QString displayName, QString note, QString phoneNumber, QString username);
    QCoro::Task<> deleteSpecialDebt(QString routerId, QString debtId, QString username);
    QCoro::Task<> undoMonthPaid(QString routerId, QString username, QString monthKey, QString rowUsername = {});
    QCoro::Task<> undoSpecialPaid(QString routerId, QString username, QString debtId);
    QCoro::Task<> editSpecialDebt(QString routerId, qint64 amount, QString debtId, QString note, QString username);
    // Enables or disables the debtor's user on the own system's router.
    QCoro::Task<> toggleDebtorUser(QString username);
    bool isBusy(const QString& key) const;

    // Loads the shown router's debts (a panel account's after its sync); a reply for another token
    // or router is dropped.
    QCoro::Task<> refreshDebts(bool showLoading);
    // The collection requests waiting for the manager on the shown router.
    QCoro::Task<> refreshPendingCollections();
    // The panel screens' debts sync, run before every debts load of their router id.
    using PanelDebtsSync = std::function<QCoro::Task<>(bool force)>;
    void setPanelDebtsSync(PanelDebtsSync sync) { m_panelDebtsSync = std::move(sync); }
    const PanelDebtsSync& panelDebtsSync() const { return m_panelDebtsSync; }

    // The debts screen's search text and sort mode (the mode is remembered in "sort_mode").
    void setSearchText(const QString& text);
    void changeSortMode(SortMode mode);

    // Loads the subscribers a debt can be added to for the state's search text; a reply to an
    // older search, another router or account is dropped.
    QCoro::Task<> loadDebtSubscribers();
    // Stores the search text at once and searches it 280 ms after the last keystroke.
    void setDebtSubscriberQuery(const QString& text);

    // Cancel a debtor's part payments (all, or one by its log id) on the router they were confirmed for.
    QCoro::Task<> cancelPartial(QString routerId, QString username);
    QCoro::Task<> cancelSinglePartial(QString routerId, QString logId, QString username);

    // The "cleared" WhatsApp receipt of a debtor whose debt is paid off; not awaited, its failure
    // changes nothing.
    void sendClearReceipt(const Debtor& debtor);
    // What goes with a part payment: the receipt's phone and message (both empty when none is
    // sent with it) and whether one was prepared at all.
    struct PartialReceipt
    {
        bool prepared = false;
        QString phone;
        QString message;
    };
    PartialReceipt preparePartialReceipt(const QString& username, qint64 amount) const;

signals:
    void changed(const orvex::DebtsState& previous, const orvex::DebtsState& next);

private:
    // Replaces the state whole (while the session lives) and tells the watchers.
    void change(const std::function<void(DebtsState&)>& edit);
    // The two runners of the debt operations: with an optimistic change of the list (rolled back
    // on a refusal), or changing nothing until the backend answered.
    struct DebtRun;
    QCoro::Task<> runDebtOperation(DebtRun run);
    QCoro::Task<> runDebtRequest(DebtRun run);
    // Queues the run's operation, where it has one, before sending it; `kept` turns false when the
    // disk refused it, and an offline failure then cannot wait for later.
    QCoro::Task<CommandResult> sendRun(DebtRun& run, bool& kept);
    // After a failure: true when the operation waits in the outbox for the connection (and the user
    // was told so); otherwise it leaves the outbox.
    bool keptForLater(const DebtRun& run, const ApiError& error, bool kept);
    // An offline failure the disk would not keep is said as not saved.
    void postRunFailure(const DebtRun& run, const ApiError& error);
    bool alive() const;
    bool isCollector() const;
    bool takeBusyKey(const QString& key);
    void releaseRun(const QString& key, const QString& operationId);
    void writeCacheLater(const QString& routerId, const DebtsSnapshot& snapshot);
    void writeShownCache(const QString& routerId, const QList<Debtor>& debts, const DebtsSummary& summary);
    QString debtorLabel(const QString& username) const;
    // The debtor of the shown list of `routerId`, as he is now; none for another router's list.
    std::optional<Debtor> shownDebtor(const QString& routerId, const QString& username) const;
    // Sends the cleared receipt of `debtor` when the router's WhatsApp settings still ask for one.
    void sendClearReceiptIfWanted(const Debtor& debtor);
    // After paying a month or a special debt: the cleared receipt when it was the debtor's last item.
    std::function<void()> clearReceiptOfLastItem(const QString& routerId, const QString& username);
    void postNotice(const QString& text, bool quiet = false);
    void postFailure(const ApiError& error);
    // An offline failure kept the operation for later: said as information, not as a success.
    void postQueued(const PendingOperation& operation);

    DebtReceiptSettings receiptSettings() const;
    // The located set of the shown router: from its cache before a load, from the backend after
    // one (at once when the load brought a new debtor).
    void loadLocatedFromCache();
    QCoro::Task<> refreshLocated(bool force);

    // What the last cache write of this notifier was given: a reload that brings the same list
    // back (the one its payment's optimistic change wrote) writes nothing. The list is held, so
    // its data cannot be freed and another list take its place.
    struct CachedDebts
    {
        QString routerId;
        QString owner;
        DebtsRouter router;
        DebtsSummary summary;
        QList<Debtor> debts;
    };
    std::optional<CachedDebts> m_cached;
    DebtsState m_state;
    SessionContext& m_session;
    const SessionRegistry& m_registry;
    OutboxEngine& m_outbox;
    CacheWriter& m_cacheWriter;
    std::shared_ptr<PrefsStore> m_prefs;
    std::function<DebtReceiptSettings()> m_receiptSettings;
    PanelDebtsSync m_panelDebtsSync;
    QTimer* m_subscribersDebounce = nullptr;
    int m_subscribersGeneration = 0;
};

// The debts area's notifier of the session held in `registry`; there is one whenever a session runs.
DebtsNotifier& debtsOf(const SessionRegistry& registry);

// The debts list's sort mode as the user left it, read at start-up.
StartupReader debtsStartupReader();

// The debts area's part of the session: its queued operations' kinds and sign-out keys, and, given
// the session's outbox and the store's cache worker, the notifier its screens read.
void registerDebtsSession(SessionRegistry& registry, SessionContext& session, OutboxEngine* outbox,
    CacheWriter* cacheWriter, std::shared_ptr<PrefsStore> prefs);

} // namespace orvex
