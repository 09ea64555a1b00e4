#pragma once

#include "app/base/json.h"

#include <QString>

namespace orvex {

// The stored settings as read at start-up; values are normalised by their readers, not here.
struct Settings
{
    QString baseUrl;
    QString token;
    QString routerId;
    QString routerName;
    QString language = QStringLiteral("ar");
    QString themeMode = QStringLiteral("dark");
    QString lastTab = QStringLiteral("reseller");

    bool operator==(const Settings&) const = default;
};

// The settings of a first run.
Settings defaultSettings();

// One account remembered on the device for the account switcher, identified by its user id.
struct SavedAccount
{
    QString userId;
    QString username;
    QString displayName;
    QString role;
    QString token; // empty once the account has been signed out
    QString routerId;
    QString routerName;
    qint64 lastUsedAt = 0;

    // Throws JsonFormatError when last_used_at is present but not a number.
    static SavedAccount fromJson(const JsonObject& json);
    JsonObject toJson() const;
    bool operator==(const SavedAccount&) const = default;
};

// The name shown for a saved account: its display name, else its user name.
QString savedAccountLabel(const SavedAccount& account);

} // namespace orvex
