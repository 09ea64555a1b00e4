#pragma once

#include "app/base/enums.h"

#include <QString>

#include <optional>

namespace orvex {

// The views of the profile page.
ORVEX_ENUM(ProfileView, "ProfileView", account)

// The result of the registration screen's user-name rule: the key of the line under the field and
// whether the name may be sent.
struct UsernameCheck
{
    const char* key = "username_min_5_chars";
    bool valid = false;
};

// At least 5 characters after trimming, English letters and digits only, at least one digit. Only
// the form's rule: whether the name is free is for the backend to say.
UsernameCheck validateUsername(const QString& text);

// The key of the first local error of the registration form, none when it may be sent.
std::optional<const char*> registrationFormError(
    const QString& displayName, bool usernameValid, const QString& password, const QString& confirm);

// The key of the first local error of the first-setup form, none when it may be sent. A setup key of
// spaces passes: the backend alone judges it.
std::optional<const char*> setupFormError(const QString& displayName, const QString& username, const QString& password,
    const QString& confirm, const QString& setupKey);

// The key of the first local error of the profile form, none when it may be sent. An empty new
// password keeps the current one whatever the confirmation holds.
std::optional<const char*> profileFormError(
    const QString& displayName, const QString& newPassword, const QString& confirmPassword);

// "ar" or "en" (lower-cased, trimmed); anything else gives "ar".
QString normalizeProfileLanguage(const QString& lang);

// The daily delivery time of the backup e-mail on a 12-hour clock.
struct BackupTime
{
    int hour = 3; // 1..12
    int minute = 0;
    QString ampm = QStringLiteral("AM");

    bool operator==(const BackupTime&) const = default;
};

// "7:15", "19:00", ... on a 24-hour clock; none when the text does not start with h:mm or hh:mm.
std::optional<BackupTime> parseBackupTime(const QString& text);

// Whether the backend still waits for its first super admin.
struct SetupStatus
{
    bool setupRequired = false;
};

} // namespace orvex
