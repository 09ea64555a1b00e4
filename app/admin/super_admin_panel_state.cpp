/*
 * Runs the data side of the staff panel: it restores the filters, awaits the managers list, the
 * ticket count and the overview in turn, and publishes them with one signal at the end. Rows and
 * counters are not stored but computed from the loaded list on each call, so a filter or search
 * change needs no request. start() also notes the filter key that saveFilters() compares with,
 * which is why it comes before any filter is changed.
 */
#include "app/admin/super_admin_panel_state.h"

#include "app/admin/admin_api.h"
#include "app/net/system_membership.h"
#include "app/store/prefs_store.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

bool isStatusFilter(const QString& status)
{
    return status == u"all" || status == u"active" || status == u"inactive" || status == u"new";
}

// Leaves the search text out, so typing does not count as a change to store. With no system and
// the status "all" the key is "|all".
QString filterKey(const ManagerFilter& f)
{
    return (f.system ? enumName(*f.system) : QString()) + u'|' + f.status;
}

} // namespace

QString initialStatusFilter(const std::optional<QString>& given)
{
    if (!given)
        return u"all"_s;
    if (*given == u"pending")
        return u"inactive"_s;
    return isStatusFilter(*given) ? *given : u"all"_s;
}

SuperAdminPanelState::SuperAdminPanelState(ClientSource clients, std::shared_ptr<PrefsStore> prefs,
    std::optional<QString> initialStatus, OpenTicketsSource openTickets, QObject* parent)
    : QObject(parent),
      m_clients(std::move(clients)),
      m_prefs(std::move(prefs)),
      m_statusGiven(initialStatus.has_value()),
      m_openTicketsSource(std::move(openTickets))
{
    m_filter.status = initialStatusFilter(initialStatus);
}

QCoro::Task<> SuperAdminPanelState::start()
{
    if (m_prefs) {
        const QString system = m_prefs->value(QString::fromLatin1(kSystemKey)).value_or(QString());
        m_filter.system = managementSystemByName(system);
        const QString status = m_prefs->value(QString::fromLatin1(kStatusKey)).value_or(QString());
        // A status passed by the opener wins over the stored one, even when it was unknown and
        // fell back to "all".
        if (!m_statusGiven && isStatusFilter(status))
            m_filter.status = status;
    }
    m_savedFilterKey = filterKey(m_filter);
    emit changed();
    co_await loadDashboard();
}

QCoro::Task<> SuperAdminPanelState::loadDashboard()
{
    // With loads 4 and 5 overlapping, the member is already 5 when load 4 ends, so load 4 drops
    // its answers and leaves the loading flag to load 5.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_error.clear();
    emit changed();
    QPointer<SuperAdminPanelState> self(this);
    const AdminApi api(m_clients());
    auto listing = api.listManagers();
    const ApiResult<ManagerList> list = co_await listing;
    std::optional<qint64> open;
    if (self && m_openTicketsSource) {
        auto counting = m_openTicketsSource();
        open = co_await counting;
    }
    auto reading = api.adminOverview();
    const ApiResult<AdminOverview> overview = co_await reading;
    // An older load finishing after a newer one started would bring back what an action changed.
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    // The three answers stand apart: a failed one keeps the value from before, and only a failed
    // list sets the error text.
    if (list.isSuccess())
        m_managers = list.value();
    else
        m_error = list.error().message;
    if (open)
        m_openTickets = *open;
    if (overview.isSuccess())
        m_overview = overview.value();
    emit changed();
}

void SuperAdminPanelState::setSystemFilter(std::optional<ManagementSystem> system)
{
    m_filter.system = system;
    saveFilters();
    emit changed();
}

void SuperAdminPanelState::setStatusFilter(const QString& status)
{
    if (!isStatusFilter(status))
        return;
    m_filter.status = status;
    saveFilters();
    emit changed();
}

void SuperAdminPanelState::setSearch(const QString& text)
{
    m_filter.search = text;
    emit changed();
}

QList<ManagerSummary> SuperAdminPanelState::visible() const
{
    return m_managers ? visibleManagers(m_managers->admins, m_filter) : QList<ManagerSummary>{};
}

SuperAdminPanelState::Counters SuperAdminPanelState::counters() const
{
    Counters c;
    if (!m_managers)
        return c;
    for (const ManagerSummary& m : m_managers->admins) {
        if (m_filter.system && !m.isMemberOf(*m_filter.system))
            continue;
        ++c.total;
        const QString status = listStatus(m, m_filter.system);
        // A comparison adds 0 or 1. Without a system filter a "new" manager counts in the total
        // but in neither group, so active and inactive together can be less than the total.
        c.active += status == u"active";
        c.inactive += status == u"inactive";
    }
    return c;
}

qint64 SuperAdminPanelState::newManagersCount() const
{
    if (!m_managers)
        return 0;
    return std::count_if(
        m_managers->admins.cbegin(), m_managers->admins.cend(), [](const ManagerSummary& m) { return m.noSystem; });
}

void SuperAdminPanelState::saveFilters()
{
    const QString key = filterKey(m_filter);
    if (key == m_savedFilterKey)
        return;
    m_savedFilterKey = key;
    if (!m_prefs)
        return;
    m_prefs->set(QString::fromLatin1(kSystemKey), m_filter.system ? enumName(*m_filter.system) : QString());
    m_prefs->set(QString::fromLatin1(kStatusKey), m_filter.status);
}

} // namespace orvex
