/*
 * Decides each subscriber's connection, standing and filter lists, and builds the counts,
 * dashboard cards and visible rows from them. The active sessions are first indexed into a lookup;
 * connectionOf combines it with the subscriber's own flags, standingFor ranks that against the
 * status words and the expiry, and matchesWithStatus turns the result into list membership. An
 * ElClassifyPass carries one "now" through a whole run, so all its records are judged at the same
 * instant. The functions that take a single subscriber and a time make a pass of their own and
 * follow the same rules.
 */
#include "app/earthlink/el_classify.h"

#include "app/base/json.h"
#include "app/base/texts.h"
#include "app/debts/debts_snapshot.h"
#include "app/earthlink/el_enums.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr qint64 kMsPerHour = 3600 * 1000;

// The sort key of a subscriber without expiry: last when sorted by rising expiry, first when
// falling.
qint64 elFarFutureMs()
{
    static const qint64 farFuture = QDateTime(QDate(2100, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    return farFuture;
}

// Whole days between two instants: the whole hours (toward zero), then floored.
qint64 elDaysBetweenMs(qint64 dateMs, qint64 nowMs)
{
    // 47 hours ahead give 1 day and 30 minutes past give 0, as the hours are cut toward zero
    // first. One hour past gives -((1 + 23) / 24) = -1, and 25 hours past give -2.
    const qint64 hours = (dateMs - nowMs) / kMsPerHour;
    return hours >= 0 ? hours / 24 : -((-hours + 23) / 24);
}

} // namespace

QString elFilterName(ElUsersFilter filter)
{
    switch (filter) {
    case ElUsersFilter::all:
        return u"all"_s;
    case ElUsersFilter::online:
        return u"online"_s;
    case ElUsersFilter::offline:
        return u"offline"_s;
    case ElUsersFilter::active:
        return u"active"_s;
    case ElUsersFilter::soon:
        return u"soon"_s;
    case ElUsersFilter::recent:
        return u"recent"_s;
    case ElUsersFilter::expired:
        return u"expired"_s;
    case ElUsersFilter::disabled:
        return u"disabled"_s;
    }
    return u"all"_s;
}

// Goes through elFilterName, so the two cannot drift apart. The match is exact: "Online" gives
// none.
std::optional<ElUsersFilter> elFilterFromName(const QString& name)
{
    for (ElUsersFilter f : kElUsersFilters)
        if (elFilterName(f) == name)
            return f;
    return std::nullopt;
}

QString elFilterLabel(ElUsersFilter filter, const QString& language)
{
    switch (filter) {
    case ElUsersFilter::all:
        return pickByLanguage(language, u"كل المشتركين"_s, u"All subscribers"_s);
    case ElUsersFilter::online:
        return pickByLanguage(language, u"متصل"_s, u"Online"_s);
    case ElUsersFilter::offline:
        return pickByLanguage(language, u"غير متصل"_s, u"Offline"_s);
    case ElUsersFilter::active:
        return pickByLanguage(language, u"فعّال"_s, u"Active"_s);
    case ElUsersFilter::soon:
        return pickByLanguage(language, u"ينتهي قريباً"_s, u"Expiring soon"_s);
    case ElUsersFilter::recent:
        return pickByLanguage(language, u"منتهٍ حديثاً"_s, u"Recently expired"_s);
    case ElUsersFilter::expired:
        return pickByLanguage(language, u"منتهي"_s, u"Expired"_s);
    case ElUsersFilter::disabled:
        return pickByLanguage(language, u"معطّل"_s, u"Disabled"_s);
    }
    return {};
}

// A standing has no word for being offline or recently expired; the first comes from the
// connection, the second exists as a filter.
QString elStandingLabel(ElStanding standing, const QString& language)
{
    switch (standing) {
    case ElStanding::online:
        return pickByLanguage(language, u"متصل"_s, u"Online"_s);
    case ElStanding::active:
        return pickByLanguage(language, u"فعّال"_s, u"Active"_s);
    case ElStanding::soon:
        return pickByLanguage(language, u"ينتهي قريباً"_s, u"Expiring soon"_s);
    case ElStanding::expired:
        return pickByLanguage(language, u"منتهي"_s, u"Expired"_s);
    case ElStanding::disabled:
        return pickByLanguage(language, u"معطّل"_s, u"Disabled"_s);
    }
    return {};
}

QString elConnLabel(ElConn conn, const QString& language)
{
    switch (conn) {
    case ElConn::offline:
        return pickByLanguage(language, u"غير متصل"_s, u"Offline"_s);
    case ElConn::online:
        return pickByLanguage(language, u"متصل"_s, u"Online"_s);
    case ElConn::noNet:
        return pickByLanguage(language, u"متصل بلا إنترنت"_s, u"Connected, no internet"_s);
    }
    return {};
}

// "Expiring Soon" becomes "expiringsoon", so the word searches do not depend on case or spacing.
QString normalizedStatus(const ElSubscriber& subscriber)
{
    QString s = subscriber.accountStatus.toLower();
    s.removeIf([](QChar c) { return c.isSpace(); });
    return s;
}

namespace {

// The words of the status the rule reads, in the status lower-cased with its spaces removed.
struct ElStatusWords
{
    bool suspend = false;
    bool expired = false;
    bool active = false;
    bool expiring = false;
};

ElStatusWords statusWordsOf(const ElSubscriber& s)
{
    // A short status of plain letters without spaces, as the panel writes them, is lower-cased into a
    // buffer and searched there: what ignoring its case gives, without a search that folds each
    // letter for every word. Any other is normalized first.
    const QString& raw = s.accountStatus;
    // Filled up to the status's length and read no further. A status over 32 characters, with a
    // space or with a letter beyond ASCII takes the normalized path, which gives the same words;
    // an empty one is plain and sets none.
    std::array<char, 32> folded;
    const qsizetype n = raw.size();
    bool plain = n <= qsizetype(folded.size());
    for (qsizetype i = 0; plain && i < n; ++i) {
        const char16_t c = raw.at(i).unicode();
        plain = c < 0x80 && !QChar::isSpace(c);
        folded[size_t(i)] = char(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c);
    }
    if (plain) {
        const std::string_view text(folded.data(), size_t(n));
        // The values go in by position, so their order must stay that of ElStatusWords' fields,
        // here and in the normalized return below.
        return {text.find("suspend") != text.npos, text.find("expired") != text.npos, text.find("active") != text.npos,
            text.find("expiring") != text.npos};
    }
    const QString normalized = normalizedStatus(s);
    return {normalized.contains("suspend"_L1), normalized.contains("expired"_L1), normalized.contains("active"_L1),
        normalized.contains("expiring"_L1)};
}

// The status words come before the date: "Active" with a past expiry is not expired, and
// "Suspended" is expired whatever its date. The date decides when none of the four words is found.
bool expiredByStatus(const ElStatusWords& status, const ElSubscriber& s, ElClassifyPass& pass)
{
    if (status.suspend || status.expired)
        return true;
    if (status.active || status.expiring)
        return false;
    return pass.expiryBeforeNow(s);
}

// The order of the tests is the ranking. A blocked subscriber is disabled even while connected, an
// expired one stays expired while connected, and being online hides that the status says expiring;
// the soon filter therefore reads the status word itself.
ElStanding standingFor(const ElStatusWords& status, const ElSubscriber& s, bool online, ElClassifyPass& pass)
{
    if (s.blocked || !s.active)
        return ElStanding::disabled;
    if (expiredByStatus(status, s, pass))
        return ElStanding::expired;
    if (online)
        return ElStanding::online;
    if (status.expiring)
        return ElStanding::soon;
    return ElStanding::active;
}

bool matchesWithStatus(const ElStatusWords& status, ElUsersFilter filter, const ElSubscriber& s, ElStanding standing,
    ElConn conn, ElClassifyPass& pass)
{
    switch (filter) {
    case ElUsersFilter::all:
        return true;
    case ElUsersFilter::online:
        return standing == ElStanding::online;
    case ElUsersFilter::offline:
        // A subscriber connected without internet is in neither the online nor the offline list,
        // but still counts as active when his standing allows it.
        return (standing == ElStanding::active || standing == ElStanding::soon) && conn == ElConn::offline;
    case ElUsersFilter::active:
        return standing == ElStanding::online || standing == ElStanding::active || standing == ElStanding::soon;
    case ElUsersFilter::soon:
        return status.expiring && standing != ElStanding::expired;
    case ElUsersFilter::recent:
        // With the flooring of elDaysBetweenMs, 168 whole hours past give -7 and still match,
        // while 169 give -8. Without a date or a day count, -999 keeps the subscriber out.
        return standing == ElStanding::expired && pass.daysLeft(s).value_or(-999) >= -7;
    case ElUsersFilter::expired:
        return standing == ElStanding::expired;
    case ElUsersFilter::disabled:
        return standing == ElStanding::disabled;
    }
    return false;
}

// The status words are read once and shared by the standing and all the filter tests. Each
// filter's enum value is its bit in the 8-bit `lists`, so the values must stay within 0 to 7.
ElClassified classifyWithLookup(const ElSessionLookup& lookup, const ElSubscriber& subscriber, ElClassifyPass& pass)
{
    ElClassified c;
    const ElStatusWords status = statusWordsOf(subscriber);
    c.conn = connectionOf(lookup, subscriber);
    c.standing = standingFor(status, subscriber, c.conn == ElConn::online, pass);
    for (ElUsersFilter f : kElUsersFilters)
        if (matchesWithStatus(status, f, subscriber, c.standing, c.conn, pass))
            c.lists |= quint8(1u << int(f));
    return c;
}

} // namespace

ElClassifyPass::ElClassifyPass(const QDateTime& now, Records records)
{
    // The converter has to exist before "now" is converted, so that "now" and the expiries go
    // through the same one.
    if (records == Records::many)
        m_local.emplace();
    m_nowValid = now.isValid();
    m_nowMs = msOf(now);
}

qint64 ElClassifyPass::msOf(const QDateTime& time)
{
    return m_local ? m_local->msOf(time) : time.toMSecsSinceEpoch();
}

// No expiry means not past by date. With both times valid the comparison is strict, so an expiry
// equal to "now" has not passed; an invalid expiry counts as past unless "now" is invalid too.
bool ElClassifyPass::expiryBeforeNow(const ElSubscriber& subscriber)
{
    if (!subscriber.expiresAt)
        return false;
    // An invalid time comes before every valid one.
    if (!subscriber.expiresAt->isValid() || !m_nowValid)
        return !subscriber.expiresAt->isValid() && m_nowValid;
    return msOf(*subscriber.expiresAt) < m_nowMs;
}

// The panel's own day count stands in where there is no date, and it may be missing as well.
std::optional<qint64> ElClassifyPass::daysLeft(const ElSubscriber& subscriber)
{
    if (!subscriber.expiresAt)
        return subscriber.activeDaysLeft;
    return elDaysBetweenMs(msOf(*subscriber.expiresAt), m_nowMs);
}

qint64 ElClassifyPass::expiryKey(const ElSubscriber& subscriber)
{
    return subscriber.expiresAt ? msOf(*subscriber.expiresAt) : elFarFutureMs();
}

ElClassified ElClassifyPass::classify(const ElSessionLookup& lookup, const ElSubscriber& subscriber)
{
    return classifyWithLookup(lookup, subscriber, *this);
}

// Looks at the status and the date alone. A subscriber who is blocked can be expired here while
// standingOf calls him disabled.
bool isSubscriberExpired(const ElSubscriber& subscriber, const QDateTime& now)
{
    ElClassifyPass pass(now, ElClassifyPass::Records::one);
    return expiredByStatus(statusWordsOf(subscriber), subscriber, pass);
}

qint64 daysUntil(const QDateTime& date, const QDateTime& now)
{
    return elDaysBetweenMs(date.toMSecsSinceEpoch(), now.toMSecsSinceEpoch());
}

std::optional<qint64> subscriberDaysLeft(const ElSubscriber& subscriber, const QDateTime& now)
{
    return ElClassifyPass(now, ElClassifyPass::Records::one).daysLeft(subscriber);
}

// The result equals trimming and lower-casing in each case. A name already in that form is
// returned as it is, without building a new text; half of a surrogate pair cannot be judged alone,
// so such names take the full conversion.
QString lookupKeyOf(const QString& name)
{
    const qsizetype n = name.size();
    bool plain = n == 0 || (!name.front().isSpace() && !name.back().isSpace());
    for (qsizetype i = 0; plain && i < n; ++i) {
        const QChar c = name.at(i);
        plain = c.unicode() < 0x80 ? !(c >= u'A' && c <= u'Z') : !c.isSurrogate() && c.toLower() == c;
    }
    return plain ? name : name.trimmed().toLower();
}

// A session is entered under its index and under its folded name, each when usable, so that a
// subscriber can be found by either. The value held is whether the session lacks internet.
ElSessionLookup buildSessionLookup(const QList<ElActiveSession>& sessions)
{
    ElSessionLookup lookup;
    lookup.byIndex.reserve(sessions.size());
    lookup.byId.reserve(sessions.size());
    for (const ElActiveSession& s : sessions) {
        if (s.userIndex > 0)
            lookup.byIndex.insert(s.userIndex, s.noInternet);
        const QString id = lookupKeyOf(s.userId);
        if (!id.isEmpty())
            lookup.byId.insert(id, s.noInternet);
    }
    return lookup;
}

const ElSessionLookup& sessionLookupOf(const QList<ElActiveSession>& sessions)
{
    // One slot for all callers, on the UI thread; a list is known by its shared data.
    static QList<ElActiveSession> kept;
    static ElSessionLookup lookup;
    static bool filled = false;
    // `kept` shares the list's data, which keeps that address from being reused and makes a
    // changed list move to a new one, so an equal address and size mean the same content. `filled`
    // is needed for the first call, when an empty list could look like the one kept. The returned
    // reference is refilled by a call with another list, so do not hold it across calls.
    if (!filled || kept.constData() != sessions.constData() || kept.size() != sessions.size()) {
        kept = sessions;
        lookup = buildSessionLookup(sessions);
        filled = true;
    }
    return lookup;
}

// The index is tried first and the name when the index finds nothing. A session found outweighs
// the subscriber's own online flag, yet either side reporting no internet is enough for noNet.
// Without a session the subscriber's own flags decide.
ElConn connectionOf(const ElSessionLookup& lookup, const ElSubscriber& subscriber)
{
    std::optional<bool> sessionNoNet;
    if (subscriber.userIndex >= 1)
        if (const auto it = lookup.byIndex.constFind(subscriber.userIndex); it != lookup.byIndex.cend())
            sessionNoNet = *it;
    if (!sessionNoNet && !lookup.byId.isEmpty())
        if (const auto it = lookup.byId.constFind(lookupKeyOf(subscriber.userId)); it != lookup.byId.cend())
            sessionNoNet = *it;
    if (sessionNoNet)
        return *sessionNoNet || subscriber.noInternet ? ElConn::noNet : ElConn::online;
    if (subscriber.noInternet)
        return ElConn::noNet;
    return subscriber.online ? ElConn::online : ElConn::offline;
}

ElStanding standingOf(const ElSubscriber& subscriber, bool online, const QDateTime& now)
{
    ElClassifyPass pass(now, ElClassifyPass::Records::one);
    return standingFor(statusWordsOf(subscriber), subscriber, online, pass);
}

// `standing` and `conn` must come from this same subscriber, as the status words are read again
// from the record and combined with them.
bool matchesUsersFilter(
    ElUsersFilter filter, const ElSubscriber& subscriber, ElStanding standing, ElConn conn, const QDateTime& now)
{
    ElClassifyPass pass(now, ElClassifyPass::Records::one);
    return matchesWithStatus(statusWordsOf(subscriber), filter, subscriber, standing, conn, pass);
}

ElClassified classifyElSubscriber(const ElSessionLookup& lookup, const ElSubscriber& subscriber, const QDateTime& now)
{
    ElClassifyPass pass(now, ElClassifyPass::Records::one);
    return classifyWithLookup(lookup, subscriber, pass);
}

// The counts overlap and do not add up to the number of subscribers: one who is online raises all,
// online and active together.
std::array<qint64, 8> countSubscribersByFilter(
    const QList<ElSubscriber>& subscribers, const QList<ElActiveSession>& sessions, const QDateTime& now)
{
    std::array<qint64, 8> counts{};
    const ElSessionLookup& lookup = sessionLookupOf(sessions);
    ElClassifyPass pass(now);
    for (const ElSubscriber& s : subscribers) {
        const ElClassified c = pass.classify(lookup, s);
        for (ElUsersFilter f : kElUsersFilters)
            if (c.inList(f))
                ++counts[size_t(f)];
    }
    return counts;
}

EarthlinkDashboardStats computeDashboardStats(
    const QList<ElSubscriber>& subscribers, const QList<ElActiveSession>& sessions, const QDateTime& now)
{
    EarthlinkDashboardStats stats;
    const ElSessionLookup& lookup = sessionLookupOf(sessions);
    ElClassifyPass pass(now);
    // The cards' members by place with their sort keys, so that the sort moves no records and
    // converts no dates.
    QList<std::pair<qint64, qsizetype>> soon;
    QList<std::pair<qint64, qsizetype>> recent;
    for (qsizetype i = 0; i < subscribers.size(); ++i) {
        const ElSubscriber& s = subscribers.at(i);
        const ElClassified c = pass.classify(lookup, s);
        if (c.inList(ElUsersFilter::active))
            ++stats.active;
        if (c.inList(ElUsersFilter::offline))
            ++stats.activeOffline;
        if (c.inList(ElUsersFilter::online))
            ++stats.online;
        // The soon list reads the status word, so a subscriber may be counted online and appear
        // here as well. Likewise a recently expired one is also counted as expired.
        if (c.inList(ElUsersFilter::soon))
            soon.append({pass.expiryKey(s), i});
        if (c.inList(ElUsersFilter::expired))
            ++stats.expired;
        if (c.inList(ElUsersFilter::recent))
            recent.append({pass.expiryKey(s), i});
    }
    // Earliest expiry first; latest first; each tie in the list's order.
    std::stable_sort(soon.begin(), soon.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_sort(recent.begin(), recent.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    stats.expiringSoon.reserve(soon.size());
    // The records are copied after the sorts, by their places in `subscribers`.
    for (const auto& [key, index] : std::as_const(soon))
        stats.expiringSoon.append(subscribers.at(index));
    stats.recentlyExpired.reserve(recent.size());
    for (const auto& [key, index] : std::as_const(recent))
        stats.recentlyExpired.append(subscribers.at(index));
    stats.all = subscribers.size();
    return stats;
}

// Unreadable text, or JSON that is not an object, gives the default choices. So does each single
// field with an unexpected value: any other "exp" word, the written "none" among them, leaves the
// default sort, and a flag is set by a JSON true, not by 1 or "true".
ElListPrefs readElListPrefs(const QString& text)
{
    ElListPrefs prefs;
    const std::optional<JsonValue> json = parseJson(text.toUtf8());
    if (!json || !json->is_object())
        return prefs;
    const JsonObject& o = json->get_object();
    if (const JsonValue* exp = o.if_contains("exp"); exp && exp->is_string()) {
        if (exp->get_string() == "asc")
            prefs.sort = ElListPrefs::ExpirySort::asc;
        else if (exp->get_string() == "desc")
            prefs.sort = ElListPrefs::ExpirySort::desc;
    }
    const auto isTrue = [&o](const char* key) {
        const JsonValue* v = o.if_contains(key);
        return v && v->is_bool() && v->get_bool();
    };
    prefs.byPlan = isTrue("plan");
    prefs.debtorsOnly = isTrue("debtors");
    return prefs;
}

QString writeElListPrefs(const ElListPrefs& prefs)
{
    JsonObject o;
    o["exp"] = prefs.sort == ElListPrefs::ExpirySort::asc ? "asc"
        : prefs.sort == ElListPrefs::ExpirySort::desc     ? "desc"
                                                          : "none";
    o["plan"] = prefs.byPlan;
    o["debtors"] = prefs.debtorsOnly;
    return writeJsonText(o);
}

// The mobile number is compared as it stands, without folding case. An empty query matches every
// subscriber.
bool elMatchesQuery(const ElSubscriber& subscriber, const QString& loweredQuery)
{
    return subscriber.userId.contains(loweredQuery, Qt::CaseInsensitive)
        || subscriber.displayName.contains(loweredQuery, Qt::CaseInsensitive)
        || subscriber.mobile.contains(loweredQuery);
}

// Filters first and sorts what is left. The rows hold places in `subscribers` instead of copies,
// so they are valid while that list stays as it is.
QList<ElListRow> visibleElRows(const QList<ElSubscriber>& subscribers, const ElSessionLookup& lookup,
    const QHash<QString, qint64>& debts, ElUsersFilter filter, const QString& query, const ElListPrefs& prefs,
    const QDateTime& now)
{
    const QString q = query.trimmed().toLower();
    ElClassifyPass pass(now);
    QList<ElListRow> rows;
    for (qsizetype i = 0; i < subscribers.size(); ++i) {
        const ElSubscriber& s = subscribers[i];
        const ElStatusWords status = statusWordsOf(s);
        const ElConn conn = connectionOf(lookup, s);
        const ElStanding standing = standingFor(status, s, conn == ElConn::online, pass);
        if (!matchesWithStatus(status, filter, s, standing, conn, pass))
            continue;
        // The debts are looked up by the exact user id, with no folding of case.
        if (prefs.debtorsOnly && !debts.contains(s.userId))
            continue;
        if (!q.isEmpty() && !elMatchesQuery(s, q))
            continue;
        rows.append({i, standing, conn});
    }
    // These three lists are about expiry, so they are sorted by it even when no sort was chosen;
    // the others then keep the order of `subscribers`.
    const bool window
        = filter == ElUsersFilter::soon || filter == ElUsersFilter::recent || filter == ElUsersFilter::expired;
    if (!prefs.byPlan && prefs.sort == ElListPrefs::ExpirySort::none && !window)
        return rows;
    const ElListPrefs::ExpirySort order
        = prefs.sort == ElListPrefs::ExpirySort::none && window ? ElListPrefs::ExpirySort::asc : prefs.sort;
    // Keys made once per row: the sort compares no dates or texts it has to make.
    struct Key
    {
        QString plan;
        qint64 expiry;
    };
    // Sized by all the subscribers, because a row's index is its place there. Just the slots of
    // the rows kept are filled.
    QList<Key> keys(subscribers.size());
    for (const ElListRow& r : rows)
        keys[r.index] = {prefs.byPlan ? subscribers[r.index].accountName.toLower() : QString(),
            pass.expiryKey(subscribers[r.index])};
    std::stable_sort(rows.begin(), rows.end(), [&](const ElListRow& a, const ElListRow& b) {
        const Key& ka = keys[a.index];
        const Key& kb = keys[b.index];
        // Plans group first, compared in small letters so that "Gold" and "gold" are one group,
        // and expiry orders within a plan. With no expiry order the comparison ends in false, and
        // the stable sort keeps the list's order there.
        if (prefs.byPlan) {
            if (const int c = ka.plan.compare(kb.plan); c != 0)
                return c < 0;
        }
        if (order == ElListPrefs::ExpirySort::asc)
            return ka.expiry < kb.expiry;
        if (order == ElListPrefs::ExpirySort::desc)
            return ka.expiry > kb.expiry;
        return false;
    });
    return rows;
}

QHash<QString, qint64> elDebtsByUser(const QList<Debtor>& debtors, bool panelDebts)
{
    QHash<QString, qint64> sums;
    if (!panelDebts)
        return sums;
    // Debts under "ali" and "ali~2" add up under "ali". An ending such as "~x" is not digits and
    // stays part of the key.
    static const QRegularExpression suffix(u"~\\d+$"_s);
    for (const Debtor& d : debtors) {
        QString key = d.username;
        key.remove(suffix);
        // A debtor whose total is 0 gets an entry too, and visibleElRows' debtors choice tests for
        // the entry, not for its amount.
        sums[key] += d.totalDebtFull;
    }
    return sums;
}

} // namespace orvex
