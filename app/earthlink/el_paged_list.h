#pragma once

// One controller for EarthLink's paged lists: one page request at a time, a reset that empties the
// rows and starts again at index 0, the next page starting at the number of rows held, the end by a
// short page or the total, the near-end trigger of the list's scrolling, and the failure kept as
// the list's footer. A reset supersedes a load that still runs: that load's reply is dropped.

#include "app/base/json.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace orvex {

struct ElListPage
{
    QList<JsonObject> rows;
    // EarthLink's count of all rows; none when the answer gave none and the loader took no default.
    std::optional<qint64> total;
};

// The rows of an answer (`unwrapEarthlinkList`) and its "totalCount", the rows' number by default.
ElListPage elListPageOf(const JsonValue& answer);

// Reads the page that starts at `start`; fails with EarthlinkError. The function should hand its
// values to a coroutine by argument: a lambda that is itself a coroutine dies before it resumes.
using ElPageLoader = std::function<QCoro::Task<ElListPage>(qint64 start)>;

// Whether a list ends after a page: with one call (`pageSize` 0 or less), on a page shorter than
// the page size, or when the rows held reach the total.
bool elPageEnds(int pageSize, qsizetype pageRows, qsizetype held, std::optional<qint64> total);

// What closes a list: the failure, the spinner of a running load, a small gap under rows, or the
// empty note when nothing is to be shown.
enum class ElListFooter { error, loading, gap, empty };

class ElPagedList final : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // Rows a page asks for; 0: the list is read in one call.
        int pageSize = 50;
        // Paging starts when the end of the list is less than this many logical pixels away.
        int nearEndPixels = 300;
    };

    ElPagedList(ElPageLoader loader, Options options, QObject* parent = nullptr);

    const QList<JsonObject>& rows() const { return m_rows; }
    std::optional<qint64> total() const { return m_total; }
    bool loading() const { return m_loading; }
    bool reachedEnd() const { return m_reachedEnd; }
    // The message of the last failed request; empty after a load starts.
    QString error() const { return m_error; }
    const Options& options() const { return m_options; }

    // The next page; with `reset` the first page again. A load without reset while one runs, or
    // after the end, does nothing. Completes when the page is in (or dropped).
    QCoro::Task<void> load(bool reset = false);
    // The same, for callers that do not wait.
    void start(bool reset = false);
    // The pull-to-refresh action: the first page again.
    QCoro::Task<void> refresh() { return load(true); }
    // A failure's Retry: the first page again when nothing is held, else the page that failed.
    void retry() { start(m_rows.isEmpty()); }

    // Whether another page may be asked for now: not at the end, no load running, no failure shown.
    bool canLoadMore() const { return !m_reachedEnd && !m_loading && m_error.isEmpty(); }
    // The near-end trigger: a scroll position within `nearEndPixels` of the maximum extent.
    bool nearEnd(double position, double maxExtent) const;
    // Every scroll notification of the list: loads the next page when near the end and allowed.
    void onScrolled(double position, double maxExtent);

    ElListFooter footer(qsizetype visibleRows) const;

signals:
    // Any change of the rows, the loading flag, the end or the failure.
    void changed();
    // The rows were emptied by a reset.
    void rowsReset();
    // `count` rows were appended at `first`.
    void rowsAppended(qsizetype first, qsizetype count);

private:
    ElPageLoader m_loader;
    Options m_options;
    QList<JsonObject> m_rows;
    std::optional<qint64> m_total;
    bool m_loading = false;
    bool m_reachedEnd = false;
    QString m_error;
    // Bumped by every reset; a reply applies only while its load's number is still the current one.
    quint64 m_generation = 0;
};

} // namespace orvex
