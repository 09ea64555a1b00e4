/*
 * Turns the backend's inventory replies into plain values and works out from them what the
 * inventory screen lists. The fromJson functions build an index or a month, and month keys pass
 * through isMonthKey on the way in, so the rest can treat an empty key as "none". Months are
 * changed by copying: withUserPaid and withUserFrom return a new month whose totals are recounted,
 * and leave the old one as it was. For display, visibleArchiveUsers filters a month's users and
 * inventoryListRows turns that result into headers and rows, while the price groups and activation
 * days offer values that fit its filters.
 */
#include "app/debts/inventory.h"

#include "app/base/clock.h"
#include "app/base/json_read.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// QChar::isDigit would also accept digits of other scripts, such as Arabic-Indic ones, so the
// range is spelled out.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString monthKeyOrEmpty(const JsonValue* v)
{
    // Text of the wrong shape becomes an empty key here, and callers test for empty instead of
    // checking the format again.
    const QString key = textOf(v);
    return isMonthKey(key) ? key : QString();
}

// "is_historical" when the reply has it, else the rule on the key.
bool historicalOf(const JsonObject& json, const QString& monthKey)
{
    // A field that is present wins even when it is false: an old month sent with false stays
    // non-historical. An empty key falls through to the rule and gives false.
    const JsonValue* v = member(json, "is_historical");
    return v ? isJsonTrue(v) : isHistoricalMonthKey(monthKey);
}

// Recounts the five totals from the users.
void recount(ArchiveMonth& month)
{
    // The month is a copy that still holds earlier totals, so they must be zeroed before adding.
    // Users at 25 (paid) and 30 (unpaid) give paid 1, unpaid 1, and amounts 25, 30 and 55. The
    // profile counts are not touched.
    month.paid = month.unpaid = 0;
    month.paidAmountK = month.unpaidAmountK = month.totalAmountK = 0.0;
    for (const ArchiveUser& u : std::as_const(month.users)) {
        if (u.isPaid) {
            ++month.paid;
            month.paidAmountK += u.amountK;
        } else {
            ++month.unpaid;
            month.unpaidAmountK += u.amountK;
        }
        month.totalAmountK += u.amountK;
    }
}

} // namespace

bool isMonthKey(const QString& text)
{
    // The length test comes first because the at() calls here and in the loop need all seven
    // positions to exist.
    if (text.size() != 7 || text.at(4) != u'-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6})
        if (!isAsciiDigit(text.at(i)))
            return false;
    // The shape alone would let "2024-00" and "2024-13" through; the range check refuses both.
    const int month = text.mid(5, 2).toInt();
    return month >= 1 && month <= 12;
}

QString monthKeyOf(const QDate& date)
{
    // Zero padding gives the fixed width isMonthKey demands: 5 March 2024 becomes "2024-03". An
    // invalid date has year and month 0 and gives "0000-00", which isMonthKey refuses.
    return u"%1-%2"_s.arg(date.year(), 4, 10, QChar(u'0')).arg(date.month(), 2, 10, QChar(u'0'));
}

bool isHistoricalMonthKey(const QString& monthKey, const QDate& today)
{
    if (!isMonthKey(monthKey))
        return false;
    const int year = monthKey.left(4).toInt();
    const int month = monthKey.mid(5, 2).toInt();
    // The month counts only within the same year. With today in March 2024, "2023-12" and
    // "2024-02" are historical, while "2024-03" and later keys are not.
    return year < today.year() || (year == today.year() && month < today.month());
}

bool isHistoricalMonthKey(const QString& monthKey)
{
    return isHistoricalMonthKey(monthKey, appClock().now().date());
}

ArchiveMonthEntry ArchiveMonthEntry::fromJson(const JsonObject& json)
{
    ArchiveMonthEntry e;
    e.monthKey = monthKeyOrEmpty(member(json, "month_key"));
    // The key must be set first, since the fallback rule judges the checked key and not the raw
    // text.
    e.isHistorical = historicalOf(json, e.monthKey);
    return e;
}

ArchiveMonthIndex ArchiveMonthIndex::fromJson(const JsonObject& json)
{
    ArchiveMonthIndex index;
    for (const JsonValue& v : arrayOrEmpty(json, "months")) {
        if (!v.is_object())
            continue;
        ArchiveMonthEntry e = ArchiveMonthEntry::fromJson(v.get_object());
        if (!e.monthKey.isEmpty())
            index.months.append(std::move(e));
    }
    index.currentMonthKey = monthKeyOrEmpty(member(json, "current_month_key"));
    return index;
}

ArchiveCodeTotal ArchiveCodeTotal::fromJson(const JsonObject& json)
{
    return {realNumberOr(member(json, "amount_k")), truncatedNumberOr(member(json, "amount_full")),
        truncatedNumberOr(member(json, "count"))};
}

ArchiveUser ArchiveUser::fromJson(const JsonObject& json)
{
    ArchiveUser u;
    u.username = textOf(member(json, "username"));
    u.displayName = textOf(member(json, "display_name"));
    u.profileName = textOf(member(json, "profile_name"));
    u.amountK = realNumberOr(member(json, "amount_k"));
    u.amountFull = truncatedNumberOr(member(json, "amount_full"));
    u.isPaid = isJsonTrue(member(json, "is_paid"));
    u.originalCode = textOf(member(json, "original_code"));
    u.activationDate = textOf(member(json, "activation_date"));
    u.isDiscounted = isJsonTrue(member(json, "is_discounted"));
    u.basePriceK = realNumberOr(member(json, "base_price_k"));
    u.basePriceFull = truncatedNumberOr(member(json, "base_price_full"));
    u.phoneNumber = textOf(member(json, "phone_number"));
    return u;
}

std::optional<QDateTime> ArchiveUser::activationTime() const
{
    if (activationDate.isEmpty())
        return std::nullopt;
    // The whole text has to match the pattern, so a date without a time, such as "2024-03-05",
    // counts as unreadable and yields no value.
    const QDateTime t = QDateTime::fromString(activationDate, u"yyyy-MM-dd HH:mm:ss"_s);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

ArchiveMonth ArchiveMonth::fromJson(const JsonObject& json)
{
    ArchiveMonth m;
    m.monthKey = monthKeyOrEmpty(member(json, "month_key"));
    for (const JsonValue& v : arrayOrEmpty(json, "users"))
        if (v.is_object())
            m.users.append(ArchiveUser::fromJson(v.get_object()));
    // These totals are taken as sent and not compared with the users; they are first derived from
    // the rows when recount runs on a copy.
    const JsonObject& totals = objectOrEmpty(json, "totals");
    m.paid = truncatedNumberOr(member(totals, "paid"));
    m.unpaid = truncatedNumberOr(member(totals, "unpaid"));
    m.paidAmountK = realNumberOr(member(totals, "paid_amount_k"));
    m.unpaidAmountK = realNumberOr(member(totals, "unpaid_amount_k"));
    m.totalAmountK = realNumberOr(member(totals, "total_amount_k"));
    for (const JsonValue& v : arrayOrEmpty(json, "profile_counts"))
        if (v.is_object())
            m.profileCounts.append(ArchiveCodeTotal::fromJson(v.get_object()));
    m.isLocked = isJsonTrue(member(json, "is_locked"));
    m.isHistorical = historicalOf(json, m.monthKey);
    const JsonValue* effective = member(json, "effective_locked");
    // Needs isLocked and isHistorical to be set already. Without the backend's own answer, either
    // one locks the month: is_locked false on a past month still gives true.
    m.effectiveLocked = effective ? isJsonTrue(effective) : (m.isLocked || m.isHistorical);
    return m;
}

ArchiveMonth ArchiveMonth::withUserPaid(const QString& username, bool isPaid) const
{
    // Working on a copy lets a caller assign the result over the month it came from. An unknown
    // user name changes no row, but the totals are still recounted from the users.
    ArchiveMonth m = *this;
    for (ArchiveUser& u : m.users)
        if (u.username == username)
            u.isPaid = isPaid;
    recount(m);
    return m;
}

ArchiveMonth ArchiveMonth::withUserFrom(const ArchiveMonth& source, const QString& username) const
{
    // Points into the source's list, which stays unchanged while the row is copied below. When the
    // source lacks the user, the month is returned as it is, with its totals not recounted.
    const ArchiveUser* from = source.user(username);
    if (!from)
        return *this;
    ArchiveMonth m = *this;
    for (ArchiveUser& u : m.users)
        if (u.username == username)
            u = *from;
    recount(m);
    return m;
}

const ArchiveUser* ArchiveMonth::user(const QString& username) const
{
    // The first match wins. The pointer refers into this month's list, so it must not be used
    // after the list changes or the month is replaced; callers copy what they need first.
    for (const ArchiveUser& u : users)
        if (u.username == username)
            return &u;
    return nullptr;
}

} // namespace orvex

namespace orvex {

QList<ArchiveUser> visibleArchiveUsers(const ArchiveMonth* month, const InventoryFilters& filters)
{
    QList<ArchiveUser> out;
    if (!month)
        return out;
    const QString term = filters.query.trimmed().toLower();
    for (const ArchiveUser& u : month->users) {
        // Only "paid" and "unpaid" restrict anything; "all" or another value lets both kinds
        // through.
        if (filters.status == u"paid" && !u.isPaid)
            continue;
        if (filters.status == u"unpaid" && u.isPaid)
            continue;
        // Exact comparison of doubles works for a price taken from archivePriceGroups, because the
        // groups carry the users' amounts unchanged.
        if (filters.priceK && u.amountK != *filters.priceK)
            continue;
        // A user with an empty activation date passes every day filter, while one whose date is
        // present but unreadable is dropped.
        if (filters.day && !u.activationDate.isEmpty()) {
            const auto time = u.activationTime();
            if (!time || time->date().day() != *filters.day)
                continue;
        }
        // The term is already in lower case, so both names are lowered to match regardless of
        // case. A hit in either name is enough, and a query of blanks filters nothing.
        if (!term.isEmpty() && !u.shownName().toLower().contains(term) && !u.username.toLower().contains(term))
            continue;
        out.append(u);
    }
    return out;
}

QList<ArchiveCodeTotal> archivePriceGroups(const ArchiveMonth& month)
{
    QList<ArchiveCodeTotal> groups;
    for (const ArchiveUser& u : month.users) {
        // Written as a negation so that a NaN amount is skipped too; it would equal no group and
        // would upset the ordering in the sort.
        if (!(u.amountK > 0))
            continue;
        // Amounts 30, 25, 30 end as two groups: 25 with count 1 and 30 with count 2.
        auto it = std::find_if(
            groups.begin(), groups.end(), [&](const ArchiveCodeTotal& g) { return g.amountK == u.amountK; });
        if (it == groups.end()) {
            groups.append({u.amountK, u.amountFull, 1});
        } else {
            it->amountFull = u.amountFull;
            ++it->count;
        }
    }
    std::sort(groups.begin(), groups.end(),
        [](const ArchiveCodeTotal& a, const ArchiveCodeTotal& b) { return a.amountK < b.amountK; });
    return groups;
}

QList<int> archiveActivationDays(const ArchiveMonth& month)
{
    QList<int> days;
    for (const ArchiveUser& u : month.users) {
        // Users without a readable time add nothing, and a day shared by several users is listed
        // once.
        if (const auto time = u.activationTime(); time && !days.contains(time->date().day()))
            days.append(time->date().day());
    }
    std::sort(days.begin(), days.end());
    return days;
}

QString inventoryTimeText(const QDateTime& time, QStringView language)
{
    const int hour = time.time().hour();
    // Hours 0 and 12 both leave remainder 0 and must read as 12: 00:05 becomes "12:05 AM", 12:05
    // "12:05 PM" and 13:07 "1:07 PM".
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    const bool pm = hour >= 12;
    const bool arabic = language == u"ar";
    const QString period = arabic ? (pm ? u"م"_s : u"ص"_s) : (pm ? u"PM"_s : u"AM"_s);
    return u"%1:%2 %3"_s.arg(hour12).arg(time.time().minute(), 2, 10, QChar(u'0')).arg(period);
}

QList<InventoryListRow> inventoryListRows(const QList<ArchiveUser>& users, QStringView language)
{
    // Headers mark runs, not groups: users on days 5, 5, none, 5 give header 5, two users, a
    // header without a day, one user, header 5 again and the last user. The caller's order decides
    // how often a day appears.
    QList<InventoryListRow> rows;
    bool started = false;
    std::optional<int> lastDay;
    for (int i = 0; i < users.size(); ++i) {
        const auto time = users[i].activationTime();
        const std::optional<int> day = time ? std::optional<int>(time->date().day()) : std::nullopt;
        // Leading rows without a time get no header; any later change of day does.
        if (started ? day != lastDay : day.has_value()) {
            InventoryListRow header;
            header.isHeader = true;
            header.day = day;
            rows.append(header);
        }
        started = true;
        lastDay = day;
        InventoryListRow row;
        // Headers shift the rows, so a row's own place in the result is not its user's index. The
        // index holds only for the same user list that was passed in.
        row.userIndex = i;
        row.position = i + 1;
        row.timeText = time ? inventoryTimeText(*time, language) : QString();
        rows.append(row);
    }
    return rows;
}

} // namespace orvex
