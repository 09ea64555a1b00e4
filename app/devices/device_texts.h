#pragma once

#include <QString>

namespace orvex {

struct DeviceStatus;

// The small texts of the device monitor and the sector tools: counts, ages, durations, rates and
// clock times in Arabic or English inside mixed right-to-left text. Pure; "now" is passed in.

enum class DurationUnit { minute, hour, day, week };

// Arabic count phrase: the forms one and two alone, else the digits and the plural (n mod 100 in
// 3..10) or the accusative singular.
QString arabicCount(qint64 n, const QString& one, const QString& two, const QString& plural, const QString& accusative);
// The age of `t` in words ("just now", "5 min ago", "منذ ساعتين"); empty for t < 1.
QString formatTimeAgo(qint64 t, qint64 nowSecs, const QString& language);
// A duration in words: "under a minute", "1 hour 1 minute", "2 weeks 3 days"; Arabic joined by " و ".
QString formatMinutesAsWords(qint64 minutes, bool arabic);
QString formatUnitCount(qint64 n, DurationUnit unit, bool arabic);
// "130 / 65.5 Mbps" from two rate texts, the unit once; "—" when both are empty.
QString formatRatePair(const QString& tx, const QString& rx);
// Local "HH:mm:ss"; empty for t < 1.
QString formatClockTime(qint64 t);
// Local "yyyy-MM-dd HH:mm"; empty for t < 1.
QString formatDateMinute(qint64 t);
// The text as one left-to-right run that stays on one line inside Arabic text.
QString isolateLtr(const QString& text);

// A speed text tidied: "100Mb/s" gives "100 Mbps"; "-" gives nothing; other texts stay.
QString normalizeRateText(const QString& text);
// An uptime as the device reports it ("3w 2d 4h", "1d 02:30:00") in words; "" for "" and "-".
// Counts too large to add up saturate instead of wrapping.
QString parseUptimeMinutes(const QString& uptime, bool arabic);
// The uptime words of an online status, memoised per language and raw text; empty otherwise.
QString uptimeText(const DeviceStatus& status, const QString& language);
// What an online device read only by ping lacks (SNMP or API refused); empty otherwise.
QString deviceProblemText(const DeviceStatus& status, const QString& language);

} // namespace orvex
