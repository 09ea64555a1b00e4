/*
 * Reads operation logs page by page and keeps the state behind a log screen and its month sheet.
 * `DebtsLogApi` turns a query into a request and the reply is parsed into an `OperationLogPage`.
 * `OperationLogState` gets its pages through the `Fetch` function it is given: a filter change
 * updates the query and loads page one, while scrolling appends the next page. A generation
 * counter ties each reply to the filters it was asked for. `LogMonthDayModel` works apart from
 * that, keeping year, month and day consistent until its choice is read.
 */
#include "app/debts/debts_log.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/base/json_read.h"
#include "app/debts/inventory.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The "by_role" default: a collector when only "actor_name" names someone.
QString byRoleOf(const JsonObject& json)
{
    if (const auto role = optionalTextOf(member(json, "by_role")))
        return *role;
    return textOf(member(json, "actor_name")).isEmpty() ? u"manager"_s : u"collector"_s;
}

} // namespace

OperationLogEntry OperationLogEntry::fromJson(const JsonObject& json)
{
    OperationLogEntry e;
    e.opType = textOf(member(json, "op_type"));
    e.routerName = textOf(member(json, "router_name"));
    e.username = textOf(member(json, "username"));
    e.name = textOf(member(json, "name"));
    e.profile = textOf(member(json, "profile"));
    e.previousProfile = textOf(member(json, "previous_profile"));
    e.amount = realFromNumberOrText(member(json, "amount"));
    e.previousExpiry = textOf(member(json, "previous_expiry"));
    e.newExpiry = textOf(member(json, "new_expiry"));
    e.note = textOf(member(json, "note"));
    e.source = textOr(member(json, "source"), u"web"_s);
    // Without a "by" text the actor's name stands in, the same key that `byRoleOf` falls back on,
    // so name and role come from one source.
    e.by = optionalTextOf(member(json, "by")).value_or(textOf(member(json, "actor_name")));
    e.byRole = byRoleOf(json);
    if (const JsonObject* meta = objectIfAny(json, "meta"))
        e.meta = ownedCopy(*meta);
    e.createdAt = textOf(member(json, "created_at"));
    return e;
}

OperationLogPage OperationLogPage::fromJson(const JsonObject& json)
{
    OperationLogPage p;
    p.rows = readObjectList<OperationLogEntry>(arrayIfAny(json, "rows"), &OperationLogEntry::fromJson);
    p.total = intFromNumberOrText(member(json, "total"));
    p.page = intFromNumberOrText(member(json, "page"));
    p.perPage = intFromNumberOrText(member(json, "per_page"));
    p.month = textOf(member(json, "month"));
    p.day = textOf(member(json, "day"));
    p.type = textOf(member(json, "type"));
    p.days = readObjectList<OperationLogDayCount>(arrayIfAny(json, "days"), [](const JsonObject& o) {
        return OperationLogDayCount{intFromNumberOrText(member(o, "day")), intFromNumberOrText(member(o, "count"))};
    });
    // A month reaches the month sheet and the next request, so only well-formed keys are kept.
    for (const QString& month : readObjectList<QString>(
             arrayIfAny(json, "months"), [](const JsonObject& o) { return textOf(member(o, "month")); }))
        if (isMonthKey(month))
            p.months.append(month);
    p.daysInMonth = intFromNumberOrText(member(json, "days_in_month"));
    // A count of 0 is no usable month length, so the longest month is assumed.
    if (p.daysInMonth == 0)
        p.daysInMonth = 31;
    return p;
}

// A header is added whenever the day differs from the row before: two rows of one day and one of
// the next give header, row, row, header, row. An undated row after a dated one also counts as a
// change and gets a header with an empty day.
QList<LogListItem> groupLogRows(const QList<OperationLogEntry>& rows)
{
    QList<LogListItem> items;
    // Leaves room for one header per four rows, 75 places for 60 rows; more headers just make the
    // list grow.
    items.reserve(rows.size() + rows.size() / 4);
    QString previous;
    for (const OperationLogEntry& row : rows) {
        const QString day = row.dayKey();
        if (day != previous) {
            items.append({day, std::nullopt});
            previous = day;
        }
        items.append({QString(), row});
    }
    return items;
}

const QStringList& debtLogKinds()
{
    // Built once on the first call, so the returned reference stays valid for the rest of the run.
    static const QStringList kinds{u"pay_month"_s, u"pay_special"_s, u"partial_payment"_s, u"pay_remaining"_s,
        u"add_special"_s, u"edit_special"_s, u"delete_special"_s, u"undo_payment"_s, u"discount"_s,
        u"collection_request"_s, u"collection_cancel"_s, u"collection_reject"_s};
    return kinds;
}

const QStringList& operationLogKinds()
{
    static const QStringList kinds{u"create"_s, u"activate"_s, u"extend"_s, u"profile_change"_s, u"edit"_s, u"delete"_s,
        u"disable"_s, u"enable"_s, u"disconnect"_s, u"price_change"_s};
    return kinds;
}

namespace {
// Empty filters are left out of the query, while the page number and the page size are sent every
// time. `operationsLog` passes an empty router id and no `withQ`, which drops "router_id" and "q".
QList<std::pair<QString, QString>> logParams(const LogQuery& query, const QString& routerId, int page, bool withQ)
{
    QList<std::pair<QString, QString>> params;
    const auto add = [&](const QString& name, const QString& value) {
        if (!value.isEmpty())
            params.append({name, value});
    };
    add(u"month"_s, query.month);
    add(u"day"_s, query.day);
    add(u"type"_s, query.kind);
    if (withQ)
        add(u"q"_s, query.q);
    add(u"router_id"_s, routerId);
    params.append({u"page"_s, QString::number(page)});
    params.append({u"per_page"_s, u"60"_s});
    return params;
}
} // namespace

QCoro::Task<ApiResult<OperationLogPage>> DebtsLogApi::debtsLog(
    const LogQuery& query, const QString& routerId, int page) const
{
    return runRequest<OperationLogPage>(
        call(
            forRouter(ApiRequest::get(u"orvex-api/debts/log.php"_s, logParams(query, routerId, page, true)), routerId)),
        &OperationLogPage::fromJson);
}

QCoro::Task<ApiResult<OperationLogPage>> DebtsLogApi::operationsLog(const LogQuery& query, int page) const
{
    return runRequest<OperationLogPage>(
        call(ApiRequest::get(u"orvex-api/agent/operations_log.php"_s, logParams(query, QString(), page, false))),
        &OperationLogPage::fromJson);
}

// With a `maxExtent` of 2000 the next page is due from offset 1400. A list shorter than the margin
// qualifies at offset 0, so a short first page is followed up on the first scroll report.
bool shouldLoadMoreLog(bool loading, bool loadingMore, const OperationLogPage& page, int offset, int maxExtent)
{
    if (loading || loadingMore || page.isComplete())
        return false;
    return offset >= maxExtent - OperationLogState::kLoadMoreMarginPx;
}

// Nothing is fetched here: the owner must call `loadFirstPage`. Until that load ends `m_loading`
// stays true, which keeps `onScroll` from asking for a page.
OperationLogState::OperationLogState(Fetch fetch, QString month, QObject* parent)
    : QObject(parent), m_fetch(std::move(fetch))
{
    m_query.month = std::move(month);
    m_debounce.setSingleShot(true);
    setTimerInterval(m_debounce, std::chrono::milliseconds(kSearchDebounceMs));
    connect(&m_debounce, &QTimer::timeout, this, &OperationLogState::applySearch);
}

void OperationLogState::loadFirstPage()
{
    detach(runLoad(false));
}

void OperationLogState::loadMore()
{
    detach(runLoad(true));
}

// The object may be destroyed or given other filters while the request is out, so the reply is
// applied only if the object still lives and the generation is unchanged.
QCoro::Task<> OperationLogState::runLoad(bool more)
{
    QPointer<OperationLogState> self(this);
    // A first page replaces what any earlier request would bring.
    if (!more)
        ++m_generation;
    // Generation and query are copied before `changed()` is emitted, because a slot may start
    // another load; this one then counts as outdated.
    const quint64 generation = m_generation;
    const LogQuery query = m_query;
    // Counts on from the page number in the last reply, so after page 2 it asks for page 3.
    const int pageNumber = more ? int(m_page.page) + 1 : 1;
    if (more) {
        m_loadingMore = true;
    } else {
        m_loading = true;
        // A further page still under way is now outdated and returns before clearing its own flag,
        // so the flag must be cleared here or paging would stay blocked.
        m_loadingMore = false;
        m_error.clear();
    }
    emit changed();
    auto request = m_fetch(query, pageNumber);
    const ApiResult<OperationLogPage> result = co_await request;
    // `self` is tested first, since reading `m_generation` of a destroyed object would be invalid.
    if (!self || generation != m_generation)
        co_return;
    if (more) {
        m_loadingMore = false;
        // On failure `m_page` stays as it was, so the next scroll near the end asks for the same
        // page again.
        if (result.isSuccess()) {
            m_page = result.value();
            m_rows.append(result.value().rows);
        }
    } else {
        m_loading = false;
        // A failed first page sets the error but leaves the earlier rows in place.
        if (result.isSuccess()) {
            m_page = result.value();
            m_rows = result.value().rows;
        } else {
            m_error = result.error().message;
        }
    }
    emit changed();
}

void OperationLogState::onScroll(int offset, int maxExtent)
{
    if (shouldLoadMoreLog(m_loading, m_loadingMore, m_page, offset, maxExtent))
        loadMore();
}

void OperationLogState::onSearchChanged(const QString& text)
{
    m_pendingSearch = text;
    // Starting a running timer restarts it: changes at 0 and 300 ms lead to one search at 700 ms.
    m_debounce.start();
}

void OperationLogState::applySearch()
{
    const QString q = m_pendingSearch.trimmed();
    // The trimmed text is compared, so adding a space after a word causes no new request.
    if (q == m_query.q)
        return;
    m_query.q = q;
    loadFirstPage();
}

void OperationLogState::clearFilters()
{
    if (!hasFilters())
        return;
    // A search still waiting in the timer would bring the old text back after the filters are
    // cleared. The month is not a filter in this sense and stays.
    m_debounce.stop();
    m_pendingSearch.clear();
    m_query.day.clear();
    m_query.kind.clear();
    m_query.q.clear();
    // If emptying the field calls `onSearchChanged`, the timer later finds an empty text equal to
    // the query and `applySearch` returns without a second load.
    emit searchCleared();
    loadFirstPage();
}

void OperationLogState::pickKind(const QString& kind)
{
    if (kind == m_query.kind)
        return;
    m_query.kind = kind;
    loadFirstPage();
}

void OperationLogState::pickMonthDay(const QString& month, const QString& day)
{
    // Days are compared as text, so callers must pass them without a leading zero, as `choice`
    // does: "07" and "7" would count as different.
    if (month == m_query.month && day == m_query.day)
        return;
    m_query.month = month;
    m_query.day = day;
    loadFirstPage();
}

} // namespace orvex

namespace orvex {

namespace {
// Separates unreadable text from a real 0: "08" gives 8, while an empty or non-numeric text gives
// no value.
std::optional<int> intPart(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}
} // namespace

LogMonthDayModel::LogMonthDayModel(
    const QString& month, const QString& day, const QStringList& months, bool showDay, QDate today)
    : m_months(months), m_showDay(showDay), m_today(today)
{
    // A missing or unreadable year or month falls back to today's, and so does a month outside 1
    // to 12.
    const QStringList parts = month.split(u'-');
    m_year = intPart(parts.value(0)).value_or(today.year());
    m_month = parts.size() > 1 ? intPart(parts.value(1)).value_or(today.month()) : today.month();
    if (m_month < 1 || m_month > 12)
        m_month = today.month();
    m_day = showDay ? intPart(day).value_or(0) : 0;
    // A day past the month's end is pulled back to the last one, so 31 in a 30-day month becomes
    // 30; the setters for year and month reset it to 0 instead.
    m_day = std::clamp(m_day, 0, daysInMonth(m_year, m_month));
    for (const QString& m : months)
        if (const auto y = intPart(m.section(u'-', 0, 0)); y && !m_years.contains(*y))
            m_years.append(*y);
    // The chosen year is offered even when no listed month belongs to it, so the year wheel has a
    // row to stand on.
    if (!m_years.contains(m_year))
        m_years.append(m_year);
    std::sort(m_years.begin(), m_years.end());
}

int LogMonthDayModel::daysInMonth(int year, int month)
{
    const QDate first(year, month, 1);
    return first.isValid() ? first.daysInMonth() : 31;
}

// Malformed keys are skipped and repeats removed. With "2024-03", "2024-01" and "2024-03" listed
// and May 2024 chosen, 2024 offers 1, 3 and 5. A year with nothing to offer gets today's month, so
// the list is not empty.
QList<int> LogMonthDayModel::availableMonths(int year) const
{
    QList<int> out;
    for (const QString& m : m_months) {
        const QStringList parts = m.split(u'-');
        if (parts.size() != 2)
            continue;
        const auto y = intPart(parts[0]);
        const auto mo = intPart(parts[1]);
        if (y && mo && *y == year && *mo >= 1 && *mo <= 12)
            out.append(*mo);
    }
    if (year == m_year)
        out.append(m_month);
    if (out.isEmpty())
        out.append(m_today.month());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

int LogMonthDayModel::todayIndex() const
{
    // Row 0 of the day wheel means all days, so the day number is itself the row index.
    return m_year == m_today.year() && m_month == m_today.month() ? m_today.day() : -1;
}

void LogMonthDayModel::setYear(int year)
{
    m_year = year;
    const QList<int> offered = availableMonths(year);
    if (!offered.contains(m_month))
        m_month = offered.constFirst();
    // A day the month lacks becomes all days: going from 29 February 2024 to 2023 gives 0.
    if (m_day > daysInMonth(m_year, m_month))
        m_day = 0;
}

void LogMonthDayModel::setMonth(int month)
{
    m_month = month;
    if (m_day > daysInMonth(m_year, m_month))
        m_day = 0;
}

void LogMonthDayModel::setDay(int day)
{
    // Without a day wheel the day is held at 0, whatever is passed in.
    m_day = m_showDay ? std::clamp(day, 0, daysInMonth(m_year, m_month)) : 0;
}

QString LogMonthDayModel::title() const
{
    QString text = u"%1-%2"_s.arg(m_year).arg(m_month, 2, 10, QChar(u'0'));
    if (m_day != 0)
        text += u"-%1"_s.arg(m_day, 2, 10, QChar(u'0'));
    return text;
}

LogMonthDayChoice LogMonthDayModel::choice() const
{
    // For 7 March 2024 this gives "2024-03" and "7", the forms `LogQuery` uses, whereas `title`
    // shows "2024-03-07".
    return {u"%1-%2"_s.arg(m_year, 4, 10, QChar(u'0')).arg(m_month, 2, 10, QChar(u'0')),
        m_day == 0 ? QString() : QString::number(m_day)};
}

QStringList logKindOptions(const QStringList& kinds)
{
    // The empty entry in front shifts each kind by one, so index 0 means no kind filter.
    return QStringList{QString()} + kinds;
}

int logKindStartIndex(const QString& current, const QStringList& kinds)
{
    const qsizetype i = logKindOptions(kinds).indexOf(current);
    // A kind missing from the list starts the picker at all kinds.
    return i < 0 ? 0 : int(i);
}

} // namespace orvex
