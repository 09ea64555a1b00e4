/*
 * Holds the small rules behind the agent tools: clock and date texts, limits of typed amounts,
 * poll pacing, banner choice and file names. The functions share no changing state and take the
 * current time or date as an argument, so the same input gives the same result; newRequestToken()
 * is the exception, as it draws random bytes. Bad input does not raise an error here but yields a
 * fallback such as 0, an empty text or the text unchanged, which callers have to expect.
 */
#include "app/agent/agent_rules.h"

#include "app/base/json.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QString twoDigitsOf(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString unifyTargetTime(int hour12, const QString& minute, const QString& period)
{
    int hour = hour12;
    // Twelve is the special hour: 12 PM stays 12 and 12 AM becomes 00, while 1 PM becomes 13. The
    // minute is appended as it is, so it must already have two digits.
    if (period == u"PM" && hour < 12)
        hour += 12;
    else if (period == u"AM" && hour == 12)
        hour = 0;
    return twoDigitsOf(hour) + u':' + minute;
}

QString uploadRateToSend(const QString& typed)
{
    return typed.trimmed().toLower() == u"unlimited" ? u"0"_s : typed;
}

bool speedToolUnlockedAt(const QString& password, const std::optional<QDateTime>& until, const QDateTime& now)
{
    return !password.isEmpty() && until && now < *until;
}

QString formatHm(TimeOfDay time)
{
    return twoDigitsOf(time.hour) + u':' + twoDigitsOf(time.minute);
}

TimeOfDay parseHm(const QString& text)
{
    // The size test comes first because the indexing after it needs five characters. "23:30:00"
    // gives 23 and 30, while "7:05" is too short and gives 06:00.
    if (text.size() < 5 || !isAsciiDigit(text[0]) || !isAsciiDigit(text[1]) || text[2] != u':' || !isAsciiDigit(text[3])
        || !isAsciiDigit(text[4]))
        return {6, 0};
    return {text.mid(0, 2).toInt(), text.mid(3, 2).toInt()};
}

QString formatYmd(const QDate& date)
{
    return QString::number(date.year()).rightJustified(4, u'0') + u'-' + twoDigitsOf(date.month()) + u'-'
        + twoDigitsOf(date.day());
}

QString weekdayName(const QString& ymd, const QString& languageCode)
{
    const QStringList parts = ymd.split(u'-');
    if (parts.size() != 3)
        return {};
    bool okY = false;
    bool okM = false;
    bool okD = false;
    const int year = parts[0].toInt(&okY);
    const int month = parts[1].toInt(&okM);
    const int day = parts[2].toInt(&okD);
    if (!okY || !okM || !okD)
        return {};
    // Out-of-range months and days roll over as calendar arithmetic does.
    const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    // "2024-02-30" rolls over to 1 March and is named as a Friday, but year 0 does not exist for
    // QDate and ends here. The index below needs this check, since an invalid date has weekday 0
    // and would give -1.
    if (!date.isValid())
        return {};
    static const std::array<QString, 7> kArabic{
        u"الإثنين"_s, u"الثلاثاء"_s, u"الأربعاء"_s, u"الخميس"_s, u"الجمعة"_s, u"السبت"_s, u"الأحد"_s};
    static const std::array<QString, 7> kEnglish{u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s, u"Sun"_s};
    const int index = date.dayOfWeek() - 1;
    return languageCode.startsWith(u"ar") ? kArabic[size_t(index)] : kEnglish[size_t(index)];
}

OutageBanner outageBanner(qint64 pppoeTotal, qint64 pppoeDisabled, bool enabled)
{
    // Needs at least one account, or 0 disabled of 0 would count as all switched off. This case
    // outranks the enabled flag.
    if (pppoeTotal >= 1 && pppoeDisabled >= pppoeTotal)
        return OutageBanner::pppoeOff;
    return enabled ? OutageBanner::active : OutageBanner::inactive;
}

OutageDateTag outageDateTag(const QString& date, const QString& today)
{
    // Comparing as text matches calendar order only while both dates are zero-padded as
    // formatYmd() writes them.
    const int order = QString::compare(date, today);
    if (order == 0)
        return OutageDateTag::today;
    return order < 0 ? OutageDateTag::past : OutageDateTag::none;
}

QString outageDatesJson(const QStringList& dates)
{
    JsonArray array;
    for (const QString& date : dates)
        array.push_back(jsonString(date));
    return writeJsonText(JsonValue(std::move(array)));
}

int compensationMaxAmount(const QString& unit)
{
    // Every unit other than "days" gets the limit for hours.
    return unit == u"days" ? 7 : 168;
}

int compensationValidAmount(const QString& text, const QString& unit)
{
    static const QRegularExpression kDigits(u"^[0-9]+$"_s);
    const QString trimmed = text.trimmed();
    // Capping the length at six digits keeps toInt() from overflowing. Leading zeros count towards
    // it: "005" is 5, but "0000005" is refused.
    if (!kDigits.match(trimmed).hasMatch() || trimmed.size() > 6)
        return 0;
    const int n = trimmed.toInt();
    return n >= 1 && n <= compensationMaxAmount(unit) ? n : 0;
}

QString compensationClampedAmount(const QString& text, const QString& unit)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    const int max = compensationMaxAmount(unit);
    // With days, "12" becomes "7". Empty, non-numeric or negative text stays as typed, so that the
    // field can still be edited; compensationValidAmount() turns it down later.
    return ok && n > max ? QString::number(max) : text;
}

std::chrono::milliseconds compensationPollDelay(int missedPolls, bool jobless)
{
    using std::chrono::milliseconds;
    if (missedPolls <= 0)
        return milliseconds(1000);
    if (jobless)
        return milliseconds(2000);
    // One miss waits 2 s, two wait 3 s, and from four on the wait stays at 5 s.
    return milliseconds(std::min<qint64>(1000LL * (missedPolls + 1), 5000));
}

QString formatEndForMessage(const QString& text)
{
    static const QRegularExpression kStart(u"^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2})"_s);
    const QRegularExpressionMatch m = kStart.match(text);
    if (!m.hasMatch())
        return text;
    const int hour = m.captured(4).toInt();
    // Hours 0 and 12 both show as 12, and 13 shows as 1. Seconds after the minute are dropped.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    return m.captured(1) + u'/' + m.captured(2) + u'/' + m.captured(3) + u' ' + QString::number(hour12) + u':'
        + m.captured(5) + u' ' + (hour >= 12 ? u"م"_s : u"ص"_s);
}

QString shortEnd(const QString& text)
{
    // Sixteen characters are exactly "YYYY-MM-DD HH:MM".
    return text.left(16);
}

QString newRequestToken()
{
    std::array<quint32, 3> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), qsizetype(sizeof(words)));
    return QString::fromLatin1(bytes.toHex());
}

QString safeBackupFileName(const QString& name)
{
    QString out;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>'
            || c == u'|' || c.category() == QChar::Other_Control)
            continue;
        out.append(c);
    }
    // Leading dots would hide the file or name the folder above.
    out = out.trimmed();
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    // Trimmed again because removing dots can bare a blank: ". name" would otherwise start with
    // one.
    out = out.trimmed();
    return out.isEmpty() ? u"mikrotik_backup"_s : out;
}

} // namespace orvex
