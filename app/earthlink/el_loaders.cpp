/*
 * Fetches the balance, plans, subscribers and active sessions through the client and turns the
 * JSON into records. The two long lists are read one page after another, and elPagingGoesOn
 * decides after each page whether to ask for the next. Rows are handed over only at the end, so a
 * failure midway gives the caller no partial list.
 */
#include "app/earthlink/el_loaders.h"

#include "app/base/json_read.h"
#include "app/earthlink/el_client.h"

namespace orvex {

namespace {

std::optional<qint64> totalOf(const JsonValue& value)
{
    if (!value.is_object())
        return std::nullopt;
    const JsonObject& o = value.get_object();
    const JsonValue* total = member(o, "totalCount");
    if (!total)
        total = member(o, "TotalCount");
    // The second spelling is tried only when the first is absent. A total written as text counts
    // as not given.
    if (!total || !total->is_number())
        return std::nullopt;
    return truncatedNumberOr(total);
}

JsonObject pageFields(int startIndex)
{
    return JsonObject{{"StartIndex", startIndex}, {"RowCount", kElPageRows}};
}

} // namespace

// The sign and decimals survive: "-1,250.5" gives -1250.5. An unreadable text gives 0 as well, so
// the caller cannot tell it from an empty balance.
double readElBalance(const JsonValue& value)
{
    if (value.is_number())
        return realNumberOr(&value);
    if (!value.is_string())
        return 0;
    QString text = textOf(&value);
    text.remove(u',');
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? d : 0;
}

bool elPagingGoesOn(int pageRows, qint64 collected, std::optional<qint64> total, int nextStart)
{
    // With a total of 1,200 the pages hold 500, 500 and 200 rows, and the short third one ends the
    // reading. With a total of 1,000 the second page is full, but the total is reached, which
    // saves a request for an empty page.
    if (pageRows < kElPageRows || nextStart >= kElRowCap)
        return false;
    return !total || collected < *total;
}

QCoro::Task<double> fetchBalance(std::shared_ptr<EarthlinkClient> client)
{
    auto asking = client->getJson(QStringLiteral("affiliate/deposit/balance"));
    const JsonValue value = co_await asking;
    co_return readElBalance(value);
}

QCoro::Task<QList<ElAccountType>> fetchAccountTypes(std::shared_ptr<EarthlinkClient> client)
{
    auto asking = client->getJson(QStringLiteral("accounts/all"));
    const JsonValue value = co_await asking;
    QList<ElAccountType> out;
    // An answer that is no list gives no plans instead of an error, and entries that are no
    // objects are skipped.
    if (value.is_array())
        for (const JsonValue& e : value.get_array())
            if (e.is_object())
                out.append(readElAccountType(e.get_object()));
    co_return out;
}

QCoro::Task<ElSubscribersPage> fetchSubscribersPage(std::shared_ptr<EarthlinkClient> client, int startIndex)
{
    JsonObject fields = pageFields(startIndex);
    fields["OrderDescending"] = true;
    fields["OrderBy"] = "";
    fields["AccountStatusID"] = "";
    fields["TimePeriodID"] = "";
    fields["Query"] = "";
    auto asking = client->postForm(QStringLiteral("user/all"), std::move(fields));
    const JsonValue value = co_await asking;
    ElSubscribersPage page;
    for (const JsonObject& row : unwrapItemsList(value))
        page.rows.append(readElSubscriber(row));
    const std::optional<qint64> total = totalOf(value);
    // totalKnown keeps a real total apart from the fallback, which is just this page's row count.
    page.totalKnown = total.has_value();
    page.total = total.value_or(page.rows.size());
    co_return page;
}

QCoro::Task<QList<ElSubscriber>> fetchAllSubscribers(std::shared_ptr<EarthlinkClient> client)
{
    QList<ElSubscriber> out;
    for (int start = 0; start < kElRowCap; start += kElPageRows) {
        auto asking = fetchSubscribersPage(client, start);
        const ElSubscribersPage page = co_await asking;
        out.append(page.rows);
        // The fallback total must not reach the paging rule: a full first page would report 500 of
        // 500 collected and end the reading there.
        const std::optional<qint64> total = page.totalKnown ? std::optional<qint64>(page.total) : std::nullopt;
        // The page is appended before this test, since the collected count has to include it.
        if (!elPagingGoesOn(int(page.rows.size()), out.size(), total, start + kElPageRows))
            break;
    }
    co_return out;
}

QCoro::Task<QList<ElActiveSession>> fetchActiveSessions(std::shared_ptr<EarthlinkClient> client)
{
    QList<ElActiveSession> out;
    for (int start = 0; start < kElRowCap; start += kElPageRows) {
        auto asking = client->postForm(QStringLiteral("usersession/active"), pageFields(start));
        const JsonValue value = co_await asking;
        const QList<JsonObject> rows = unwrapItemsList(value);
        for (const JsonObject& row : rows)
            out.append(readElActiveSession(row));
        // The total is read afresh from each page's answer and may be missing; the reading then
        // goes on until a short page or the cap.
        if (!elPagingGoesOn(int(rows.size()), out.size(), totalOf(value), start + kElPageRows))
            break;
    }
    co_return out;
}

} // namespace orvex
