#pragma once

#include "app/base/enums.h"
#include "app/base/json.h"

#include <QMap>
#include <QString>

#include <optional>

namespace orvex {

// The name of a value is its stored form and its key in the backend's systems record; none for an
// unknown, empty or absent text.
std::optional<ManagementSystem> managementSystemByName(const std::optional<QString>& name);

// Per-user preference keys: the user id is appended as it stands.
QString lastSystemKeyFor(const QString& userId);
QString defaultSystemKeyFor(const QString& userId);
QString accountSystemsKeyFor(const QString& userId);

// Keys of earlier versions, not per user; removed once on the first load.
inline constexpr const char* kLegacySystemKeys[] = {
    "management_system_last_v2",
    "management_system_default_v2",
    "management_system_v1",
};

// What the application uses of one system's record from the backend.
struct SystemMembership
{
    QString account; // the panel account linked for this system
    bool collectorAccess = false; // the manager opened this system to his collectors
    QString panelUrl; // address of the linked SAS4 panel
    bool member = false; // the system is on the account (the staff's list says so)
    QString status = QStringLiteral("none"); // the account's state there; "active" is the one tested

    static SystemMembership fromJson(const JsonObject& json);
    JsonObject toJson() const;
    bool operator==(const SystemMembership&) const = default;
};

// The account's per-system record; a system the backend did not describe has no entry.
struct AccountSystemsStatus
{
    QMap<ManagementSystem, SystemMembership> systems;

    // Reads the reply's data: its "systems" member when that is an object, else the data itself.
    // Members that are absent or not objects give no entry. Never fails.
    static AccountSystemsStatus fromJson(const JsonObject& data);
    // The cache form: {"systems": {name: {member, status, account, collector_access, panel_url}, ...}}.
    JsonObject toJson() const;
    bool operator==(const AccountSystemsStatus&) const = default;
};

// The system's record, or the default one (empty account, no collector access, no panel) when
// the status has no entry for it.
SystemMembership systemRecordFor(const AccountSystemsStatus& status, ManagementSystem system);

// Whether a collector may work in a system: never while the status is unknown; the own system when
// the status describes it; a panel system when its entry grants collector access.
bool collectorMayUse(const std::optional<AccountSystemsStatus>& status, ManagementSystem system);

} // namespace orvex
