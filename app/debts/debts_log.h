#pragma once

#include "app/base/json.h"
#include "app/net/area_api.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace orvex {

// One recorded operation of a log (the debts log and the agent tools' operations log).
struct OperationLogEntry
{
    QString opType;
    QString routerName;
    QString username;
    QString name;
    QString profile;
    QString previousProfile;
    double amount = 0.0;
    QString previousExpiry;
    QString newExpiry;
    QString note;
    QString source = QStringLiteral("web");
    QString by;
    QString byRole = QStringLiteral("manager");
    std::optional<JsonObject> meta;
    QString createdAt;

    static OperationLogEntry fromJson(const JsonObject& json);
    // The first 10 characters of created_at (the whole text when shorter).
    QString dayKey() const { return createdAt.left(10); }
    bool operator==(const OperationLogEntry&) const = default;
};

struct OperationLogDayCount
{
    qint64 day = 0;
    qint64 count = 0;
    bool operator==(const OperationLogDayCount&) const = default;
};

// One page of a log as the backend answers it.
struct OperationLogPage
{
    QList<OperationLogEntry> rows;
    qint64 total = 0;
    qint64 page = 1;
    qint64 perPage = 60;
    QString month;
    QString day;
    QString type;
    QList<OperationLogDayCount> days;
    QStringList months; // "YYYY-MM" only; other texts are dropped
    qint64 daysInMonth = 31;

    static OperationLogPage fromJson(const JsonObject& json);
    // Every row of the filters has arrived.
    bool isComplete() const { return page * perPage >= total; }
    bool operator==(const OperationLogPage&) const = default;
};

// One row of a log list: a day header or an entry.
struct LogListItem
{
    QString day; // set for a header
    std::optional<OperationLogEntry> entry; // set for an entry

    bool isHeader() const { return !entry.has_value(); }
    bool operator==(const LogListItem&) const = default;
};

// The rows in the backend's order, with a day header before each run of one day. Leading rows
// without a date get no header; a day that comes back later gets a second one.
QList<LogListItem> groupLogRows(const QList<OperationLogEntry>& rows);

// The kinds of the debts log, in the kind picker's order.
const QStringList& debtLogKinds();
// The kinds of the agent tools' operations log.
const QStringList& operationLogKinds();

// What the month sheet closes with.
struct LogMonthDayChoice
{
    QString month; // "YYYY-MM"
    QString day; // empty: all days; else without a leading zero
    bool operator==(const LogMonthDayChoice&) const = default;
};

// The wheels of the month sheet: a year, a month of that year among the months that have rows,
// and a day (0: all days).
class LogMonthDayModel
{
public:
    LogMonthDayModel(const QString& month, const QString& day, const QStringList& months, bool showDay, QDate today);

    static int daysInMonth(int year, int month);

    const QList<int>& years() const { return m_years; }
    int year() const { return m_year; }
    int month() const { return m_month; }
    int day() const { return m_day; }
    bool showsDay() const { return m_showDay; }
    // The months offered for a year, ascending.
    QList<int> availableMonths(int year) const;
    // The day wheel's marked row: today, while today's month is chosen; -1 otherwise.
    int todayIndex() const;

    void setYear(int year);
    void setMonth(int month);
    void setDay(int day);

    QString title() const;
    LogMonthDayChoice choice() const;

private:
    QStringList m_months;
    QList<int> m_years;
    int m_year = 0;
    int m_month = 1;
    int m_day = 0;
    bool m_showDay = true;
    QDate m_today;
};

// The options of the kind picker: all kinds (empty) then the kinds, and the start index.
QStringList logKindOptions(const QStringList& kinds);
int logKindStartIndex(const QString& current, const QStringList& kinds);

// What one log request asks for.
struct LogQuery
{
    QString month;
    QString day; // empty: all days; else the day without a leading zero
    QString kind;
    QString q;
    bool operator==(const LogQuery&) const = default;
};

class DebtsLogApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    // routerId: the panel account's id, empty for the own system (then no "router_id" is sent).
    QCoro::Task<ApiResult<OperationLogPage>> debtsLog(const LogQuery& query, const QString& routerId, int page) const;
    // The agent tools' operations log; it names no router and has no search.
    QCoro::Task<ApiResult<OperationLogPage>> operationsLog(const LogQuery& query, int page) const;
};

// The state of a log screen: filters, the pages loaded so far, and the paging and search rules.
// Replies of a request made for other filters (or an earlier refresh) are dropped.
class OperationLogState : public QObject
{
    Q_OBJECT

public:
    using Fetch = std::function<QCoro::Task<ApiResult<OperationLogPage>>(LogQuery query, int page)>;
    static constexpr int kSearchDebounceMs = 400;
    static constexpr int kLoadMoreMarginPx = 600;

    OperationLogState(Fetch fetch, QString month, QObject* parent = nullptr);

    const LogQuery& query() const { return m_query; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    const QString& error() const { return m_error; }
    const OperationLogPage& page() const { return m_page; }
    const QList<OperationLogEntry>& rows() const { return m_rows; }
    QList<LogListItem> items() const { return groupLogRows(m_rows); }
    bool hasFilters() const { return !m_query.day.isEmpty() || !m_query.kind.isEmpty() || !m_query.q.isEmpty(); }

    void loadFirstPage();
    void loadMore();
    // The list scrolled to `offset` of at most `maxExtent`: loads the next page near the end.
    void onScroll(int offset, int maxExtent);
    // Every change of the search field; the search runs 400 ms after the last one.
    void onSearchChanged(const QString& text);
    void clearFilters();
    void pickKind(const QString& kind);
    void pickMonthDay(const QString& month, const QString& day);

signals:
    void changed();
    // The search field is to be emptied (clearFilters).
    void searchCleared();

private:
    QCoro::Task<> runLoad(bool more);
    void applySearch();

    Fetch m_fetch;
    LogQuery m_query;
    bool m_loading = true;
    bool m_loadingMore = false;
    QString m_error;
    OperationLogPage m_page;
    QList<OperationLogEntry> m_rows;
    QTimer m_debounce;
    QString m_pendingSearch;
    quint64 m_generation = 0;
};

// True when the scroll position calls for the next page.
bool shouldLoadMoreLog(bool loading, bool loadingMore, const OperationLogPage& page, int offset, int maxExtent);

} // namespace orvex
