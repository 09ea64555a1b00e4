/*
 * Holds the fixed table of services that can be switched and reads the switch groups a router
 * reports. Each group is matched against the table by key, so a service missing from it never
 * reaches the caller, whatever the router sends.
 */
#include "app/routers/routing_switches.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
// The number written as text and read as a decimal integer: 3 and "3" give 3, 2.5 gives 0.
qint64 countOf(const JsonValue* v)
{
    if (!v || v->is_null())
        return 0;
    return parseDecimalInt(textOf(v)).value_or(0);
}
} // namespace

// Filled by position, in the order key, count, state; a group without a state counts as "off".
RoutingSwitchGroup RoutingSwitchGroup::fromJson(const JsonObject& json)
{
    return {textOf(member(json, "key")), countOf(member(json, "count")), textOr(member(json, "state"), u"off"_s)};
}

const QList<RoutingSwitchService>& routingSwitchServices()
{
    // Built once on first use and kept until the program ends, so the returned reference stays
    // valid. A new service must be added here, or its groups are filtered out of replies.
    static const QList<RoutingSwitchService> services{
        {u"youtube"_s, 0xFFFF0000, false},
        {u"tiktok"_s, 0xFF111111, false},
        {u"meta"_s, 0xFF0467DF, false},
        {u"telegram"_s, 0xFF26A5E4, false},
        {u"games"_s, 0xFF7C3AED, false},
        {u"pubg"_s, 0xFFF4B942, false},
        {u"vodu"_s, 0xFF1E88E5, false},
        {u"cinamana"_s, 0xFFF97316, false},
        {u"qi"_s, 0xFFF7B500, false},
        {u"iq-s"_s, 0x00000000, true},
        {u"speed"_s, 0xFF141526, false},
    };
    return services;
}

bool isKnownRoutingService(const QString& key)
{
    for (const RoutingSwitchService& s : routingSwitchServices())
        if (s.key == key)
            return true;
    return false;
}

// The kind check comes before the key filter, so a stray element rejects the list even beside good
// ones. Keys "pubg", "other", "meta" give pubg and meta; repeated keys are kept.
QList<RoutingSwitchGroup> parseRoutingSwitchGroups(const JsonValue* value)
{
    QList<RoutingSwitchGroup> out;
    if (!value || !value->is_array())
        return out;
    for (const JsonValue& element : value->get_array()) {
        if (!element.is_object())
            throw JsonFormatError(u"Expected an object in \"groups\""_s);
        RoutingSwitchGroup group = RoutingSwitchGroup::fromJson(element.get_object());
        if (isKnownRoutingService(group.key))
            out.append(group);
    }
    return out;
}

} // namespace orvex
