#pragma once

#include "app/admin/manager_activity.h"

#include <QHash>
#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class BackendClient;
class PrefsStore;

// The staff's activity screen without its widgets: one report per system while the screen is open,
// the rows filtered, searched and ordered, and the view kept in the preferences. An answer for a
// system no longer selected, or after the screen went, is dropped.
class ManagersActivityState final : public QObject
{
    Q_OBJECT
public:
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;
    using LanguageSource = std::function<QString()>;

    ManagersActivityState(ClientSource clients, LanguageSource language, std::shared_ptr<PrefsStore> prefs,
        std::optional<ActivityLevel> initialLevel, QObject* parent = nullptr);

    // Restores the stored view, then loads.
    QCoro::Task<> start();
    // The selected system's report: from the cache unless `force`.
    QCoro::Task<> load(bool force = false);
    QCoro::Task<> refresh() { return load(true); }
    QCoro::Task<> selectSystem(const QString& system);
    void selectFilter(std::optional<ActivityLevel> period, bool outdatedOnly);
    void selectSort(ActivitySort sort);
    void setSearch(const QString& text);

    const ActivityView& view() const { return m_view; }
    const std::optional<ActivityReport>& report() const { return m_report; }
    const QList<ActivityRow>& rows() const { return m_rows; }
    const QList<ActivityRow>& visibleRows() const { return m_visible; }
    bool loading() const { return m_loading; }
    const QString& error() const { return m_error; }
    const ClientSource& clients() const { return m_clients; }
    // The moment every relative time is measured against: the report's, else the device clock.
    qint64 referenceTime() const;

signals:
    void changed();

private:
    // A report with its rows made for the language they were made in.
    struct Prepared
    {
        ActivityReport report;
        QList<ActivityRow> rows;
        QString language;
    };
    void apply(const Prepared& prepared);
    void refilter();
    void saveView();

    ClientSource m_clients;
    LanguageSource m_language;
    std::shared_ptr<PrefsStore> m_prefs;
    bool m_openedOnLevel = false;
    ActivityView m_view;
    QString m_search;
    std::optional<ActivityReport> m_report;
    QHash<QString, Prepared> m_cache;
    QList<ActivityRow> m_rows;
    QList<ActivityRow> m_visible;
    bool m_loading = true;
    QString m_error;
};

} // namespace orvex
