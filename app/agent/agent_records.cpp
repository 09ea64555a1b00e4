/*
 * Turns the JSON data of the agent endpoints into the records the tools work with. Scalars are
 * read leniently, with a default for what is missing, while a container of the wrong kind throws
 * JsonFormatError and ends the whole parse. AgentInfo::fromJson checks the kinds before it fills
 * the speed profiles, the speed settings and the nano settings from their nested objects. The
 * backup's subscriber list has a separate parser.
 */
#include "app/agent/agent_records.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// An integer as it is, a real truncated, a text parsed as a whole number; else the default.
qint64 agentWholeNumber(const JsonValue* v, qint64 fallback)
{
    if (!v || v->is_null())
        return fallback;
    if (v->is_int64())
        return v->get_int64();
    if (v->is_uint64())
        return qint64(v->get_uint64());
    // The cast cuts toward zero: 12.9 gives 12 and -12.9 gives -12.
    if (v->is_double())
        return qint64(v->get_double());
    if (v->is_string())
        return parseDecimalInt(textOf(v)).value_or(fallback);
    // Bools, lists and objects end here and count as no number.
    return fallback;
}

// The first of the keys that is present and not null, as text; the fallback otherwise.
QString firstTextOf(const JsonObject& json, std::initializer_list<std::string_view> keys, const QString& fallback)
{
    // The order of the keys is their precedence. A null is passed over, but an empty text counts
    // as present and hides the keys after it.
    for (std::string_view key : keys) {
        const JsonValue* v = member(json, key);
        if (v && !v->is_null())
            return textOf(v);
    }
    return fallback;
}

// Reads a flag that may come as a bool, a number or a text. Only true, the number 1 and the text
// "true" count as found, so 2 and the text "1" do not.
bool agentFound(const JsonValue* v)
{
    if (!v)
        return false;
    if (v->is_bool())
        return v->get_bool();
    if (v->is_string())
        return textOf(v) == u"true";
    if (v->is_int64())
        return v->get_int64() == 1;
    if (v->is_uint64())
        return v->get_uint64() == 1;
    if (v->is_double())
        return v->get_double() == 1.0;
    return false;
}

// Gives a nested object by reference, so the result is valid only as long as the parent is. An
// absent or null member yields the shared empty object, which lets the callers read defaults from
// it without a check of their own.
const JsonObject& objectMemberOrEmpty(const JsonObject& parent, std::string_view key)
{
    static const JsonObject kEmpty;
    const JsonValue* v = member(parent, key);
    if (!v || v->is_null())
        return kEmpty;
    if (!v->is_object())
        throw JsonFormatError(u"\"%1\" is not an object"_s.arg(toQString(key)));
    return v->get_object();
}

// Throws when a member is present with the wrong kind; absent and null both pass. For a list each
// element must be an object too, so an empty list passes and [1] does not.
void requireKind(const JsonObject& data, std::string_view key, bool list)
{
    const JsonValue* v = member(data, key);
    if (!v || v->is_null())
        return;
    if (list ? !v->is_array() : !v->is_object())
        throw JsonFormatError(u"\"%1\" is not %2"_s.arg(toQString(key), list ? u"a list"_s : u"an object"_s));
    if (list)
        for (const JsonValue& e : v->get_array())
            if (!e.is_object())
                throw JsonFormatError(u"an element of \"%1\" is not an object"_s.arg(toQString(key)));
}

} // namespace

SpeedSettings SpeedSettings::fromJson(const JsonObject& json)
{
    // The fallbacks are the fresh record's own values, so the defaults are kept in the type and a
    // missing key leaves them unchanged.
    SpeedSettings s;
    s.percentage = agentWholeNumber(member(json, "percentage"), s.percentage);
    s.dayBurstPercentage = agentWholeNumber(member(json, "day_burst_percentage"), s.dayBurstPercentage);
    s.nightBurstPercentage = agentWholeNumber(member(json, "night_burst_percentage"), s.nightBurstPercentage);
    s.nightStartTime = textOr(member(json, "night_start_time"), s.nightStartTime);
    s.nightEndTime = textOr(member(json, "night_end_time"), s.nightEndTime);
    return s;
}

SpeedProfile SpeedProfile::fromJson(const JsonObject& json)
{
    SpeedProfile p;
    p.profile = textOr(member(json, "profile"), p.profile);
    // Unlike the members around it, a missing flag does not keep the record's default but sets
    // false.
    p.found = agentFound(member(json, "found"));
    p.dlId = textOr(member(json, "dl_id"), p.dlId);
    p.ulId = textOr(member(json, "ul_id"), p.ulId);
    p.dlRate = textOr(member(json, "dl_rate"), p.dlRate);
    p.ulRate = textOr(member(json, "ul_rate"), p.ulRate);
    p.nightRate = textOr(member(json, "night_rate"), p.nightRate);
    p.dayBurst = textOr(member(json, "day_burst"), p.dayBurst);
    p.nightBurst = textOr(member(json, "night_burst"), p.nightBurst);
    return p;
}

AgentInfo AgentInfo::fromJson(const JsonObject& data)
{
    // Members the tools do not keep still fail the load when they are of the wrong kind.
    requireKind(data, "router", false);
    requireKind(data, "resource", false);
    requireKind(data, "interfaces", true);
    AgentInfo info;
    const JsonObject& speed = objectMemberOrEmpty(data, "speed");
    // Must run before the loop below, which takes each element as an object without checking. One
    // malformed profile fails the whole load.
    requireKind(speed, "profiles", true);
    if (const JsonArray* profiles = arrayIfAny(speed, "profiles"))
        for (const JsonValue& p : *profiles)
            info.speed.profiles.append(SpeedProfile::fromJson(p.get_object()));
    info.speed.settings = SpeedSettings::fromJson(objectMemberOrEmpty(speed, "settings"));
    const JsonObject& nano = objectMemberOrEmpty(data, "nano_settings");
    info.nano.username = firstTextOf(nano, {"username", "nano_username"}, {});
    info.nano.password = firstTextOf(nano, {"password", "nano_password"}, {});
    // The default applies only when both keys are absent or null.
    info.nano.mode = firstTextOf(nano, {"mode", "nano_mode"}, u"nano"_s);
    return info;
}

BackupSubscriber BackupSubscriber::fromJson(const JsonObject& json)
{
    BackupSubscriber s;
    s.name = textOf(member(json, "name"));
    // The name has to be read first, because it stands in for a missing label.
    s.label = textOr(member(json, "label"), s.name);
    s.profile = textOf(member(json, "profile"));
    return s;
}

QList<BackupSubscriber> parseBackupSubscribers(const JsonObject& data)
{
    QList<BackupSubscriber> out;
    for (const JsonValue& e : arrayOrEmpty(data, "subscribers")) {
        // One bad element discards the entries already read: if the third of three is a text, the
        // caller gets the exception and no list.
        if (!e.is_object())
            throw JsonFormatError(u"a subscriber is not an object"_s);
        out.append(BackupSubscriber::fromJson(e.get_object()));
    }
    return out;
}

} // namespace orvex
