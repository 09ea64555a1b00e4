/*
 * Builds the monitor's short texts in Arabic or English from raw numbers and device strings. The
 * longest path is the uptime: uptimeText looks in its memo, parseUptimeMinutes adds the text up to
 * minutes, formatMinutesAsWords picks at most two units and formatUnitCount words each. Ages take
 * a separate path through arabicCount, which has its own forms for one and two. The only changing
 * state is the memo in uptimeText; it has no lock, so calls to that function must stay on one
 * thread.
 */
#include "app/devices/device_texts.h"

#include "app/devices/device_records.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <limits>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr qint64 kMaxMinutes = std::numeric_limits<qint64>::max();

// Signed overflow is undefined in C++, so the builtin does the sum and reports it instead. The
// callers pass only counts from zero up, so an overflow can only be upward and the maximum is the
// right end to stop at.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 out = 0;
    return __builtin_add_overflow(a, b, &out) ? kMaxMinutes : out;
}

qint64 saturatingMul(qint64 a, qint64 b)
{
    qint64 out = 0;
    return __builtin_mul_overflow(a, b, &out) ? kMaxMinutes : out;
}

// A run of digits as a count; one too long for 64 bits stands at the largest count.
qint64 digitsValue(const QString& digits)
{
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    // The callers pass only digits captured by a pattern, so a failed conversion means the number
    // was too long.
    return ok ? n : kMaxMinutes;
}

struct UnitWords
{
    const char16_t* englishWord;
    const char16_t* arabicSingular;
    const char16_t* arabicPlural;
};

UnitWords wordsOf(DurationUnit unit)
{
    switch (unit) {
    case DurationUnit::minute:
        return {u"minute", u"دقيقة", u"دقائق"};
    case DurationUnit::hour:
        return {u"hour", u"ساعة", u"ساعات"};
    case DurationUnit::day:
        return {u"day", u"يوم", u"أيام"};
    case DurationUnit::week:
        return {u"week", u"أسبوع", u"أسابيع"};
    }
    // Reached only by a value outside the enum. With no default case, the compiler can warn when a
    // new unit has no words.
    return {u"minute", u"دقيقة", u"دقائق"};
}

QString underAMinute(bool arabic)
{
    return arabic ? u"أقل من دقيقة"_s : u"under a minute"_s;
}

} // namespace

QString arabicCount(qint64 n, const QString& one, const QString& two, const QString& plural, const QString& accusative)
{
    if (n == 1)
        return one;
    if (n == 2)
        return two;
    // The second modulo brings a negative remainder into 0..99. So 103 leaves 3 and takes the
    // plural, while 111 leaves 11 and 100 leaves 0, and both take the accusative.
    const qint64 rest = ((n % 100) + 100) % 100;
    return QString::number(n) + u' ' + (rest >= 3 && rest <= 10 ? plural : accusative);
}

QString formatTimeAgo(qint64 t, qint64 nowSecs, const QString& language)
{
    if (t < 1)
        return {};
    const bool arabic = language == u"ar";
    // A time ahead of `nowSecs` gives a negative age and reads as "just now". Past the first test
    // no division below can give 0: 3599 s is 59 minutes, 3600 s is 1 hour.
    const qint64 age = nowSecs - t;
    if (age < 60)
        return arabic ? u"الآن"_s : u"just now"_s;
    if (age < 3600)
        return arabic ? u"منذ "_s + arabicCount(age / 60, u"دقيقة"_s, u"دقيقتين"_s, u"دقائق"_s, u"دقيقة"_s)
                      : QString::number(age / 60) + u" min ago"_s;
    if (age < 86400)
        return arabic ? u"منذ "_s + arabicCount(age / 3600, u"ساعة"_s, u"ساعتين"_s, u"ساعات"_s, u"ساعة"_s)
                      : QString::number(age / 3600) + u" h ago"_s;
    return arabic ? u"منذ "_s + arabicCount(age / 86400, u"يوم"_s, u"يومين"_s, u"أيام"_s, u"يوماً"_s)
                  : QString::number(age / 86400) + u" d ago"_s;
}

QString formatUnitCount(qint64 n, DurationUnit unit, bool arabic)
{
    const UnitWords words = wordsOf(unit);
    if (arabic) {
        // The digits are written even for 1 and 2, and the test looks at n itself, not at n mod
        // 100 as arabicCount does.
        const bool plural = n >= 3 && n <= 10;
        return QString::number(n) + u' ' + QString::fromUtf16(plural ? words.arabicPlural : words.arabicSingular);
    }
    return QString::number(n) + u' ' + QString::fromUtf16(words.englishWord) + (n == 1 ? u""_s : u"s"_s);
}

QString formatMinutesAsWords(qint64 minutes, bool arabic)
{
    if (minutes < 1)
        return underAMinute(arabic);
    std::pair<qint64, DurationUnit> first{minutes, DurationUnit::minute};
    std::pair<qint64, DurationUnit> second{0, DurationUnit::minute};
    if (minutes >= 60 && minutes < 1440) {
        first = {minutes / 60, DurationUnit::hour};
        second = {minutes % 60, DurationUnit::minute};
    } else if (minutes >= 1440) {
        const qint64 days = minutes / 1440;
        // From 7 to 29 days the text counts weeks and days and drops the hours: 24480 minutes are
        // 17 days, so 2 weeks and 17 - 14 = 3 days. From 30 days on it returns to days and hours,
        // so 43500 minutes give "30 days 5 hours".
        if (days >= 7 && days <= 29) {
            const qint64 weeks = minutes / 10080;
            first = {weeks, DurationUnit::week};
            second = {days - 7 * weeks, DurationUnit::day};
        } else {
            first = {days, DurationUnit::day};
            second = {(minutes % 1440) / 60, DurationUnit::hour};
        }
    }
    QString text = formatUnitCount(first.first, first.second, arabic);
    // A zero second part is left out, so 120 minutes read "2 hours".
    if (second.first != 0)
        text += (arabic ? u" و "_s : u" "_s) + formatUnitCount(second.first, second.second, arabic);
    return text;
}

QString formatRatePair(const QString& tx, const QString& rx)
{
    if (tx.isEmpty() && rx.isEmpty())
        return u"—"_s;
    static const QRegularExpression mbps(u"^(\\d+(?:\\.\\d+)?)\\s*Mbps"_s);
    bool anyUnit = false;
    const auto side = [&](const QString& text) {
        const QRegularExpressionMatch m = mbps.match(text);
        if (m.hasMatch()) {
            anyUnit = true;
            return m.captured(1);
        }
        return text.isEmpty() ? u"—"_s : text;
    };
    // Both sides must be worked out before `anyUnit` is read, since the lambda sets it. Inside one
    // expression the order of these calls would not be guaranteed. "130 Mbps" with an empty second
    // rate gives "130 / — Mbps".
    const QString left = side(tx);
    const QString right = side(rx);
    return left + u" / "_s + right + (anyUnit ? u" Mbps"_s : u""_s);
}

QString formatClockTime(qint64 t)
{
    if (t < 1)
        return {};
    return QDateTime::fromSecsSinceEpoch(t).toLocalTime().toString(u"HH:mm:ss"_s);
}

QString formatDateMinute(qint64 t)
{
    if (t < 1)
        return {};
    return QDateTime::fromSecsSinceEpoch(t).toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s);
}

QString isolateLtr(const QString& text)
{
    QString inner = text;
    // No-break spaces prevent a wrap, and the isolate marks U+2066 and U+2069 stop the surrounding
    // Arabic from reordering the run. The result no longer equals the input, so use it for display
    // and not as a key.
    inner.replace(u' ', QChar(0x00A0));
    return QChar(0x2066) + inner + QChar(0x2069);
}

QString normalizeRateText(const QString& text)
{
    const QString s = text.trimmed();
    static const QRegularExpression rate(u"^(\\d+(?:\\.\\d+)?)\\s*([A-Za-z].*)$"_s);
    static const QRegularExpression plainUnit(u"^([kKmMgG])b/s$"_s);
    const QRegularExpressionMatch m = rate.match(s);
    if (!m.hasMatch())
        return s == u"-" ? QString() : s;
    QString unit = m.captured(2);
    // Only a bare k, M or G before "b/s" is rewritten, in either case. Another unit keeps its
    // spelling and merely gains the space: "54Mbps-2x2" becomes "54 Mbps-2x2".
    if (const QRegularExpressionMatch u = plainUnit.match(unit); u.hasMatch())
        unit = u.captured(1).toUpper() + u"bps"_s;
    return m.captured(1) + u' ' + unit;
}

QString parseUptimeMinutes(const QString& uptime, bool arabic)
{
    if (uptime.isEmpty() || uptime == u"-")
        return {};
    static const QRegularExpression units(u"(\\d+)\\s*([wdhms])"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression clock(u"(\\d+):(\\d{2})(?::(\\d{2}))?"_s);
    qint64 total = 0;
    bool found = false;
    for (QRegularExpressionMatchIterator it = units.globalMatch(uptime); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QChar unit = m.captured(2).at(0).toLower();
        // Seconds weigh nothing but still count as found, so "45s" totals 0 and reads "under a
        // minute" instead of giving an empty text.
        const qint64 factor = unit == u'w' ? 10080 : unit == u'd' ? 1440 : unit == u'h' ? 60 : unit == u'm' ? 1 : 0;
        total = saturatingAdd(total, saturatingMul(digitsValue(m.captured(1)), factor));
        found = true;
    }
    // A clock part adds to the units already summed: "1d 02:30:00" is 1440 + 2 * 60 + 30 = 1590
    // minutes, worded "1 day 2 hours". The clock's seconds are ignored.
    if (const QRegularExpressionMatch m = clock.match(uptime); m.hasMatch()) {
        total = saturatingAdd(
            total, saturatingAdd(saturatingMul(digitsValue(m.captured(1)), 60), digitsValue(m.captured(2))));
        found = true;
    }
    if (found)
        return formatMinutesAsWords(total, arabic);
    return uptime.toLower().contains(u"just now") ? underAMinute(arabic) : QString();
}

QString uptimeText(const DeviceStatus& status, const QString& language)
{
    if (status.status != u"online")
        return {};
    static QHash<QString, QString> memo;
    const QString key = language + u'|' + status.uptime;
    if (const auto it = memo.constFind(key); it != memo.constEnd())
        return *it;
    // Uptimes keep changing, so old keys would pile up. Clearing past 512 holds the memo to 513
    // entries at most.
    if (memo.size() > 512)
        memo.clear();
    const QString text = parseUptimeMinutes(status.uptime.trimmed(), language == u"ar");
    memo.insert(key, text);
    return text;
}

QString deviceProblemText(const DeviceStatus& status, const QString& language)
{
    if (status.status != u"online" || status.via != u"ping")
        return {};
    const bool arabic = language == u"ar";
    const auto pick = [arabic](const char16_t* ar, const char16_t* en) { return QString::fromUtf16(arabic ? ar : en); };
    // A non-empty SNMP state decides alone: an unlisted one gives no text and the API state is not
    // consulted.
    if (!status.snmpState.isEmpty()) {
        if (status.snmpState == u"timeout")
            return pick(u"SNMP لا يجيب — تأكد من الـ community وقائمة الوصول في السويتش",
                u"SNMP silent — check the community and the switch ACL");
        if (status.snmpState == u"auth")
            return pick(
                u"دخول SNMP v3 مرفوض — راجع المستخدم وكلمتي المرور", u"SNMP v3 refused — check the user and passwords");
        if (status.snmpState == u"config")
            return pick(u"إعدادات SNMP ناقصة — افتح تعديل السويتش", u"SNMP settings incomplete — edit the switch");
        return {};
    }
    if (status.apiState == u"closed")
        return pick(u"الـAPI مغلق — فعّله لعرض الموديل والعملاء", u"API off — enable it for model & clients");
    if (status.apiState == u"auth")
        return pick(u"دخول الـAPI مرفوض — راجع بيانات الجهاز", u"API login refused — check the device login");
    return {};
}

} // namespace orvex
