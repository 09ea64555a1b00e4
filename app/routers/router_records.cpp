/*
 * Turns the JSON of router replies into plain records and holds two small helpers for the screens:
 * the log filter and the address check. Each record reads its own members, and the list records
 * build their elements through one strict helper, so a single malformed element rejects the whole
 * reply by exception. Verdicts and counts are taken as the server sends them and are not
 * recomputed from the lists beside them.
 */
#include "app/routers/router_records.h"

#include "app/base/json_read.h"
#include "app/base/texts.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Every element must be an object: a stray element fails the whole reply.
template <typename T> QList<T> strictObjectList(const JsonObject& parent, std::string_view key)
{
    // Elements read before a stray one are discarded with this local list when the exception
    // leaves, so no caller sees a partial list.
    QList<T> out;
    for (const JsonValue& element : arrayOrEmpty(parent, key)) {
        if (!element.is_object())
            throw JsonFormatError(u"Expected an object in \"%1\""_s.arg(QString::fromUtf8(key.data(), key.size())));
        out.append(T::fromJson(element.get_object()));
    }
    return out;
}

} // namespace

// Gives one entry for each element in the reply's order; empty texts and duplicates are not
// filtered out.
QStringList textListOf(const JsonObject& parent, std::string_view key)
{
    QStringList out;
    for (const JsonValue& element : arrayOrEmpty(parent, key))
        out.append(textOf(&element));
    return out;
}

// The values fill the struct by position. All three are texts, so reordering the fields without
// this line would still compile and swap them silently.
Router Router::fromJson(const JsonObject& json)
{
    return {textOf(member(json, "id")), textOf(member(json, "name")), textOf(member(json, "ip_address"))};
}

RouterList RouterList::fromJson(const JsonObject& json)
{
    return {strictObjectList<Router>(json, "routers")};
}

// Filled by position as well: the four texts must stay in the order in which the struct declares
// them.
RouterIdentity RouterIdentity::fromJson(const JsonObject& json)
{
    return {textOf(member(json, "name")), textOf(member(json, "ip_address")), textOf(member(json, "api_username")),
        textOf(member(json, "monitor_interface"))};
}

ConnectionTestResult ConnectionTestResult::fromJson(const JsonObject& json)
{
    return {isJsonTrue(member(json, "reachable")), truncatedNumberOr(member(json, "latency_ms"), 0),
        textOf(member(json, "identity")), textOf(member(json, "routeros_version")), textOf(member(json, "board_name"))};
}

// The missing list is the server's own, not the difference of required and present, and the total
// is not checked against the list lengths.
RouterCheckGroup RouterCheckGroup::fromJson(const JsonObject& json)
{
    return {textListOf(json, "required"), textListOf(json, "present"), textListOf(json, "missing"),
        truncatedNumberOr(member(json, "count_total"), 0)};
}

RouterValidation RouterValidation::fromJson(const JsonObject& json)
{
    RouterValidation v;
    v.allOk = isJsonTrue(member(json, "all_ok"));
    v.profiles = RouterCheckGroup::fromJson(objectOrEmpty(json, "profiles"));
    v.pools = RouterCheckGroup::fromJson(objectOrEmpty(json, "pools"));
    v.queueTypes = RouterCheckGroup::fromJson(objectOrEmpty(json, "queue_types"));
    // A reference into the reply, used only while json is alive; the texts read from it go into
    // the record.
    const JsonObject& router = objectOrEmpty(json, "router");
    v.routerName = textOf(member(router, "name"));
    v.routerIp = textOf(member(router, "ip"));
    return v;
}

RouterLogEntry RouterLogEntry::fromJson(const JsonObject& json)
{
    RouterLogEntry e;
    e.time = textOf(member(json, "time"));
    e.topics = textListOf(json, "topics");
    // The fallback matters to logsForFilter: an entry without a level appears under "all" but not
    // under "error".
    e.level = textOr(member(json, "level"), u"info"_s);
    e.message = textOf(member(json, "message"));
    return e;
}

RouterLogs RouterLogs::fromJson(const JsonObject& json)
{
    return {strictObjectList<RouterLogEntry>(json, "logs")};
}

// Keeps the order of the lines. The comparison is case-sensitive, so a line of level "Error" is
// left out under "error", and a filter that no level equals gives an empty list.
QList<RouterLogEntry> logsForFilter(const QList<RouterLogEntry>& logs, const QString& filter)
{
    if (filter == u"all")
        return logs;
    QList<RouterLogEntry> out;
    for (const RouterLogEntry& e : logs)
        if (e.level == filter)
            out.append(e);
    return out;
}

std::optional<QString> validateRouterIpKey(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return u"required_field"_s;
    static const QRegularExpression shape(u"^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"_s);
    const QRegularExpressionMatch match = shape.match(trimmed);
    if (!match.hasMatch())
        return u"router_ip_invalid"_s;
    // The shape allows at most three digits for each group, so the largest number here is 999 and
    // toInt cannot overflow.
    for (int group = 1; group <= 4; ++group)
        if (match.captured(group).toInt() > 255)
            return u"router_ip_invalid"_s;
    return std::nullopt;
}

std::optional<QString> validateRouterIp(const QString& text)
{
    const auto key = validateRouterIpKey(text);
    if (!key)
        return std::nullopt;
    return translate(*key);
}

} // namespace orvex
