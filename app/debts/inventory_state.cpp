/*
 * Keeps the screen's inventory state and runs the coroutines that load and change it. loadMonths
 * reads the index, chooses a month and goes on to loadMonth, which fills the month shown. Each
 * load takes a number from a counter before it waits and drops its reply if a later one has taken
 * another. Since the object can be destroyed during a wait, a QPointer is tested before members
 * are touched again. User changes mark the user busy until the reply is in, and changed() is
 * emitted as the state moves.
 */
#include "app/debts/inventory_state.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

// Nothing is requested here; loading begins when loadMonths is called.
InventoryState::InventoryState(
    std::shared_ptr<BackendClient> client, QString routerId, PanelSync panelSync, QObject* parent)
    : QObject(parent), m_client(std::move(client)), m_routerId(std::move(routerId)), m_panelSync(std::move(panelSync))
{ }

QCoro::Task<> InventoryState::loadMonths()
{
    if (m_routerId.isEmpty())
        co_return;
    QPointer<InventoryState> self(this);
    const quint64 request = ++m_monthsRequest;
    m_loadingMonths = true;
    m_error.reset();
    emit changed();
    auto fetch = api().fetchArchiveMonths(m_routerId);
    const ApiResult<ArchiveMonthIndex> result = co_await fetch;
    // The pointer is tested first because reading the counter needs a living object. A superseded
    // call leaves the loading flag alone, as it now belongs to the later request.
    if (!self || request != m_monthsRequest)
        co_return;
    m_loadingMonths = false;
    if (result.isFailure()) {
        m_error = result.error().message;
        emit changed();
        co_return;
    }
    m_index = result.value();
    // The first listed month is chosen; with an empty list the current month takes its place. That
    // key may be empty too, and then no month is loaded.
    m_selectedMonthKey = m_index->months.isEmpty() ? m_index->currentMonthKey : m_index->months.constFirst().monthKey;
    emit changed();
    if (!m_selectedMonthKey.isEmpty()) {
        auto load = loadMonth(m_selectedMonthKey);
        co_await load;
    }
}

QCoro::Task<> InventoryState::loadMonth(QString monthKey, bool silent)
{
    QPointer<InventoryState> self(this);
    const quint64 request = ++m_monthRequest;
    if (!silent)
        m_loadingMonth = true;
    // The selection moves at once while m_month keeps the old rows until the reply arrives, so the
    // two can name different months in between.
    m_selectedMonthKey = monthKey;
    emit changed();
    auto fetch = api().fetchArchiveMonth(m_routerId, monthKey);
    const ApiResult<ArchiveMonth> result = co_await fetch;
    // Only the month asked for last is applied.
    if (!self || request != m_monthRequest)
        co_return;
    // Cleared for silent loads as well, since a silent load may have overtaken one that had set
    // the flag.
    m_loadingMonth = false;
    if (result.isFailure()) {
        m_error = result.error().message;
    } else {
        ArchiveMonth month = result.value();
        // The month is the one asked for, whatever key the reply carries.
        month.monthKey = monthKey;
        // Pending marks are looked up by the month's key, so the key has to be assigned before
        // this call.
        m_month = withPendingMarks(std::move(month));
    }
    emit changed();
}

QCoro::Task<> InventoryState::refreshFromRouter()
{
    if (m_routerId.isEmpty())
        co_return;
    QPointer<InventoryState> self(this);
    m_loadingMonth = true;
    emit changed();
    if (m_panelSync) {
        auto sync = m_panelSync();
        co_await sync;
        if (!self)
            co_return;
        // Lowered before the months are read, because loadMonth raises the flag again for its own
        // request.
        m_loadingMonth = false;
        emit changed();
        auto months = loadMonths();
        co_await months;
        if (self && !m_selectedMonthKey.isEmpty()) {
            auto load = loadMonth(m_selectedMonthKey, true);
            co_await load;
        }
        co_return;
    }
    // Shares the counter with loadMonth, so a month chosen during the refresh makes this reply
    // stale, and a refresh likewise overtakes a running load.
    const quint64 request = ++m_monthRequest;
    auto refresh = api().refreshInventory(m_routerId);
    const ApiResult<ArchiveMonth> result = co_await refresh;
    if (!self || request != m_monthRequest)
        co_return;
    m_loadingMonth = false;
    if (result.isFailure()) {
        emit changed();
        emit failed(result.error().message);
        co_return;
    }
    m_month = withPendingMarks(result.value());
    if (!m_month->monthKey.isEmpty())
        m_selectedMonthKey = m_month->monthKey;
    emit changed();
    auto months = loadMonths();
    co_await months;
}

ArchiveMonth InventoryState::withPendingMarks(ArchiveMonth month) const
{
    // Gives an empty hash when nothing is pending, and the month then keeps the backend's totals.
    // With a mark of true on its way and a reply that still says unpaid, the row shows as paid.
    const auto marks = m_pendingMarks.value(month.monthKey);
    for (auto it = marks.cbegin(); it != marks.cend(); ++it)
        month = month.withUserPaid(it.key(), it.value());
    return month;
}

QCoro::Task<> InventoryState::togglePaid(QString username)
{
    // One change at a time for a user: a second toggle before the reply is ignored. The busy set
    // is not split by month, so the user is busy in other months too.
    if (!m_month || m_busyUsers.contains(username))
        co_return;
    const ArchiveUser* user = m_month->user(username);
    if (!user)
        co_return;
    QPointer<InventoryState> self(this);
    // Key and old mark are copied now, because replacing m_month below ends the life of the row
    // that user points to, and another month may be shown when the reply comes.
    const QString monthKey = m_month->monthKey;
    const bool wasPaid = user->isPaid;
    m_busyUsers.insert(username);
    m_pendingMarks[monthKey].insert(username, !wasPaid);
    m_month = m_month->withUserPaid(username, !wasPaid);
    emit changed();
    auto send = api().setInventoryPaid(!wasPaid, monthKey, m_routerId, username);
    const CommandResult result = co_await send;
    if (!self)
        co_return;
    // The mark is dropped whether the command succeeded or failed; left in place, it would keep
    // overriding later replies for this month.
    m_busyUsers.remove(username);
    m_pendingMarks[monthKey].remove(username);
    if (m_pendingMarks[monthKey].isEmpty())
        m_pendingMarks.remove(monthKey);
    if (result.isFailure()) {
        // Only this row goes back, and only while its month is shown.
        if (m_month && m_month->monthKey == monthKey)
            m_month = m_month->withUserPaid(username, wasPaid);
        emit changed();
        emit failed(result.error().message);
        co_return;
    }
    emit changed();
}

QCoro::Task<bool> InventoryState::setDiscount(QString username, qint64 amountFull)
{
    auto change = runUserChange(std::move(username), false, amountFull);
    co_return co_await change;
}

QCoro::Task<bool> InventoryState::deleteUser(QString username)
{
    auto change = runUserChange(std::move(username), true, 0);
    co_return co_await change;
}

QCoro::Task<bool> InventoryState::runUserChange(QString username, bool remove, qint64 amountFull)
{
    // Historical months are refused here without a request and without the failed signal; the
    // caller sees only false.
    if (!m_month || m_month->isHistorical || m_busyUsers.contains(username))
        co_return false;
    QPointer<InventoryState> self(this);
    const QString monthKey = m_month->monthKey;
    m_busyUsers.insert(username);
    emit changed();
    // Unlike a paid mark, nothing changes in the rows yet; the new amount or the missing user
    // appears with the reload below.
    auto send = remove ? api().deleteInventoryUser(monthKey, m_routerId, username)
                       : api().setInventoryUserDiscount(amountFull, monthKey, m_routerId, username);
    const CommandResult result = co_await send;
    if (!self)
        co_return false;
    m_busyUsers.remove(username);
    emit changed();
    if (result.isFailure()) {
        emit failed(result.error().message);
        co_return false;
    }
    // Read the month again only while it is still the one chosen.
    if (m_selectedMonthKey == monthKey) {
        // Silent, so the loading flag is not raised for rows already on screen.
        auto reload = loadMonth(monthKey, true);
        co_await reload;
    }
    // Reports that the backend accepted the change, even if the reload after it failed.
    co_return true;
}

} // namespace orvex
