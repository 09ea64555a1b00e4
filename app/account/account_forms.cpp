/*
 * Checks the account forms locally and normalizes their language and time values, without keeping
 * state or sending anything. The checks return the text key of the first broken rule, so the order
 * of the conditions decides which message the user sees. registrationFormError takes the user
 * name's verdict as a flag instead of the name, and shares passwordError with setupFormError; the
 * profile form has its own password rule.
 */
#include "app/account/account_forms.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex {

// The rules run from length to letters to digit: "ab1" fails the first, "abc_12" the second,
// "abcde" the third, and " abcd1 " passes because the spaces around it are trimmed first.
UsernameCheck validateUsername(const QString& text)
{
    static const QRegularExpression englishOnly(u"^[A-Za-z0-9]+$"_s);
    static const QRegularExpression digit(u"[0-9]"_s);
    const QString name = text.trimmed();
    if (name.size() < 5)
        return {"username_min_5_chars", false};
    if (!englishOnly.match(name).hasMatch())
        return {"username_english_only", false};
    if (!digit.match(name).hasMatch())
        return {"username_one_number", false};
    return {"username_valid", true};
}

namespace {

std::optional<const char*> passwordError(const QString& password, const QString& confirm)
{
    // A mismatch is told before a short password, also when both are short.
    if (password != confirm)
        return "passwords_do_not_match";
    if (password.size() < 6)
        return "password_too_short";
    return std::nullopt;
}

} // namespace

std::optional<const char*> registrationFormError(
    const QString& displayName, bool usernameValid, const QString& password, const QString& confirm)
{
    if (displayName.trimmed().isEmpty() || !usernameValid)
        return "all_fields_required";
    return passwordError(password, confirm);
}

std::optional<const char*> setupFormError(const QString& displayName, const QString& username, const QString& password,
    const QString& confirm, const QString& setupKey)
{
    // An empty password is reported here as a missing field; registrationFormError leaves that
    // case to passwordError.
    if (displayName.trimmed().isEmpty() || username.trimmed().isEmpty() || password.isEmpty() || setupKey.isEmpty())
        return "all_fields_required";
    return passwordError(password, confirm);
}

std::optional<const char*> profileFormError(
    const QString& displayName, const QString& newPassword, const QString& confirmPassword)
{
    if (displayName.trimmed().isEmpty())
        return "display_name_username_required";
    if (!newPassword.isEmpty() && newPassword != confirmPassword)
        return "passwords_mismatch";
    return std::nullopt;
}

QString normalizeProfileLanguage(const QString& lang)
{
    const QString code = lang.trimmed().toLower();
    // The whole code must match: " EN " gives "en", but "en-US" gives "ar".
    return code == u"en"_s ? code : u"ar"_s;
}

std::optional<BackupTime> parseBackupTime(const QString& text)
{
    // Anchored only at the start, so "19:00:00" is accepted and its seconds are ignored, while
    // "7:5" is refused for its one-digit minute.
    static const QRegularExpression pattern(u"^(\\d{1,2}):(\\d{2})"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool hourOk = false;
    bool minuteOk = false;
    int hour24 = match.captured(1).toInt(&hourOk);
    int minute = match.captured(2).toInt(&minuteOk);
    if (!hourOk)
        hour24 = 3;
    if (!minuteOk)
        minute = 0;
    BackupTime time;
    time.minute = minute;
    time.ampm = hour24 < 12 ? u"AM"_s : u"PM"_s;
    // The remainder 0 stands for 12 on this clock: 0 gives 12 AM, 12 gives 12 PM, and 19 gives 7
    // PM.
    time.hour = hour24 % 12 == 0 ? 12 : hour24 % 12;
    return time;
}

} // namespace orvex
