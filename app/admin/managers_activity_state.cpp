/*
 * Fetches one activity report per system, turns it into display rows and derives the filtered list
 * the screen shows. A load answers from the per-system cache or asks the backend, prepares the
 * rows on a worker and stores both; either way apply() publishes the result. The filter, sort and
 * search setters only work on the rows already held, so they need no request. The system in the
 * view is the shared key: load() notes it before waiting and compares it afterwards.
 */
#include "app/admin/managers_activity_state.h"

#include "app/admin/admin_api.h"
#include "app/base/clock.h"
#include "app/base/data_workers.h"
#include "app/store/prefs_store.h"

#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QList<ActivityRow> rowsOf(const ActivityReport& report, const QString& language)
{
    QList<ActivityRow> rows;
    rows.reserve(report.people.size());
    for (const ActivityMember& m : report.people)
        rows.append(activityRow(language, m, report.generatedAt));
    return rows;
}

} // namespace

ManagersActivityState::ManagersActivityState(ClientSource clients, LanguageSource language,
    std::shared_ptr<PrefsStore> prefs, std::optional<ActivityLevel> initialLevel, QObject* parent)
    : QObject(parent),
      m_clients(std::move(clients)),
      m_language(std::move(language)),
      m_prefs(std::move(prefs)),
      m_openedOnLevel(initialLevel.has_value())
{
    m_view.period = initialLevel;
}

QCoro::Task<> ManagersActivityState::start()
{
    // The view is restored before load() runs because load() reads the system from it; the other
    // order would fetch the report of the wrong system.
    if (m_prefs)
        m_view = restoredActivityView(
            m_prefs->value(QString::fromLatin1(kActivityViewKey)).value_or(QString()), m_view, m_openedOnLevel);
    co_await load();
}

QCoro::Task<> ManagersActivityState::load(bool force)
{
    const QString system = m_view.system;
    if (!force) {
        const auto cached = m_cache.constFind(system);
        if (cached != m_cache.cend()) {
            const QString language = m_language ? m_language() : QString();
            // Rows carry text in one language, so a cached report gets new rows, without a
            // request, when the language has changed since.
            if (cached->language != language)
                m_cache[system] = Prepared{cached->report, rowsOf(cached->report, language), language};
            apply(m_cache.value(system));
            co_return;
        }
    }
    // A refresh of the system already on screen keeps its rows and shows no loading state; a first
    // load or a change of system does.
    m_loading = !m_report || m_report->system != system;
    m_error.clear();
    emit changed();
    // The screen may close during a wait; the pointer is null then and no member may be touched.
    QPointer<ManagersActivityState> self(this);
    auto asking = AdminApi(m_clients()).managersActivity(system);
    const ApiResult<ActivityReport> result = co_await asking;
    // Loads are not serialised: only an answer for the system still selected counts.
    if (!self || m_view.system != system)
        co_return;
    if (result.isFailure()) {
        m_loading = false;
        m_error = result.error().message;
        emit changed();
        co_return;
    }
    // Thousands of rows are prepared in a worker, so the screen does not stall.
    const ActivityReport report = result.value();
    // Read here and copied into the worker, which must not call m_language or touch this object.
    const QString language = m_language ? m_language() : QString();
    QFuture<QList<ActivityRow>> preparing
        = QtConcurrent::run(&dataWorkers(), [report, language] { return rowsOf(report, language); });
    QList<ActivityRow> rows = co_await preparing;
    if (!self || m_view.system != system)
        co_return;
    m_cache.insert(system, Prepared{report, std::move(rows), language});
    apply(m_cache.value(system));
}

QCoro::Task<> ManagersActivityState::selectSystem(const QString& system)
{
    if (system == m_view.system)
        co_return;
    m_view.system = system;
    // The level and outdated filters start afresh for another system, while the sort order and the
    // search text carry over.
    m_view.period.reset();
    m_view.outdatedOnly = false;
    saveView();
    co_await load();
}

void ManagersActivityState::selectFilter(std::optional<ActivityLevel> period, bool outdatedOnly)
{
    m_view.period = period;
    m_view.outdatedOnly = outdatedOnly;
    refilter();
    saveView();
    emit changed();
}

void ManagersActivityState::selectSort(ActivitySort sort)
{
    m_view.sort = sort;
    refilter();
    saveView();
    emit changed();
}

void ManagersActivityState::setSearch(const QString& text)
{
    m_search = text;
    refilter();
    emit changed();
}

qint64 ManagersActivityState::referenceTime() const
{
    return m_report ? m_report->generatedAt : appClock().now().toSecsSinceEpoch();
}

void ManagersActivityState::apply(const Prepared& prepared)
{
    m_report = prepared.report;
    m_rows = prepared.rows;
    refilter();
    m_loading = false;
    emit changed();
}

void ManagersActivityState::refilter()
{
    m_visible = visibleActivityRows(m_rows, m_view, m_search);
}

void ManagersActivityState::saveView()
{
    if (m_prefs)
        m_prefs->set(QString::fromLatin1(kActivityViewKey), activityViewText(m_view));
}

} // namespace orvex
