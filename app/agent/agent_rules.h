#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace orvex {

// The time unification's choice on a 12-hour clock as the 24-hour "HH:MM" the backend takes.
QString unifyTargetTime(int hour12, const QString& minute, const QString& period);

// The speed tool: an upload typed as the word "unlimited" (any case, blanks around) goes as "0".
QString uploadRateToSend(const QString& typed);
// Unlocked while a password is held and `now` lies strictly before the end of the unlock.
bool speedToolUnlockedAt(const QString& password, const std::optional<QDateTime>& until, const QDateTime& now);
inline constexpr std::chrono::seconds kSpeedToolUnlockPeriod{900};

// The outage schedule's time of day and its texts.
struct TimeOfDay
{
    int hour = 0;
    int minute = 0;
    bool operator==(const TimeOfDay&) const = default;
};
QString formatHm(TimeOfDay time);
// "HH:MM" at the start of the text (anything after it ignored, no range check); else 06:00.
TimeOfDay parseHm(const QString& text);
QString formatYmd(const QDate& date);
// The weekday of a "YYYY-MM-DD" text in the language's short form; empty when it is no date.
QString weekdayName(const QString& ymd, const QString& languageCode);

enum class OutageBanner { pppoeOff, inactive, active };
OutageBanner outageBanner(qint64 pppoeTotal, qint64 pppoeDisabled, bool enabled);
enum class OutageDateTag { none, today, past };
OutageDateTag outageDateTag(const QString& date, const QString& today);
// The dates as a compact JSON array of strings, written by the JSON writer.
QString outageDatesJson(const QStringList& dates);

// The compensation amount: at most 7 days or 168 hours.
int compensationMaxAmount(const QString& unit);
// The trimmed text as 1..max, or 0 when it is not one.
int compensationValidAmount(const QString& text, const QString& unit);
// What the amount field holds after an edit or a change of unit: the maximum when it exceeds it.
QString compensationClampedAmount(const QString& text, const QString& unit);
// The wait before the next status poll after `missedPolls` misses in a row (0: the 1 s pace).
std::chrono::milliseconds compensationPollDelay(int missedPolls, bool jobless = false);
// "2024-06-01 13:05" as "2024/06/01 1:05 م"; anything else unchanged.
QString formatEndForMessage(const QString& text);
QString shortEnd(const QString& text);
// 12 bytes of the system's secure random source as 24 lower-case hexadecimal digits.
QString newRequestToken();

// A file name proposed for the backup: path separators and characters that no file system takes
// are dropped, so that the name cannot lead elsewhere; "mikrotik_backup" when nothing is left.
QString safeBackupFileName(const QString& name);

} // namespace orvex
