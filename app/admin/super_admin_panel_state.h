#pragma once

#include "app/admin/manager_activity.h"
#include "app/admin/manager_list.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class BackendClient;
class PrefsStore;

// The staff's panel without its widgets: the managers list, the open support tickets and the
// activity cards loaded one after the other, the system and status filters kept in the
// preferences, and what the list block shows under them. Loads may overlap (a refresh during an
// action's reload): only the newest load's answers are taken.
class SuperAdminPanelState final : public QObject
{
    Q_OBJECT
public:
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;
    // The number of open tickets of all managers; none when that read failed.
    using OpenTicketsSource = std::function<QCoro::Task<std::optional<qint64>>()>;

    static constexpr const char* kSystemKey = "super_admin_system_v1";
    static constexpr const char* kStatusKey = "super_admin_status_v1";

    SuperAdminPanelState(ClientSource clients, std::shared_ptr<PrefsStore> prefs, std::optional<QString> initialStatus,
        OpenTicketsSource openTickets = {}, QObject* parent = nullptr);

    // Reads the stored filters, then loads.
    QCoro::Task<> start();
    QCoro::Task<> loadDashboard();

    void setSystemFilter(std::optional<ManagementSystem> system);
    void setStatusFilter(const QString& status);
    void setSearch(const QString& text);

    bool loading() const { return m_loading; }
    const QString& error() const { return m_error; }
    const std::optional<ManagerList>& managers() const { return m_managers; }
    qint64 supportOpenCount() const { return m_openTickets; }
    const std::optional<AdminOverview>& overview() const { return m_overview; }
    const ManagerFilter& filter() const { return m_filter; }
    const ClientSource& clients() const { return m_clients; }
    const std::shared_ptr<PrefsStore>& prefs() const { return m_prefs; }

    // The rows under the filters and the search.
    QList<ManagerSummary> visible() const;
    // The counters over the managers of the system filter: all, active and inactive.
    struct Counters
    {
        qint64 total = 0;
        qint64 active = 0;
        qint64 inactive = 0;
    };
    Counters counters() const;
    // Managers without a system yet, for the new-managers strip (shown only without a system filter).
    qint64 newManagersCount() const;

signals:
    void changed();

private:
    void saveFilters();

    ClientSource m_clients;
    std::shared_ptr<PrefsStore> m_prefs;
    bool m_statusGiven = false;
    OpenTicketsSource m_openTicketsSource;
    ManagerFilter m_filter;
    QString m_savedFilterKey;
    bool m_loading = true;
    QString m_error;
    std::optional<ManagerList> m_managers;
    qint64 m_openTickets = 0;
    std::optional<AdminOverview> m_overview;
    quint64 m_generation = 0;
};

// The status filter a panel opened with: "pending" reads "inactive", an unknown one "all".
QString initialStatusFilter(const std::optional<QString>& given);

} // namespace orvex
