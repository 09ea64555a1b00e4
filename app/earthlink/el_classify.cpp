#include "app/earthlink/el_classify.h"

#include "app/base/json.h"
#include "app/base/texts.h"
#include "app/debts/debts_snapshot.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr qint64 kMsPerHour = 3600 * 1000;

// A missing expiry sorts as 1 January 2100.
qint64 expirySortKey(const ElSubscriber& s)
{
    static const qint64 farFuture = QDateTime(QDate(2100, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    return s.expiresAt ? s.expiresAt->toMSecsSinceEpoch() : farFuture;
}

bool statusHas(const QString& status, QLatin1StringView word)
{
    return status.contains(word);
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

QString normalizedStatus(const ElSubscriber& subscriber)
{
    QString s = subscriber.accountStatus.toLower();
    s.removeIf([](QChar c) { return c.isSpace(); });
    return s;
}

namespace {

bool expiredByStatus(const QString& status, const ElSubscriber& s, const QDateTime& now)
{
    if (statusHas(status, "suspend"_L1) || statusHas(status, "expired"_L1))
        return true;
    if (statusHas(status, "active"_L1) || statusHas(status, "expiring"_L1))
        return false;
    return s.expiresAt && *s.expiresAt < now;
}

ElStanding standingFor(const QString& status, const ElSubscriber& s, bool online, const QDateTime& now)
{
    if (s.blocked || !s.active)
        return ElStanding::disabled;
    if (expiredByStatus(status, s, now))
        return ElStanding::expired;
    if (online)
        return ElStanding::online;
    if (statusHas(status, "expiring"_L1))
        return ElStanding::soon;
    return ElStanding::active;
}

bool matchesWithStatus(const QString& status, ElUsersFilter filter, const ElSubscriber& s, ElStanding standing,
    ElConn conn, const QDateTime& now)
{
    switch (filter) {
    case ElUsersFilter::all:
        return true;
    case ElUsersFilter::online:
        return standing == ElStanding::online;
    case ElUsersFilter::offline:
        return (standing == ElStanding::active || standing == ElStanding::soon) && conn == ElConn::offline;
    case ElUsersFilter::active:
        return standing == ElStanding::online || standing == ElStanding::active || standing == ElStanding::soon;
    case ElUsersFilter::soon:
        return statusHas(status, "expiring"_L1) && standing != ElStanding::expired;
    case ElUsersFilter::recent:
        return standing == ElStanding::expired && subscriberDaysLeft(s, now).value_or(-999) >= -7;
    case ElUsersFilter::expired:
        return standing == ElStanding::expired;
    case ElUsersFilter::disabled:
        return standing == ElStanding::disabled;
    }
    return false;
}

} // namespace

bool isSubscriberExpired(const ElSubscriber& subscriber, const QDateTime& now)
{
    return expiredByStatus(normalizedStatus(subscriber), subscriber, now);
}

qint64 daysUntil(const QDateTime& date, const QDateTime& now)
{
    const qint64 hours = (date.toMSecsSinceEpoch() - now.toMSecsSinceEpoch()) / kMsPerHour;
    return hours >= 0 ? hours / 24 : -((-hours + 23) / 24);
}

std::optional<qint64> subscriberDaysLeft(const ElSubscriber& subscriber, const QDateTime& now)
{
    if (!subscriber.expiresAt)
        return subscriber.activeDaysLeft;
    return daysUntil(*subscriber.expiresAt, now);
}

ElSessionLookup buildSessionLookup(const QList<ElActiveSession>& sessions)
{
    ElSessionLookup lookup;
    lookup.byIndex.reserve(sessions.size());
    lookup.byId.reserve(sessions.size());
    for (const ElActiveSession& s : sessions) {
        if (s.userIndex > 0)
            lookup.byIndex.insert(s.userIndex, s.noInternet);
        const QString id = s.userId.trimmed().toLower();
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
    if (!filled || kept.constData() != sessions.constData() || kept.size() != sessions.size()) {
        kept = sessions;
        lookup = buildSessionLookup(sessions);
        filled = true;
    }
    return lookup;
}

ElConn connectionOf(const ElSessionLookup& lookup, const ElSubscriber& subscriber)
{
    std::optional<bool> sessionNoNet;
    if (subscriber.userIndex >= 1)
        if (const auto it = lookup.byIndex.constFind(subscriber.userIndex); it != lookup.byIndex.cend())
            sessionNoNet = *it;
    if (!sessionNoNet && !lookup.byId.isEmpty())
        if (const auto it = lookup.byId.constFind(subscriber.userId.trimmed().toLower()); it != lookup.byId.cend())
            sessionNoNet = *it;
    if (sessionNoNet)
        return *sessionNoNet || subscriber.noInternet ? ElConn::noNet : ElConn::online;
    if (subscriber.noInternet)
        return ElConn::noNet;
    return subscriber.online ? ElConn::online : ElConn::offline;
}

ElStanding standingOf(const ElSubscriber& subscriber, bool online, const QDateTime& now)
{
    return standingFor(normalizedStatus(subscriber), subscriber, online, now);
}

bool matchesUsersFilter(
    ElUsersFilter filter, const ElSubscriber& subscriber, ElStanding standing, ElConn conn, const QDateTime& now)
{
    return matchesWithStatus(normalizedStatus(subscriber), filter, subscriber, standing, conn, now);
}

ElClassified classifyElSubscriber(const ElSessionLookup& lookup, const ElSubscriber& subscriber, const QDateTime& now)
{
    ElClassified c;
    const QString status = normalizedStatus(subscriber);
    c.conn = connectionOf(lookup, subscriber);
    c.standing = standingFor(status, subscriber, c.conn == ElConn::online, now);
    for (ElUsersFilter f : kElUsersFilters)
        if (matchesWithStatus(status, f, subscriber, c.standing, c.conn, now))
            c.lists |= quint8(1u << int(f));
    return c;
}

std::array<qint64, 8> countSubscribersByFilter(
    const QList<ElSubscriber>& subscribers, const QList<ElActiveSession>& sessions, const QDateTime& now)
{
    std::array<qint64, 8> counts{};
    const ElSessionLookup& lookup = sessionLookupOf(sessions);
    for (const ElSubscriber& s : subscribers) {
        const QString status = normalizedStatus(s);
        const ElConn conn = connectionOf(lookup, s);
        const ElStanding standing = standingFor(status, s, conn == ElConn::online, now);
        for (ElUsersFilter f : kElUsersFilters)
            if (matchesWithStatus(status, f, s, standing, conn, now))
                ++counts[size_t(f)];
    }
    return counts;
}

EarthlinkDashboardStats computeDashboardStats(
    const QList<ElSubscriber>& subscribers, const QList<ElActiveSession>& sessions, const QDateTime& now)
{
    EarthlinkDashboardStats stats;
    const ElSessionLookup& lookup = sessionLookupOf(sessions);
    for (const ElSubscriber& s : subscribers) {
        const QString status = normalizedStatus(s);
        const ElConn conn = connectionOf(lookup, s);
        const ElStanding standing = standingFor(status, s, conn == ElConn::online, now);
        const bool live = standing == ElStanding::active || standing == ElStanding::soon;
        if (live || standing == ElStanding::online)
            ++stats.active;
        if (live && conn == ElConn::offline)
            ++stats.activeOffline;
        if (standing == ElStanding::online)
            ++stats.online;
        if (statusHas(status, "expiring"_L1) && standing != ElStanding::expired)
            stats.expiringSoon.append(s);
        if (standing == ElStanding::expired) {
            ++stats.expired;
            if (const std::optional<qint64> days = subscriberDaysLeft(s, now); days && *days >= -7)
                stats.recentlyExpired.append(s);
        }
    }
    std::stable_sort(stats.expiringSoon.begin(), stats.expiringSoon.end(),
        [](const ElSubscriber& a, const ElSubscriber& b) { return expirySortKey(a) < expirySortKey(b); });
    std::stable_sort(stats.recentlyExpired.begin(), stats.recentlyExpired.end(),
        [](const ElSubscriber& a, const ElSubscriber& b) { return expirySortKey(a) > expirySortKey(b); });
    stats.all = subscribers.size();
    return stats;
}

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

bool elMatchesQuery(const ElSubscriber& subscriber, const QString& loweredQuery)
{
    return subscriber.userId.contains(loweredQuery, Qt::CaseInsensitive)
        || subscriber.displayName.contains(loweredQuery, Qt::CaseInsensitive)
        || subscriber.mobile.contains(loweredQuery);
}

QList<ElListRow> visibleElRows(const QList<ElSubscriber>& subscribers, const ElSessionLookup& lookup,
    const QHash<QString, qint64>& debts, ElUsersFilter filter, const QString& query, const ElListPrefs& prefs,
    const QDateTime& now)
{
    const QString q = query.trimmed().toLower();
    QList<ElListRow> rows;
    for (qsizetype i = 0; i < subscribers.size(); ++i) {
        const ElSubscriber& s = subscribers[i];
        const QString status = normalizedStatus(s);
        const ElConn conn = connectionOf(lookup, s);
        const ElStanding standing = standingFor(status, s, conn == ElConn::online, now);
        if (!matchesWithStatus(status, filter, s, standing, conn, now))
            continue;
        if (prefs.debtorsOnly && !debts.contains(s.userId))
            continue;
        if (!q.isEmpty() && !elMatchesQuery(s, q))
            continue;
        rows.append({i, standing, conn});
    }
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
    QList<Key> keys(subscribers.size());
    for (const ElListRow& r : rows)
        keys[r.index] = {
            prefs.byPlan ? subscribers[r.index].accountName.toLower() : QString(), expirySortKey(subscribers[r.index])};
    std::stable_sort(rows.begin(), rows.end(), [&](const ElListRow& a, const ElListRow& b) {
        const Key& ka = keys[a.index];
        const Key& kb = keys[b.index];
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
    static const QRegularExpression suffix(u"~\\d+$"_s);
    for (const Debtor& d : debtors) {
        QString key = d.username;
        key.remove(suffix);
        sums[key] += d.totalDebtFull;
    }
    return sums;
}

} // namespace orvex
