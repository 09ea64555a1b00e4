/*
 * Reads, caches and queries the account's record of each management system.
 * `AccountSystemsStatus::fromJson` finds the systems by name and hands each object to
 * `SystemMembership::fromJson`; `toJson` writes a form that the same reader accepts. The
 * difference between a missing entry and a default one matters: `systemRecordFor` hides it, while
 * `collectorMayUse` depends on it.
 */
#include "app/net/system_membership.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const JsonValue* memberOf(const JsonObject& object, std::string_view key)
{
    return object.if_contains(boost::json::string_view(key.data(), key.size()));
}

// Whatever scalar the backend sends, as text; absent and null give the empty text.
QString scalarText(const JsonValue* v)
{
    if (!v || v->is_null())
        return {};
    if (v->is_string()) {
        const auto& s = v->get_string();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    if (v->is_bool())
        return v->get_bool() ? u"true"_s : u"false"_s;
    if (v->is_number())
        return numberText(*v);
    // Only arrays and objects get this far; they are kept as their JSON text, so an unexpected
    // shape does not fail the read.
    return writeJsonText(*v);
}

std::string_view nameView(ManagementSystem system)
{
    return enumNameView(system);
}

} // namespace

std::optional<ManagementSystem> managementSystemByName(const std::optional<QString>& name)
{
    if (!name || name->isEmpty())
        return std::nullopt;
    return enumFromName<ManagementSystem>(*name);
}

QString lastSystemKeyFor(const QString& userId)
{
    return u"management_system_last_v3_"_s + userId;
}

QString defaultSystemKeyFor(const QString& userId)
{
    return u"management_system_default_v3_"_s + userId;
}

QString accountSystemsKeyFor(const QString& userId)
{
    return u"account_systems_v1_"_s + userId;
}

SystemMembership SystemMembership::fromJson(const JsonObject& json)
{
    // Only the boolean true counts for a flag; 1 or "true" do not.
    const auto flag = [&](std::string_view key) {
        const JsonValue* v = memberOf(json, key);
        return v && v->is_bool() && v->get_bool();
    };
    SystemMembership m;
    m.member = flag("member");
    // The guard keeps the default "none" for an absent or null status, where `scalarText` alone
    // would give an empty text.
    if (const JsonValue* status = memberOf(json, "status"); status && !status->is_null())
        m.status = scalarText(status);
    m.account = scalarText(memberOf(json, "account"));
    m.collectorAccess = flag("collector_access");
    m.panelUrl = scalarText(memberOf(json, "panel_url"));
    return m;
}

JsonObject SystemMembership::toJson() const
{
    JsonObject o;
    o["member"] = member;
    o["status"] = jsonString(status);
    o["account"] = jsonString(account);
    o["collector_access"] = collectorAccess;
    o["panel_url"] = jsonString(panelUrl);
    return o;
}

AccountSystemsStatus AccountSystemsStatus::fromJson(const JsonObject& data)
{
    const JsonValue* inner = memberOf(data, "systems");
    // Both shapes read alike: {"systems": {"orvex": {}}} and {"orvex": {}} give the same single
    // entry. When "systems" is null or not an object, the names are looked up in the data itself.
    const JsonObject& systems = inner && inner->is_object() ? inner->get_object() : data;
    AccountSystemsStatus status;
    // The loop runs over the known systems, not the reply's keys, so a name outside the enum is
    // ignored and is also missing from what `toJson` writes back.
    for (ManagementSystem system : enumValues<ManagementSystem>()) {
        const JsonValue* entry = memberOf(systems, nameView(system));
        if (entry && entry->is_object())
            status.systems.insert(system, SystemMembership::fromJson(entry->get_object()));
    }
    return status;
}

JsonObject AccountSystemsStatus::toJson() const
{
    JsonObject inner;
    for (auto it = systems.cbegin(); it != systems.cend(); ++it) {
        const std::string_view name = nameView(it.key());
        inner[boost::json::string_view(name.data(), name.size())] = it.value().toJson();
    }
    JsonObject o;
    o["systems"] = std::move(inner);
    return o;
}

SystemMembership systemRecordFor(const AccountSystemsStatus& status, ManagementSystem system)
{
    // The result is a copy, so changing it leaves the status as it was.
    return status.systems.value(system, SystemMembership{});
}

bool collectorMayUse(const std::optional<AccountSystemsStatus>& status, ManagementSystem system)
{
    if (!status)
        return false;
    const auto it = status->systems.constFind(system);
    if (it == status->systems.cend())
        return false;
    // For the own system the entry's presence is enough: an empty object in the reply still makes
    // an entry and admits the collector, whereas a panel system with the same empty object is
    // refused because `collectorAccess` stays false.
    return system == ManagementSystem::orvex || it->collectorAccess;
}

} // namespace orvex
