/*
 * Turns EarthLink answers into lists of objects and single rows into the session's records. The
 * record readers look each field up under several spellings and, for some fields, also in a nested
 * user object; what is missing becomes 0, an empty text, a default flag or no value instead of an
 * error. The unwrappers find the list inside an answer and hand its members to objectsOf, which
 * keeps only the objects. Date fields go through dateOf to parseEarthlinkDate, which accepts two
 * written forms.
 */
#include "app/earthlink/el_records.h"

#include "app/base/json_read.h"
#include "app/base/panel_json.h"

#include <QRegularExpression>

namespace orvex {

namespace {

// The result refers into `row` and is valid only as long as the row lives. The static empty object
// lets callers read from it without a null check.
const JsonObject& userObjectOf(const JsonObject& row)
{
    static const JsonObject empty;
    for (const std::string_view key : {std::string_view("userObject"), std::string_view("UserObject")}) {
        const JsonValue* v = member(row, key);
        if (v && v->is_object())
            return v->get_object();
        // An absent or null value lets the second spelling be tried, but a value of another type
        // ends the search.
        if (v && !v->is_null())
            return empty;
    }
    return empty;
}

// The row's own id wins; the nested user object is asked only when that is empty.
QString userIdOf(const JsonObject& row)
{
    const QString own = readJsonString(row, {"userID", "UserID", "userId", "UserId"});
    return own.isEmpty() ? readJsonString(userObjectOf(row), {"userId", "userID", "UserId", "UserID"}) : own;
}

// The status text in lower case without blanks, "_" and "-".
QString reducedStatus(const JsonObject& row)
{
    QString s = readJsonString(row, {"onlineStatus", "OnlineStatus"}).toLower();
    s.removeIf([](QChar c) { return c.isSpace() || c == u'_' || c == u'-'; });
    return s;
}

// Only the one text that readJsonString picks is parsed. If it is no date the result is empty, and
// no further key is tried.
std::optional<QDateTime> dateOf(const JsonObject& row, JsonKeys keys)
{
    return parseEarthlinkDate(readJsonString(row, keys));
}

// Takes a pointer so that the result of a failed member lookup can be passed straight in; null
// gives an empty list.
QList<JsonObject> objectsOf(const JsonValue* list)
{
    QList<JsonObject> out;
    if (!list || !list->is_array())
        return out;
    for (const JsonValue& e : list->get_array())
        if (e.is_object())
            out.append(e.get_object());
    return out;
}

} // namespace

ElSubscriber readElSubscriber(const JsonObject& row)
{
    const JsonObject& user = userObjectOf(row);
    ElSubscriber s;
    // The row's own index wins here, even when it is 0; readElActiveSession prefers the nested
    // one.
    s.userIndex = readJsonInt(row, {"userIndex", "UserIndex"})
                      .value_or(readJsonInt(user, {"userIndex", "UserIndex"}).value_or(0));
    s.userId = userIdOf(row);
    s.displayName = readJsonString(row, {"displayName", "DisplayName", "arName", "fullName", "FullName"});
    // Customer names are only a fallback, and the nested user's display name comes last.
    if (s.displayName.isEmpty())
        s.displayName = readJsonString(row, {"customerName", "CustomerName", "customerFullName", "CustomerFullName"});
    if (s.displayName.isEmpty())
        s.displayName = readJsonString(user, {"displayName", "DisplayName"});
    s.mobile = readJsonString(row, {"mobileNumber", "MobileNumber", "mobilePhone", "MobilePhone", "mobileNumber2"});
    s.accountStatus = readJsonString(row, {"accountStatus", "AccountStatus"});
    // The manual expiration date stands first, so it overrides the account's regular one.
    s.expiresAt = dateOf(row,
        {"manualExpirationDate", "ManualExpirationDate", "expirationDate", "ExpirationDate", "accountExpirationDate",
            "AccountExpirationDate"});
    s.activeDaysLeft = readJsonInt(row, {"activeDaysLeft", "ActiveDaysLeft"});
    s.accountName = readJsonString(row, {"accountName", "AccountName"});
    const QString status = reducedStatus(row);
    // A prefix test, so "Not online" is not taken as online. "Online - No Net" reduces to
    // "onlinenonet" and sets both flags.
    s.online = status.startsWith(u"online");
    s.noInternet = status.contains(u"nonet") || status.contains(u"nointernet");
    // A row with neither spelling counts as active; once either is there, its value decides.
    s.active
        = (!member(row, "userActive") && !member(row, "UserActive")) || readJsonBool(row, {"userActive", "UserActive"});
    s.blocked = readJsonBool(row, {"isBlocked", "IsBlocked"});
    s.lastRefill = dateOf(row, {"lastRefill", "LastRefill"});
    return s;
}

ElActiveSession readElActiveSession(const JsonObject& row)
{
    const JsonObject& user = userObjectOf(row);
    ElActiveSession s;
    const std::optional<qint64> own = readJsonInt(user, {"userIndex", "UserIndex"});
    const std::optional<qint64> rows = readJsonInt(row, {"userIndex", "UserIndex"});
    // A nested index counts only from 1 up. Nested 0 with 57 on the row gives 57; nested 0 with
    // none on the row stays 0.
    if (own && *own >= 1)
        s.userIndex = *own;
    else if (rows)
        s.userIndex = *rows;
    else
        s.userIndex = own.value_or(0);
    s.userId = userIdOf(row);
    s.ip = readJsonString(row, {"userIp", "userIP", "UserIP", "UserIp", "ipAddress", "IPAddress"});
    s.mac = readJsonString(row, {"userMac", "UserMac", "callerMAC", "CallerMAC", "callerID", "CallerID"});
    s.noInternet = readJsonBool(row, {"hasNoInternet", "HasNoInternet"});
    return s;
}

ElAccountType readElAccountType(const JsonObject& row)
{
    ElAccountType t;
    t.accountIndex = readJsonInt(row, {"accountIndex", "AccountIndex"}).value_or(0);
    t.accountName = readJsonString(row, {"accountName", "AccountName"});
    t.price = readJsonDouble(row, {"price", "Price"}).value_or(0);
    t.canTest = readJsonBool(row, {"canAddWithTest", "CanAddWithTest", "canTest", "CanTest"});
    return t;
}

QList<JsonObject> unwrapItemsList(const JsonValue& value)
{
    if (!value.is_object())
        return objectsOf(&value);
    const JsonObject& o = value.get_object();
    const JsonValue* list = member(o, "itemsList");
    // The second spelling is tried only when the first is not found; a first one that holds no
    // list gives an empty result.
    if (!list)
        list = member(o, "ItemsList");
    return objectsOf(list);
}

QList<JsonObject> unwrapEarthlinkList(const JsonValue& value)
{
    if (!value.is_object())
        return objectsOf(&value);
    const JsonObject& o = value.get_object();
    // The first of these keys that is found decides, even if its value is not a list; the search
    // below is then not reached.
    for (const std::string_view key :
        {std::string_view("itemsList"), std::string_view("ItemsList"), std::string_view("items")})
        if (const JsonValue* list = member(o, key))
            return objectsOf(list);
    // Catches lists under other names: {"count": 2, "data": [a, b]} gives a and b. An empty list
    // counts too and ends the search.
    for (const auto& entry : o)
        if (entry.value().is_array())
            return objectsOf(&entry.value());
    // An object without any list is itself the single row, so even an empty object gives one row.
    return {o};
}

qint64 totalCountOf(const JsonValue& value, qint64 fallback)
{
    if (!value.is_object())
        return fallback;
    const JsonObject& o = value.get_object();
    const JsonValue* total = member(o, "totalCount");
    if (!total)
        total = member(o, "TotalCount");
    // A total sent as text, such as "120", is not a number and gives the fallback.
    return total && total->is_number() ? truncatedNumberOr(total, fallback) : fallback;
}

std::optional<QDateTime> parseEarthlinkDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The pattern is not anchored at the end, so text after the date or time is ignored. A date
    // without a time means midnight.
    static const QRegularExpression dayFirst(
        QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})(?:[ T]+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?)"));
    const QRegularExpressionMatch m = dayFirst.match(t);
    if (m.hasMatch()) {
        int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
        const QString marker = m.captured(7).toUpper();
        // 12 PM stays 12, 1 PM becomes 13 and 12 AM becomes 0; an hour already above 12 is left
        // alone.
        if (marker == u"PM" && hour < 12)
            hour += 12;
        else if (marker == u"AM" && hour == 12)
            hour = 0;
        const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
        const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
        // Out-of-range fields roll over: 31/4 is the first of May, month 13 January of the next year.
        const QDate date = QDate(m.captured(3).toInt(), 1, 1)
                               .addMonths(m.captured(2).toInt() - 1)
                               .addDays(m.captured(1).toInt() - 1);
        // The time is added as seconds because a QTime cannot hold an hour such as 25; 25:10 lands
        // at 01:10 on the next day.
        return QDateTime(date, QTime(0, 0)).addSecs(qint64(hour) * 3600 + minute * 60 + second);
    }
    // Checks the shape only: "2024-13-01" passes here and is refused by the validity test after
    // parsing.
    static const QRegularExpression isoShape(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}(?:[T ]\d{2}:\d{2}.*)?$)"));
    if (!isoShape.match(t).hasMatch())
        return std::nullopt;
    QString iso = t;
    // Index 10 is the place right after yyyy-MM-dd; a blank there is replaced by the standard "T"
    // before parsing.
    if (iso.size() > 10 && iso[10] == u' ')
        iso[10] = u'T';
    QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    // A text without a zone is already local time; one with "Z" or an offset is converted.
    return parsed.timeSpec() == Qt::LocalTime ? parsed : parsed.toLocalTime();
}

} // namespace orvex
