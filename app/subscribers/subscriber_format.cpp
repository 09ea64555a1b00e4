/*
 * Turns raw expiry texts, durations, traffic figures, names and plan names into what the screens
 * show. Expiry texts take two separate routes: parsedExpiryOf reads the backend's formats through
 * parseExpirationDate, and formatExpiryLabel reads time stamps through parseExpiryForLabel. Each
 * route has its own process-wide cache without a lock, so both must stay on one thread. Countdowns
 * split the distance between two moments into days, hours and minutes and leave the wording to
 * formatDaysHoursMinutes. The remaining functions are plain conversions without shared state.
 */
#include "app/subscribers/subscriber_format.h"

#include "app/base/clock.h"
#include "app/base/texts.h"

#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

bool isNoneText(const QString& s)
{
    // Exact comparison: callers that may hold blanks around the text trim it first.
    return s.isEmpty() || s == u"-" || s == u"up-";
}

// A local moment from fields that may lie out of range; they carry over as in date arithmetic.
QDateTime carriedMoment(int year, int month, int day, int hour, int minute, int second)
{
    // Starting from 1 January, months are added before days, so no month step is ever clamped.
    // 2024-02-31 becomes 1 February plus 30 days, which is 2 March; month 13 becomes January of
    // the next year.
    const QDateTime start(QDate(year, 1, 1), QTime(0, 0));
    return start.addMonths(month - 1).addDays(day - 1).addSecs(qint64(hour) * 3600 + qint64(minute) * 60 + second);
}

int toInt(const QRegularExpressionMatch& m, int group)
{
    // A group that took no part in the match counts as 0, which is how a date without a time
    // becomes midnight.
    return m.captured(group).isEmpty() ? 0 : m.captured(group).toInt();
}

QString twoDigitText(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

} // namespace

std::optional<QDateTime> parseExpirationDate(const QString& text)
{
    if (isNoneText(text))
        return std::nullopt;
    // The separator decides the field order: dashes mean year, month, day; slashes mean month,
    // day, year. "1/5/2025 14:30:00" is therefore 5 January. Only the dashed form may omit the
    // time.
    static const QRegularExpression isoLike(uR"(^(\d{4,})-(\d{1,2})-(\d{1,2})(?: (\d{1,2}):(\d{1,2}):(\d{1,2}))?$)"_s);
    static const QRegularExpression usLike(uR"(^(\d{1,2})/(\d{1,2})/(\d{4,}) (\d{1,2}):(\d{1,2}):(\d{1,2})$)"_s);
    if (const auto m = isoLike.match(text); m.hasMatch())
        return carriedMoment(toInt(m, 1), toInt(m, 2), toInt(m, 3), toInt(m, 4), toInt(m, 5), toInt(m, 6));
    if (const auto m = usLike.match(text); m.hasMatch())
        return carriedMoment(toInt(m, 3), toInt(m, 1), toInt(m, 2), toInt(m, 4), toInt(m, 5), toInt(m, 6));
    return std::nullopt;
}

namespace {
QHash<QString, ParsedExpiry>& parsedCache()
{
    // Held in a function so that the lookup and the size count share one instance, created on
    // first use.
    static QHash<QString, ParsedExpiry> cache;
    return cache;
}
} // namespace

int parsedExpiryCacheSize()
{
    return int(parsedCache().size());
}

ParsedExpiry parsedExpiryOf(const QString& text)
{
    QHash<QString, ParsedExpiry>& cache = parsedCache();
    if (auto it = cache.constFind(text); it != cache.constEnd())
        return *it;
    // An unreadable text is stored too, with no date, so it is not run through the patterns again.
    ParsedExpiry parsed;
    if (const auto date = parseExpirationDate(text)) {
        parsed.date = date;
        parsed.dateText = date->toString(u"yyyy-MM-dd"_s);
        // The C locale fixes the markers as "AM" and "PM", which localizeAmPm relies on finding.
        parsed.timeText = QLocale::c().toString(date->time(), u"hh:mm AP"_s);
    }
    // Tested before the insert, so the cache peaks at 4001 entries and is then emptied as a whole.
    if (cache.size() > 4000)
        cache.clear();
    return *cache.insert(text, std::move(parsed));
}

bool isArabicCode(const QString& language)
{
    // A prefix test, so regional codes such as "ar-EG" count as well.
    return language.trimmed().toLower().startsWith(u"ar");
}

QString localizeAmPm(const QString& text, const QString& language)
{
    if (!isArabicCode(language))
        return text;
    QString out = text;
    out.replace(u"AM"_s, u"ص"_s).replace(u"PM"_s, u"م"_s);
    return out;
}

QString formatExpiryDateTime(const QDateTime& date, const QString& language)
{
    return localizeAmPm(
        date.toString(u"yyyy-MM-dd"_s) + u' ' + QLocale::c().toString(date.time(), u"hh:mm AP"_s), language);
}

namespace {
QHash<QString, QString>& labelCache()
{
    static QHash<QString, QString> cache;
    return cache;
}
} // namespace

std::optional<QDateTime> parseExpiryForLabel(const QString& text)
{
    QString iso = text;
    // Only the first blank is replaced, the one between date and time; text with a leading blank
    // would fail the ISO read, so formatExpiryLabel trims beforehand.
    if (const qsizetype blank = iso.indexOf(u' '); blank >= 0)
        iso[blank] = u'T';
    QDateTime read = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!read.isValid())
        read = QDateTime::fromString(iso, Qt::ISODate);
    if (read.isValid())
        return read;
    // Unlike the ISO reads, which reject a date such as 2024-02-31, this form goes through
    // carriedMoment and carries over.
    static const QRegularExpression named(uR"(^([a-zA-Z]{3})/(\d{1,2})/(\d{4})[ T](\d{1,2}):(\d{2})(?::(\d{2}))?$)"_s);
    static const QStringList months = {u"jan"_s, u"feb"_s, u"mar"_s, u"apr"_s, u"may"_s, u"jun"_s, u"jul"_s, u"aug"_s,
        u"sep"_s, u"oct"_s, u"nov"_s, u"dec"_s};
    const auto m = named.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // The position is zero-based, hence the + 1 below: "Jan/5/2025 13:07" finds 0 and becomes
    // month 1. Three letters that name no month give -1.
    const qsizetype month = months.indexOf(m.captured(1).toLower());
    if (month < 0)
        return std::nullopt;
    return carriedMoment(toInt(m, 3), int(month) + 1, toInt(m, 2), toInt(m, 4), toInt(m, 5), toInt(m, 6));
}

QString formatExpiryLabel(const QString& text, const QString& language)
{
    const QString s = text.trimmed();
    const QString lower = s.toLower();
    if (s.isEmpty() || s == u"-" || lower == u"up-" || lower == u"unlimited")
        return {};
    // The language is part of the key because the marker is part of the stored label.
    const QString key = language + u'|' + s;
    QHash<QString, QString>& cache = labelCache();
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    QString label = s;
    if (const auto m = parseExpiryForLabel(s)) {
        const int h = m->time().hour();
        const bool arabic = isArabicCode(language);
        const QString marker = h >= 12 ? (arabic ? u"م"_s : u"PM"_s) : (arabic ? u"ص"_s : u"AM"_s);
        // Hours 0 and 12 both show as 12, and 15 shows as 3; the marker above tells midnight from
        // noon.
        const int h12 = h % 12 == 0 ? 12 : h % 12;
        label = QString::number(m->date().year()).rightJustified(4, u'0') + u'-' + twoDigitText(m->date().month())
            + u'-' + twoDigitText(m->date().day()) + u' ' + twoDigitText(h12) + u':' + twoDigitText(m->time().minute())
            + u' ' + marker;
    }
    // As the test precedes the insert, 513 labels is the most it holds.
    if (cache.size() > 512)
        cache.clear();
    cache.insert(key, label);
    return label;
}

int expiryLabelCacheSize()
{
    return int(labelCache().size());
}

namespace {

// The order matters: the values index the word tables in unitWord.
enum class Unit { day, hour, minute };

QString unitWord(Unit unit, qint64 n, bool arabic)
{
    if (arabic) {
        // One row for each Unit, in enum order; the columns are the singular, the dual and the
        // plural for 3 to 10. Arabic returns to the singular from 11 up, so 11 days takes the
        // first column.
        static const QString words[3][3] = {
            {u"يوم"_s, u"يومان"_s, u"أيام"_s},
            {u"ساعة"_s, u"ساعتان"_s, u"ساعات"_s},
            {u"دقيقة"_s, u"دقيقتان"_s, u"دقائق"_s},
        };
        const auto& w = words[int(unit)];
        if (n == 2)
            return w[1];
        if (n >= 3 && n <= 10)
            return w[2];
        return w[0];
    }
    static const QString singular[3] = {u"day"_s, u"hour"_s, u"minute"_s};
    return n == 1 ? singular[int(unit)] : singular[int(unit)] + u's';
}

} // namespace

QString formatDaysHoursMinutes(qint64 days, qint64 hours, const QString& language, qint64 minutes)
{
    const bool arabic = isArabicCode(language);
    QStringList parts;
    // Zero parts are skipped and a third is dropped: 0 days, 3 hours and 5 minutes give "3 hours
    // and 5 minutes", while 1 day, 0 hours and 30 minutes give just "1 day".
    const auto add = [&](qint64 n, Unit unit) {
        if (n > 0 && parts.size() < 2)
            parts.append(QString::number(n) + u' ' + unitWord(unit, n, arabic));
    };
    add(days, Unit::day);
    add(hours, Unit::hour);
    if (days == 0)
        add(minutes, Unit::minute);
    if (parts.isEmpty())
        return appText(arabic ? u"ar" : u"en", "less_than_minute");
    return parts.join(arabic ? u" و "_s : u" and "_s);
}

ExpiryCountdown expiryCountdownFor(const QString& language, const QDateTime& expiry, const QDateTime& now)
{
    const qint64 diffMs = now.msecsTo(expiry);
    const bool past = diffMs < 0;
    // The split below works on the distance without its sign; `past` keeps the direction.
    // 90,000,000 ms is 1 day and 1 hour, and seconds are cut off, not rounded. An expiry equal to
    // `now` is not past.
    const qint64 a = past ? -diffMs : diffMs;
    const qint64 dayMs = 86'400'000;
    const qint64 hourMs = 3'600'000;
    const qint64 days = a / dayMs;
    const qint64 rest = a % dayMs;
    const qint64 hours = rest / hourMs;
    const qint64 minutes = (rest % hourMs) / 60'000;
    const bool arabic = isArabicCode(language);
    // Regional codes are reduced to "ar" or "en" so that the prefix is in the same language as the
    // unit words.
    const QString lang = arabic ? u"ar"_s : u"en"_s;
    ExpiryCountdown c;
    c.past = past;
    c.text = formatDaysHoursMinutes(days, hours, language, minutes);
    c.prefix = appText(lang, past ? "expired_before_prefix" : "remaining_prefix");
    // English states the past in a suffix; Arabic has only the prefix.
    if (past && !arabic)
        c.text += u" ago"_s;
    return c;
}

ExpiryCountdown expiryCountdownFor(const QString& language, const QDateTime& expiry)
{
    return expiryCountdownFor(language, expiry, appClock().now());
}

QString expiryCountdownText(const QString& language, const QDateTime& expiry)
{
    const ExpiryCountdown c = expiryCountdownFor(language, expiry);
    return c.prefix + u' ' + c.text;
}

QList<CountdownSpan> countdownSpans(const QString& text)
{
    // "1 day and 3 hours" becomes "1", " day and ", "3", " hours", with the digits emphasised.
    // Joined again, the spans give the text unchanged, and none is empty.
    static const QRegularExpression digits(u"[0-9]+"_s);
    QList<CountdownSpan> spans;
    qsizetype position = 0;
    for (auto it = digits.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedStart() > position)
            spans.append({text.mid(position, m.capturedStart() - position), false});
        spans.append({m.captured(), true});
        position = m.capturedEnd();
    }
    if (position < text.size())
        spans.append({text.mid(position), false});
    return spans;
}

QString formatTrafficBytes(double bytes)
{
    // Written as a negation so that NaN, which fails every comparison, ends up here as well as
    // zero and negatives.
    if (!(bytes > 0))
        return u"0 B"_s;
    static const char* units[] = {"B", "KB", "MB", "GB", "TB"};
    int unit = 0;
    // The limit of 4 keeps the index inside `units`; larger amounts simply grow in TB. 1536 gives
    // "1.50 KB" and 153600 gives "150 KB".
    while (bytes >= 1024 && unit < 4) {
        bytes /= 1024;
        ++unit;
    }
    const QString value = bytes >= 100 ? QString::number(bytes, 'f', 0) : QString::number(bytes, 'f', 2);
    return value + u' ' + QLatin1String(units[unit]);
}

QString formatBitRate(qint64 bitsPerSecond)
{
    if (bitsPerSecond < 1)
        return u"0 bps"_s;
    static const char* units[] = {"bps", "Kbps", "Mbps", "Gbps"};
    double value = double(bitsPerSecond);
    int unit = 0;
    // 2,500,000 is divided twice and gives "2.50 Mbps"; past the last unit the number just grows.
    while (value >= 1000 && unit < 3) {
        value /= 1000;
        ++unit;
    }
    const QString text = value >= 100 ? QString::number(value, 'f', 0) : QString::number(value, 'f', 2);
    return text + u' ' + QLatin1String(units[unit]);
}

QString subscriberInitials(const QString& name)
{
    static const QRegularExpression blanks(u"\\s+"_s);
    // Trimming first prevents an empty first word from a leading blank; a name of blanks only ends
    // up as "?".
    const QStringList words = name.trimmed().split(blanks);
    if (words.isEmpty() || words.first().isEmpty())
        return u"?"_s;
    if (words.size() == 1)
        return words.first().left(2).toUpper();
    // Words after the second are ignored: "Omar Said Ali" gives "OS".
    return (words.at(0).left(1) + words.at(1).left(1)).toUpper();
}

ProfileTier profileTier(const QString& profile)
{
    const QString key = profile.trimmed().toLower();
    static const QHash<QString, ProfileTier> named = {
        {u"basic"_s, ProfileTier::accent},
        {u"plus"_s, ProfileTier::accent},
        {u"light"_s, ProfileTier::sky},
        {u"economy"_s, ProfileTier::amber},
        {u"standard"_s, ProfileTier::teal},
        {u"turbo"_s, ProfileTier::rose},
        {u"more"_s, ProfileTier::cyan},
        {u"business"_s, ProfileTier::green},
        {u"expired"_s, ProfileTier::red},
        {QString(), ProfileTier::grey},
    };
    if (auto it = named.constFind(key); it != named.constEnd())
        return *it;
    // One plan name always gets the same colour.
    static const ProfileTier palette[6] = {ProfileTier::accent, ProfileTier::green, ProfileTier::amber,
        ProfileTier::accent, ProfileTier::cyan, ProfileTier::rose};
    // A plain sum of the characters gives the same colour in every run, which a seeded hash would
    // not. "gold" sums to 422, and 422 % 6 is 2, amber. Reordering the palette or changing its
    // size recolours existing plans.
    quint64 sum = 0;
    for (const QChar c : key)
        sum += c.unicode();
    return palette[sum % 6];
}

bool isExpiryPast(const QString& text, const QDateTime& now)
{
    // Trimmed here because parseExpirationDate matches the whole text and does not accept blanks
    // around it.
    const auto date = parseExpirationDate(text.trimmed());
    return date && *date < now;
}

bool isInExpiryWindow(const QDateTime& moment, const QDateTime& now)
{
    // Counting months from year 0 makes December and January neighbours: 12/2024 is 24300 and
    // 1/2025 is 24301. Days are ignored, so days of this month already gone are inside the window.
    const int k = moment.date().year() * 12 + moment.date().month();
    const int current = now.date().year() * 12 + now.date().month();
    return k == current || k == current + 1;
}

} // namespace orvex
