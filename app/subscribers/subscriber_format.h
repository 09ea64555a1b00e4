#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orvex {

// Expiry texts ---------------------------------------------------------------------------------

// An expiration text of the backend as a local moment: "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd",
// "M/d/yyyy HH:mm:ss" or "MM/dd/yyyy HH:mm:ss", read whole; out-of-range fields carry over.
// "", "-" and "up-" mean none.
std::optional<QDateTime> parseExpirationDate(const QString& text);

// One parsed expiration text with its "yyyy-MM-dd" and "hh:mm a" texts (empty without a date).
struct ParsedExpiry
{
    std::optional<QDateTime> date;
    QString dateText;
    QString timeText;
};

// The parse of a text, remembered for the process (emptied past 4000 entries); UI thread only.
// A copy, so that a later emptying leaves what the caller holds alone.
ParsedExpiry parsedExpiryOf(const QString& text);
// How many texts the memory holds now.
int parsedExpiryCacheSize();

// Arabic for every code that, trimmed and lower-cased, starts with "ar".
bool isArabicCode(const QString& language);

// "AM"/"PM" as "ص"/"م" in Arabic; unchanged otherwise.
QString localizeAmPm(const QString& text, const QString& language);

// "yyyy-MM-dd hh:mm a" with the markers of the language.
QString formatExpiryDateTime(const QDateTime& date, const QString& language);

// A time stamp as "yyyy-MM-dd hh:mm" and the language's marker; unreadable texts come back
// trimmed, none-texts ("", "-", "up-", "unlimited") as "". Remembered per language (at most 513).
QString formatExpiryLabel(const QString& text, const QString& language);
// ISO date or date-time (a blank for the "T" too), else "mon/d/yyyy HH:mm[:ss]".
std::optional<QDateTime> parseExpiryForLabel(const QString& text);
int expiryLabelCacheSize();

// Durations -----------------------------------------------------------------------------------

// Up to two parts of days, hours and minutes (minutes only without days), with the Arabic dual
// and plural forms; "less than a minute" when nothing is left.
QString formatDaysHoursMinutes(qint64 days, qint64 hours, const QString& language, qint64 minutes);

struct ExpiryCountdown
{
    QString prefix; // "Remaining" or "Expired"
    QString text; // the duration, "... ago" in English when past
    bool past = false;
    bool operator==(const ExpiryCountdown&) const = default;
};

ExpiryCountdown expiryCountdownFor(const QString& language, const QDateTime& expiry, const QDateTime& now);
// The same against the application's clock.
ExpiryCountdown expiryCountdownFor(const QString& language, const QDateTime& expiry);
QString expiryCountdownText(const QString& language, const QDateTime& expiry);

// A countdown's time text cut into runs of digits (emphasised) and the words between them.
struct CountdownSpan
{
    QString text;
    bool emphasised = false;
    bool operator==(const CountdownSpan&) const = default;
};
QList<CountdownSpan> countdownSpans(const QString& text);

// Traffic and names ---------------------------------------------------------------------------

// Bytes in steps of 1024 up to "TB": no decimals from 100 up, else two.
QString formatTrafficBytes(double bytes);
// Bits per second in steps of 1000 up to "Gbps".
QString formatBitRate(qint64 bitsPerSecond);
// Two letters of a name: the first two of one word, the first of the first two words; "?" blank.
QString subscriberInitials(const QString& name);

// The colour family of a plan's name; the screens turn it into a colour of the theme.
enum class ProfileTier { accent, sky, amber, teal, rose, cyan, green, red, grey };
ProfileTier profileTier(const QString& profile);

// Edit rules ----------------------------------------------------------------------------------

// The expiry has passed; none-texts and unreadable ones are not past.
bool isExpiryPast(const QString& text, const QDateTime& now);
// In the current or the next calendar month of `now`.
bool isInExpiryWindow(const QDateTime& moment, const QDateTime& now);

} // namespace orvex
