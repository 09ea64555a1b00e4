/*
 * Decides which subscribers get an expiry reminder and for what moment. Expiry texts are read with
 * a cursor: small helpers each take one piece at `at` and move it on, and the first mismatch
 * rejects the whole text. mergeHeldSubscribers reduces several rows of a user name to one.
 * expiryRemindersWithin does not merge by itself, so it needs rows that are already unique, or a
 * name would get two reminders.
 */
#include "app/data/expiry_reminder_plan.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr qint64 kReminderWindowSeconds = 14 * 24 * 3600;

// Reads exactly `width` digits (or 1 to 2 when `width` is 0) at `at`; -1 when they are not there.
int readDigits(QStringView text, qsizetype& at, int width)
{
    const qsizetype start = at;
    const qsizetype most = width > 0 ? width : 2;
    int value = 0;
    // Only ASCII digits count. With a `width` of 0, "123/" yields 12 and stops at the 3, where the
    // caller's check for '/' then fails.
    while (at < text.size() && at - start < most && text[at] >= u'0' && text[at] <= u'9') {
        value = value * 10 + (text[at].unicode() - u'0');
        ++at;
    }
    const qsizetype read = at - start;
    if (read == 0 || (width > 0 && read != width))
        return -1;
    return value;
}

// The cursor moves only on a match.
bool expect(QStringView text, qsizetype& at, QChar c)
{
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

// Exactly one space must stand before the time, and QTime::isValid turns away values such as
// 24:00:00 or a second of 60.
std::optional<QTime> readClock(QStringView text, qsizetype& at)
{
    if (!expect(text, at, u' '))
        return std::nullopt;
    const int h = readDigits(text, at, 2);
    if (h < 0 || !expect(text, at, u':'))
        return std::nullopt;
    const int m = readDigits(text, at, 2);
    if (m < 0 || !expect(text, at, u':'))
        return std::nullopt;
    const int s = readDigits(text, at, 2);
    if (s < 0 || !QTime::isValid(h, m, s))
        return std::nullopt;
    return QTime(h, m, s);
}

std::optional<QDateTime> readIsoForm(QStringView text)
{
    qsizetype at = 0;
    const int y = readDigits(text, at, 4);
    if (y < 0 || !expect(text, at, u'-'))
        return std::nullopt;
    const int mo = readDigits(text, at, 2);
    if (mo < 0 || !expect(text, at, u'-'))
        return std::nullopt;
    const int d = readDigits(text, at, 2);
    if (d < 0 || !QDate::isValid(y, mo, d))
        return std::nullopt;
    QTime time(0, 0);
    // A date alone stands for midnight at the start of that day; whatever follows it must be a
    // complete clock time that reaches the end of the text.
    if (at < text.size()) {
        const std::optional<QTime> clock = readClock(text, at);
        if (!clock || at != text.size())
            return std::nullopt;
        time = *clock;
    }
    return QDateTime(QDate(y, mo, d), time);
}

// "M/d/yyyy HH:mm:ss" takes one or two digits for the month and day, so it reads the two-digit
// form too.
std::optional<QDateTime> readUsForm(QStringView text)
{
    qsizetype at = 0;
    // The month comes first: "3/4/2025 10:00:00" is 4 March. Unlike in the ISO form, the time is
    // required.
    const int mo = readDigits(text, at, 0);
    if (mo < 0 || !expect(text, at, u'/'))
        return std::nullopt;
    const int d = readDigits(text, at, 0);
    if (d < 0 || !expect(text, at, u'/'))
        return std::nullopt;
    const int y = readDigits(text, at, 4);
    if (y < 0 || !QDate::isValid(y, mo, d))
        return std::nullopt;
    const std::optional<QTime> clock = readClock(text, at);
    if (!clock || at != text.size())
        return std::nullopt;
    return QDateTime(QDate(y, mo, d), *clock);
}

} // namespace

std::optional<QDateTime> parseReminderExpiry(const QString& text)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty() || t == u"-" || t == u"up-")
        return std::nullopt;
    std::optional<QDateTime> parsed = t.contains(u'/') ? readUsForm(t) : readIsoForm(t);
    // A local time that the clock skips (a change to summer time) is no moment.
    if (parsed && !parsed->isValid())
        return std::nullopt;
    return parsed;
}

QList<Subscriber> mergeHeldSubscribers(const QList<Subscriber>& subscribers)
{
    QList<Subscriber> merged;
    // Runs parallel to `merged`: one index holds a row and its parsed expiry, so both have to
    // change together.
    QList<std::optional<QDateTime>> expiries;
    QHash<QString, qsizetype> placeOf;
    for (const Subscriber& s : subscribers) {
        if (s.username.isEmpty())
            continue;
        const auto found = placeOf.constFind(s.username);
        if (found == placeOf.cend()) {
            placeOf.insert(s.username, merged.size());
            merged.append(s);
            expiries.append(parseReminderExpiry(s.expirationDate));
            continue;
        }
        const Subscriber& taken = merged[*found];
        bool replace = false;
        std::optional<QDateTime> later;
        // A row disabled by hand takes the place whatever its expiry, even an unreadable one; a
        // row that is not disabled cannot displace it afterwards.
        if (s.isManuallyDisabled && !taken.isManuallyDisabled) {
            replace = true;
            later = parseReminderExpiry(s.expirationDate);
        } else if (s.isManuallyDisabled == taken.isManuallyDisabled) {
            later = parseReminderExpiry(s.expirationDate);
            const std::optional<QDateTime>& takenExpiry = expiries[*found];
            // On equal expiries the earlier row stays. 1 June replaces 1 May but not the other way
            // round, and a readable expiry beats an unreadable one.
            replace = later && (!takenExpiry || *later > *takenExpiry);
        }
        if (replace) {
            merged[*found] = s;
            expiries[*found] = later;
        }
    }
    return merged;
}

QList<ExpiryReminder> expiryRemindersWithin(const QList<Subscriber>& merged, const QDateTime& now)
{
    const QDateTime end = now.addSecs(kReminderWindowSeconds);
    QList<ExpiryReminder> out;
    for (const Subscriber& s : merged) {
        if (s.isManuallyDisabled)
            continue;
        const std::optional<QDateTime> expiry = parseReminderExpiry(s.expirationDate);
        // The window leaves out `now` itself and includes its far end: at 1 May 12:00 UTC, an
        // expiry on 15 May 12:00 UTC counts and one a second later does not.
        if (!expiry || *expiry <= now || *expiry > end)
            continue;
        out.append({s.username, s.subscriberName.isEmpty() ? s.username : s.subscriberName, *expiry});
    }
    return out;
}

} // namespace orvex
