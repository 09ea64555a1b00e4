/*
 * Makes the title of a debt item and works out the date a monthly title shows. debtItemTitle first
 * looks in a cache shared by the whole process; on a miss it asks activationDateOf for the date,
 * falls back to the month key when there is none, and puts the plan in front. The cache is a
 * static hash without a lock, so the titles have to be asked for on one thread.
 */
#include "app/debts/debt_item_title.h"

#include "app/base/texts.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
constexpr qsizetype kTitleCacheLimit = 512;

QHash<QString, QString>& titleCache()
{
    static QHash<QString, QString> cache;
    return cache;
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

QString formatActivationLabel(const QDateTime& at, const QString& language)
{
    const QDate d = at.date();
    const QTime t = at.time();
    // Hours 0 and 12 both read 12, and only the marker tells them apart: 00:05 is 12:05 AM, 12:05
    // is 12:05 PM.
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    const bool arabic = language.trimmed().toLower().startsWith(u"ar");
    const QString marker = t.hour() < 12 ? (arabic ? u"ص"_s : u"AM"_s) : (arabic ? u"م"_s : u"PM"_s);
    return QString::number(d.year()).rightJustified(4, u'0') + u'-' + twoDigits(d.month()) + u'-' + twoDigits(d.day())
        + u' ' + QString::number(hour12) + u':' + twoDigits(t.minute()) + u' ' + marker;
}
} // namespace

std::optional<QDateTime> activationDateOf(const QString& value, bool panelDebts)
{
    if (value.isEmpty() || value.startsWith(u"up-", Qt::CaseInsensitive))
        return std::nullopt;
    QString iso = value;
    // The ISO formats below are tried with a "T" between date and time, so the first blank is
    // replaced.
    if (const qsizetype blank = iso.indexOf(u' '); blank >= 0)
        iso[blank] = u'T';
    QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(iso, Qt::ISODate);
    if (!parsed.isValid()) {
        const QDate day = QDate::fromString(iso, Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        // A value with a date alone counts from midnight.
        parsed = QDateTime(day, QTime(0, 0));
    }
    if (panelDebts)
        return parsed;
    // One month earlier on the wall clock; a day past the month's end rolls over as the calendar does.
    const QDate d = parsed.date();
    int year = d.year();
    int month = d.month() - 1;
    if (month == 0) {
        month = 12;
        --year;
    }
    // Counts on from the first of the month, since a date like 31 February would be invalid:
    // 2024-03-31 becomes 2024-02-01 plus 30 days, which is 2024-03-02.
    const QDate first(year, month, 1);
    const QDate day = first.addDays(d.day() - 1);
    const QTime time(parsed.time().hour(), parsed.time().minute());
    // Seconds are dropped. UTC stays UTC; a value in another zone keeps its wall clock and is
    // taken as local time.
    return QDateTime(day, time, parsed.timeSpec() == Qt::UTC ? Qt::UTC : Qt::LocalTime);
}

QString debtItemTitle(const QString& language, const DebtItem& item, bool panelDebts)
{
    if (item.type != u"monthly") {
        const QString note = item.note.value_or(QString()).trimmed();
        return note.isEmpty() ? appText(language, "default_special_debt_note") : note;
    }
    // A new value that shapes the title must join this key as well, or one item would show the
    // title cached for another.
    const QString key = language + u'|' + item.activationDate.value_or(QString()) + u'|'
        + item.monthKey.value_or(QString()) + u'|' + item.plan.value_or(QString()) + (panelDebts ? u"|p"_s : u"|o"_s);
    QHash<QString, QString>& cache = titleCache();
    if (const auto hit = cache.constFind(key); hit != cache.cend())
        return *hit;

    QString title;
    if (const auto at = activationDateOf(item.activationDate.value_or(QString()), panelDebts))
        title = formatActivationLabel(*at, language);
    else
        title = QString(appText(language, "month_label") + u' ' + item.monthKey.value_or(QString())).trimmed();
    if (item.plan) {
        if (language == u"ar")
            title = u"\u2068"_s + *item.plan + u"\u2069 · \u2068"_s + title + u"\u2069"_s;
        else
            title = u"\u2066"_s + *item.plan + u" · "_s + title + u"\u2069"_s;
    }
    // Emptying the whole cache costs little, as a lost title is built again when next asked for.
    if (cache.size() > kTitleCacheLimit)
        cache.clear();
    cache.insert(key, title);
    return title;
}

} // namespace orvex
