#pragma once

#include "app/base/enums.h"
#include "app/base/json.h"
#include "app/net/system_membership.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace orvex {

// One manager as the staff's panel lists him. Records are read once and never changed: every
// change goes to the backend and the list is fetched again.
struct ManagerSummary
{
    QString id;
    QString username;
    QString displayName;
    QString role;
    QString status; // "active", "pending" or "inactive"
    qint64 routerCount = 0;
    QString waPhone;
    QString email;
    QString priceNote;
    bool hasSupport = false;
    QString backupEmail; // an address, or the word "configured"
    QString inactiveMessage;
    bool isManuallyDisabled = false;
    bool disableEncryption = false;
    qint64 appDevices = 0;
    QString appVersion;
    QString appBuild;
    QString appPlatform; // "ios" for an iPhone; anything else counts as Android
    qint64 appLastSeenTs = 0; // seconds since the epoch, UTC
    AccountSystemsStatus systems;
    bool noSystem = false; // registered, no management system chosen yet
    qint64 registeredAt = 0;

    static ManagerSummary fromJson(const JsonObject& json);

    // His record in `system`. A reply without per-system records makes him a member of the own
    // system in his account's state, and of no other.
    SystemMembership membershipOf(ManagementSystem system) const;
    bool isMemberOf(ManagementSystem system) const;
    // How every staff screen names a manager.
    QString nameForUi() const;
};

struct ManagerList
{
    QList<ManagerSummary> admins;
    QMap<QString, qint64> systemCounts;

    // Throws JsonFormatError when "admins" is not a list or holds anything but objects.
    static ManagerList fromJson(const JsonObject& data);
};

// A manager's state under the system filter: "none", "active" or "inactive" with a filter; "new",
// "active" or "inactive" without one.
QString listStatus(const ManagerSummary& manager, std::optional<ManagementSystem> systemFilter);

struct ManagerFilter
{
    std::optional<ManagementSystem> system;
    QString status = QStringLiteral("all"); // "all", "active", "inactive" or "new" (no system yet)
    QString search;
};

// The managers the panel lists as rows: those passing the filters, the active ones first, each
// group in the list's order.
QList<ManagerSummary> visibleManagers(const QList<ManagerSummary>& managers, const ManagerFilter& filter);

// The number a system chip shows: the list's own count for the system when it has one, else the
// members counted.
qint64 systemChipCount(const ManagerList& list, ManagementSystem system);

// What the staff's manager form holds. A manager's id makes it an edit.
struct ManagerDraft
{
    QString adminId;
    QString displayName;
    QString username;
    QString phone;
    QString email;
    QString priceNote;
    QString password;
    QString confirmation;
    QString status = QStringLiteral("pending");
    bool disableEncryption = false;

    // The form as it opens on a manager (add mode without one).
    static ManagerDraft of(const ManagerSummary* manager);
    bool editing() const { return !adminId.isEmpty(); }
};

// The text key of each field's complaint, by field name ("display_name", "username", "email",
// "password", "confirm_password"); empty when the form may be sent.
QMap<QString, QString> managerDraftErrors(const ManagerDraft& draft);
bool isValidManagerEmail(const QString& email);
// The save's form fields in order: passwords exactly as typed and only when given, the rest trimmed.
QList<std::pair<QString, QString>> managerSaveFields(const ManagerDraft& draft);

} // namespace orvex
