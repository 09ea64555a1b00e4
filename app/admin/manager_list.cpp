/*
 * Reads the staff's list of managers, decides the status each shows, filters and counts them, and
 * carries one manager through the edit form. The system filter runs through all of the listing: it
 * picks who is shown and also changes what their status means. For editing, ManagerDraft::of fills
 * the form, managerDraftErrors checks it and managerSaveFields writes the request, with the same
 * trimming in the last two.
 */
#include "app/admin/manager_list.h"

#include "app/base/json_read.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr ManagementSystem kSystemsInOrder[]
    = {ManagementSystem::orvex, ManagementSystem::earthlink, ManagementSystem::sas4};

} // namespace

ManagerSummary ManagerSummary::fromJson(const JsonObject& json)
{
    const auto text = [&](std::string_view key) { return textOf(member(json, key)); };
    const auto number = [&](std::string_view key) { return truncatedNumberOr(member(json, key)); };
    const auto flag = [&](std::string_view key) { return isJsonTrue(member(json, key)); };
    ManagerSummary m;
    m.id = text("id");
    m.username = text("username");
    m.displayName = text("display_name");
    m.role = text("role");
    m.status = text("status");
    m.routerCount = number("router_count");
    m.waPhone = text("wa_phone");
    m.email = text("email");
    m.priceNote = text("price_note");
    // The one flag the backend also sends as the number 1.
    m.hasSupport = isTrueOrOne(member(json, "has_support"));
    m.backupEmail = text("backup_email");
    m.inactiveMessage = text("inactive_message");
    m.isManuallyDisabled = flag("is_manually_disabled");
    m.disableEncryption = flag("disable_encryption");
    m.appDevices = number("app_devices");
    m.appVersion = text("app_version");
    m.appBuild = text("app_build");
    m.appPlatform = text("app_platform");
    m.appLastSeenTs = number("app_last_seen_ts");
    // Without this object the map stays empty, and that is what makes membershipOf and isMemberOf
    // fall back to the account itself.
    if (const JsonObject* systems = objectIfAny(json, "systems"))
        m.systems = AccountSystemsStatus::fromJson(*systems);
    m.noSystem = flag("no_system");
    m.registeredAt = number("registered_at");
    return m;
}

// A manager without system data counts as a member of orvex alone, with the account's own status.
// Once the map has entries, the account's status is no longer looked at.
SystemMembership ManagerSummary::membershipOf(ManagementSystem system) const
{
    if (!systems.systems.isEmpty())
        return systems.systems.value(system, SystemMembership{});
    SystemMembership own;
    if (system == ManagementSystem::orvex) {
        own.member = true;
        own.status = status;
    }
    return own;
}

// Has to follow the same fallback as membershipOf. Otherwise a manager could pass the filter in
// visibleManagers and then get the status "none" from listStatus.
bool ManagerSummary::isMemberOf(ManagementSystem system) const
{
    if (!systems.systems.isEmpty()) {
        const auto it = systems.systems.constFind(system);
        return it != systems.systems.cend() && it->member;
    }
    return system == ManagementSystem::orvex;
}

QString ManagerSummary::nameForUi() const
{
    return displayName.isEmpty() ? username : displayName;
}

ManagerList ManagerList::fromJson(const JsonObject& data)
{
    ManagerList list;
    const JsonArray& admins = arrayOrEmpty(data, "admins");
    list.admins.reserve(qsizetype(admins.size()));
    for (const JsonValue& e : admins) {
        // One bad entry fails the whole list, so no manager goes missing from it unnoticed.
        if (!e.is_object())
            throw JsonFormatError(u"A manager of the list is not an object."_s);
        list.admins.append(ManagerSummary::fromJson(e.get_object()));
    }
    if (const JsonObject* counts = objectIfAny(data, "system_counts")) {
        for (const auto& entry : *counts)
            list.systemCounts.insert(toQString(entry.key()), truncatedNumberOr(&entry.value()));
    }
    return list;
}

QString listStatus(const ManagerSummary& manager, std::optional<ManagementSystem> systemFilter)
{
    // Under a filter only that system counts, and noSystem is not consulted. A manager inactive in
    // orvex but active in sas4 is "inactive" under the orvex filter and "active" without one.
    if (systemFilter) {
        const SystemMembership m = manager.membershipOf(*systemFilter);
        if (!m.member)
            return u"none"_s;
        return m.status == u"active" ? u"active"_s : u"inactive"_s;
    }
    if (manager.noSystem)
        return u"new"_s;
    // One active membership is enough.
    for (ManagementSystem system : kSystemsInOrder) {
        const SystemMembership m = manager.membershipOf(system);
        if (m.member && m.status == u"active")
            return u"active"_s;
    }
    return u"inactive"_s;
}

QList<ManagerSummary> visibleManagers(const QList<ManagerSummary>& managers, const ManagerFilter& filter)
{
    const QString q = filter.search.trimmed().toLower();
    QList<ManagerSummary> active;
    QList<ManagerSummary> others;
    for (const ManagerSummary& m : managers) {
        if (filter.system && !m.isMemberOf(*filter.system))
            continue;
        const QString status = listStatus(m, filter.system);
        // "all" switches this test off; any other value must equal a result of listStatus.
        if (filter.status != u"all" && status != filter.status)
            continue;
        if (!q.isEmpty()) {
            // Searches the account's stored status, which may differ from the listed one computed
            // above.
            const QString haystack = QStringList{m.displayName, m.username, m.waPhone, m.status}.join(u' ').toLower();
            if (!haystack.contains(q))
                continue;
        }
        (status == u"active" ? active : others).append(m);
    }
    // Active managers come first, and both groups keep the order of the input.
    return active + others;
}

qint64 systemChipCount(const ManagerList& list, ManagementSystem system)
{
    // The backend's count wins even when it is 0; the list is counted only when the reply has no
    // entry for the system.
    const auto it = list.systemCounts.constFind(enumName(system));
    if (it != list.systemCounts.cend())
        return *it;
    qint64 members = 0;
    for (const ManagerSummary& m : list.admins)
        members += m.isMemberOf(system) ? 1 : 0;
    return members;
}

// Null gives an empty draft for a new manager. The password fields are left unset, so an untouched
// edit sends none.
ManagerDraft ManagerDraft::of(const ManagerSummary* manager)
{
    ManagerDraft d;
    if (!manager)
        return d;
    d.adminId = manager->id;
    d.displayName = manager->displayName;
    d.username = manager->username;
    d.phone = manager->waPhone;
    d.email = manager->email;
    d.priceNote = manager->priceNote;
    d.status = manager->status.isEmpty() ? u"pending"_s : manager->status;
    d.disableEncryption = manager->disableEncryption;
    return d;
}

bool isValidManagerEmail(const QString& email)
{
    static const QRegularExpression pattern(
        u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s, QRegularExpression::UseUnicodePropertiesOption);
    const QString trimmed = email.trimmed();
    return trimmed.isEmpty() || pattern.match(trimmed).hasMatch();
}

// Maps a field's name, as managerSaveFields sends it, to the key of its message; an empty map
// means the draft can be saved.
QMap<QString, QString> managerDraftErrors(const ManagerDraft& draft)
{
    QMap<QString, QString> errors;
    if (draft.displayName.trimmed().isEmpty())
        errors.insert(u"display_name"_s, u"required_field"_s);
    if (draft.username.trimmed().isEmpty())
        errors.insert(u"username"_s, u"required_field"_s);
    if (!isValidManagerEmail(draft.email))
        errors.insert(u"email"_s, u"invalid_email"_s);
    // A new manager needs a password; an edit keeps the current one when both stay empty. Spaces
    // count: the password is never trimmed.
    if (!draft.editing() && draft.password.isEmpty())
        errors.insert(u"password"_s, u"required_field"_s);
    if (!draft.editing() && draft.confirmation.isEmpty())
        errors.insert(u"confirm_password"_s, u"required_field"_s);
    return errors;
}

QList<std::pair<QString, QString>> managerSaveFields(const ManagerDraft& draft)
{
    QList<std::pair<QString, QString>> fields{{u"mode"_s, draft.editing() ? u"edit"_s : u"add"_s}};
    if (draft.editing())
        fields.append({u"admin_id"_s, draft.adminId});
    fields.append({u"username"_s, draft.username.trimmed()});
    // Left out when empty, so an edit without a new password does not send a blank one.
    if (!draft.password.isEmpty())
        fields.append({u"password"_s, draft.password});
    if (!draft.confirmation.isEmpty())
        fields.append({u"confirm_password"_s, draft.confirmation});
    fields.append({u"display_name"_s, draft.displayName.trimmed()});
    fields.append({u"wa_phone"_s, draft.phone.trimmed()});
    fields.append({u"email"_s, draft.email.trimmed()});
    fields.append({u"price_note"_s, draft.priceNote.trimmed()});
    fields.append({u"status"_s, draft.status});
    fields.append({u"disable_encryption"_s, draft.disableEncryption ? u"1"_s : u"0"_s});
    return fields;
}

} // namespace orvex
