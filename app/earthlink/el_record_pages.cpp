/*
 * Loads the rows of the plain EarthLink lists and pairs each loader with the alias keys its cards
 * are read by. Each page function returns a config whose loader lambda forwards to one fetch
 * coroutine, and the coroutines here send one request and reduce its answer to objects with
 * unwrapEarthlinkList. fillDisplayNames and recordMatchesQuery work on rows already loaded,
 * without the network, and share recordFieldText so that numbers and booleans are compared as
 * text. Nothing is kept between calls.
 */
#include "app/earthlink/el_record_pages.h"

#include "app/base/json_read.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_debts_sync.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The glyphs of the kit's icons the pages show when empty (checked against the kit by the screens).
constexpr char16_t kErrorsGlyph = 0xe8b2; // reportProblem
constexpr char16_t kPhonesGlyph = 0xe0cd; // phone
constexpr char16_t kOrdersGlyph = 0xe8cc; // shoppingCart
constexpr char16_t kCardPricesGlyph = 0xe870; // creditCard

// Signed, unsigned and fractional numbers are separate kinds in the JSON value, so each is tested
// on its own. 12.50 comes out as "12.5"; null, objects and lists give an empty text.
QString recordFieldText(const JsonValue& value)
{
    if (value.is_string())
        return toQString(value.get_string());
    if (value.is_bool())
        return value.get_bool() ? u"true"_s : u"false"_s;
    if (value.is_int64())
        return QString::number(value.get_int64());
    if (value.is_uint64())
        return QString::number(value.get_uint64());
    if (value.is_double())
        return QString::number(value.get_double());
    return QString();
}

} // namespace

// The client is taken by value, so the coroutine itself keeps it alive while the request is
// pending.
QCoro::Task<QList<JsonObject>> fetchUserLog(std::shared_ptr<EarthlinkClient> client, int start)
{
    JsonObject fields;
    fields["StartIndex"] = start;
    // The same 50 as `pageSize` in errorsRecordsPage. The loader is not told the page size, so the
    // two must be changed together.
    fields["RowCount"] = 50;
    auto asking = client->postForm(u"userlog/all"_s, std::move(fields));
    const JsonValue value = co_await asking;
    co_return unwrapEarthlinkList(value);
}

QCoro::Task<QList<JsonObject>> fetchSupportPhones(std::shared_ptr<EarthlinkClient> client)
{
    auto asking = client->getJson(u"support/phones"_s);
    const JsonValue value = co_await asking;
    co_return unwrapEarthlinkList(value);
}

QCoro::Task<QList<JsonObject>> fetchCardOrders(std::shared_ptr<EarthlinkClient> client, QString password)
{
    JsonObject query;
    query["DepositPassword"] = jsonString(password);
    auto asking = client->getJson(u"prepaycard/order/list"_s, std::move(query));
    const JsonValue value = co_await asking;
    co_return unwrapEarthlinkList(value);
}

ElRecordsConfig errorsRecordsPage()
{
    ElRecordsConfig c;
    c.titleAr = u"الأخطاء"_s;
    c.titleEn = u"Errors"_s;
    c.icon = kErrorsGlyph;
    c.loader = [](std::shared_ptr<EarthlinkClient> client, int start, QString) { return fetchUserLog(client, start); };
    c.pageSize = 50;
    // "displayName" comes first because fillDisplayNames writes that very key; a row it could not
    // fill falls back to the user name or id.
    c.titleKeys = {u"displayName"_s, u"userName"_s, u"UserName"_s, u"userID"_s, u"UserID"_s, u"userId"_s, u"UserId"_s};
    c.subtitleKeys = {u"errorMessage"_s, u"ErrorMessage"_s};
    c.dateKeys = {u"errorTime"_s, u"ErrorTime"_s};
    c.extraKeys = {u"userName"_s, u"userMAC"_s, u"errorCode"_s};
    c.userNameKey = u"userName"_s;
    return c;
}

ElRecordsConfig phonesRecordsPage()
{
    ElRecordsConfig c;
    c.titleAr = u"الهواتف"_s;
    c.titleEn = u"Phones"_s;
    c.icon = kPhonesGlyph;
    // The start index is ignored and `pageSize` stays 0, since one call brings the whole list.
    c.loader = [](std::shared_ptr<EarthlinkClient> client, int, QString) { return fetchSupportPhones(client); };
    c.titleKeys = {u"name"_s, u"Name"_s, u"title"_s, u"Title"_s, u"department"_s, u"Department"_s};
    c.subtitleKeys = {u"phone"_s, u"Phone"_s, u"phoneNumber"_s, u"PhoneNumber"_s, u"number"_s, u"Number"_s};
    return c;
}

ElRecordsConfig ordersRecordsPage()
{
    ElRecordsConfig c;
    c.titleAr = u"الطلبات"_s;
    c.titleEn = u"Orders"_s;
    c.icon = kOrdersGlyph;
    c.loader = [](std::shared_ptr<EarthlinkClient> client, int, QString password) {
        return fetchCardOrders(client, password);
    };
    // The loader puts the password into the query, so it must be known before the first load.
    c.needsDepositPassword = true;
    c.titleKeys = {u"batchNo"_s, u"BatchNo"_s, u"batchNumber"_s, u"BatchNumber"_s};
    c.subtitleKeys = {u"accountName"_s, u"AccountName"_s, u"notes"_s, u"Notes"_s, u"description"_s, u"Description"_s};
    // The order decides between several values: a row with both "totalPrice" and "amount" shows
    // "totalPrice".
    c.amountKeys = {u"totalPrice"_s, u"TotalPrice"_s, u"amount"_s, u"Amount"_s, u"total"_s, u"Total"_s};
    c.statusKeys = {u"status"_s, u"Status"_s, u"orderStatus"_s, u"OrderStatus"_s};
    c.dateKeys = {u"createdAt"_s, u"CreatedAt"_s, u"orderDate"_s, u"OrderDate"_s, u"date"_s, u"Date"_s};
    c.extraKeys = {u"quantity"_s, u"itemsCount"_s, u"ItemsCount"_s};
    return c;
}

ElRecordsConfig cardPricesRecordsPage()
{
    ElRecordsConfig c;
    c.titleAr = u"البطاقات المدفوعة مسبقاً"_s;
    c.titleEn = u"Prepaid cards"_s;
    c.icon = kCardPricesGlyph;
    c.loader = [](std::shared_ptr<EarthlinkClient> client, int, QString) { return fetchResellerPlanPrices(client); };
    c.titleKeys = {u"accountName"_s};
    c.subtitleKeys = {u"accountDescription"_s};
    c.amountKeys = {u"resellerPrice"_s};
    c.extraKeys = {u"userPrice"_s};
    return c;
}

// Indexes the subscribers by lower-case user id first, so each row costs one lookup instead of a
// pass over all subscribers. When two ids differ only in case, the later subscriber's name is
// kept.
QList<JsonObject> fillDisplayNames(QList<JsonObject> rows, const QString& key, const QList<ElSubscriber>& subscribers)
{
    QHash<QString, QString> names;
    for (const ElSubscriber& s : subscribers)
        if (!s.displayName.isEmpty())
            names.insert(s.userId.toLower(), s.displayName);
    const std::string k = key.toStdString();
    for (JsonObject& row : rows) {
        const JsonValue* own = row.if_contains("displayName");
        // Only an absent or null name is filled in; an empty text counts as the row's own and
        // stays.
        if (own && !own->is_null())
            continue;
        const JsonValue* user = row.if_contains(k);
        const QString name = names.value((user ? recordFieldText(*user) : QString()).toLower());
        // Empty display names were never indexed, so an empty result here means that no subscriber
        // matched.
        if (!name.isEmpty())
            row["displayName"] = jsonString(name);
    }
    return rows;
}

bool recordMatchesQuery(const JsonObject& row, const QString& query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return true;
    // Fields are tested one at a time and keys are not searched: "12" finds a row with the number
    // 4125, but a query spanning two fields finds nothing.
    for (const auto& member : row) {
        const JsonValue& v = member.value();
        if (v.is_null() || v.is_object() || v.is_array())
            continue;
        if (recordFieldText(v).toLower().contains(q))
            return true;
    }
    return false;
}

} // namespace orvex
