#include "app/sas4/s4_classify.h"

#include <QSet>

#include <algorithm>

namespace orvex {

namespace {

qint64 sas4ExpiryKey(const Sas4Subscriber& s)
{
    static const qint64 farFuture = QDateTime(QDate(2100, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    return s.expiration ? s.expiration->toMSecsSinceEpoch() : farFuture;
}

bool dueWithinSoonWindow(const Sas4Facts& f, const QDateTime& now)
{
    return f.expiration && *f.expiration > now && *f.expiration <= now.addDays(kSas4SoonDays);
}

} // namespace

QString sas4DisplayName(const Sas4Subscriber& subscriber)
{
    const QString name = QString(subscriber.firstname + u' ' + subscriber.lastname).trimmed();
    return name.isEmpty() ? subscriber.username : name;
}

Sas4Facts sas4FactsOf(const Sas4Subscriber& subscriber, bool online)
{
    return {subscriber.enabled, online || subscriber.online, subscriber.expiration, subscriber.remainingDays};
}

bool isSas4Expired(const Sas4Facts& facts, const QDateTime& now)
{
    if (facts.expiration)
        return *facts.expiration <= now;
    return facts.remainingDays && *facts.remainingDays < 0;
}

std::optional<qint64> sas4DaysLeft(const Sas4Facts& facts, const QDateTime& now)
{
    if (facts.expiration)
        return daysUntil(*facts.expiration, now);
    return facts.remainingDays;
}

S4Standing sas4StandingOf(const Sas4Facts& facts, const QDateTime& now)
{
    if (!facts.enabled)
        return S4Standing::disabled;
    if (isSas4Expired(facts, now))
        return S4Standing::expired;
    if (facts.online)
        return S4Standing::online;
    if (dueWithinSoonWindow(facts, now))
        return S4Standing::soon;
    return S4Standing::active;
}

bool matchesSas4Filter(S4UsersFilter filter, const Sas4Facts& facts, S4Standing standing, const QDateTime& now)
{
    const bool live = standing == S4Standing::active || standing == S4Standing::soon;
    switch (filter) {
    case S4UsersFilter::all:
        return true;
    case S4UsersFilter::online:
        return standing == S4Standing::online;
    case S4UsersFilter::offline:
        return live && !facts.online;
    case S4UsersFilter::active:
        return live || standing == S4Standing::online;
    case S4UsersFilter::soon:
        // Online or not: what matters is the date.
        return facts.enabled && dueWithinSoonWindow(facts, now);
    case S4UsersFilter::recent:
        return standing == S4Standing::expired && sas4DaysLeft(facts, now).value_or(-999) >= -kSas4RecentDays;
    case S4UsersFilter::expired:
        return standing == S4Standing::expired;
    case S4UsersFilter::disabled:
        return standing == S4Standing::disabled;
    }
    return false;
}

bool Sas4OnlineLookup::has(const Sas4Subscriber& s) const
{
    return (s.id > 0 && ids.contains(s.id))
        || (!usernames.isEmpty() && usernames.contains(s.username.trimmed().toLower()));
}

Sas4OnlineLookup buildSas4OnlineLookup(const QList<Sas4OnlineSession>& sessions)
{
    Sas4OnlineLookup lookup;
    lookup.ids.reserve(sessions.size());
    lookup.usernames.reserve(sessions.size());
    for (const Sas4OnlineSession& s : sessions) {
        if (s.userId > 0)
            lookup.ids.insert(s.userId);
        const QString name = s.username.trimmed().toLower();
        if (!name.isEmpty())
            lookup.usernames.insert(name);
    }
    return lookup;
}

Sas4DashboardStats computeSas4DashboardStats(
    const QList<Sas4Subscriber>& subscribers, const QList<Sas4OnlineSession>& sessions, const QDateTime& now)
{
    Sas4DashboardStats stats;
    const Sas4OnlineLookup lookup = buildSas4OnlineLookup(sessions);
    for (const Sas4Subscriber& s : subscribers) {
        const Sas4Facts facts = sas4FactsOf(s, lookup.has(s));
        const S4Standing standing = sas4StandingOf(facts, now);
        if (matchesSas4Filter(S4UsersFilter::active, facts, standing, now))
            ++stats.active;
        if (matchesSas4Filter(S4UsersFilter::offline, facts, standing, now))
            ++stats.activeOffline;
        if (standing == S4Standing::online)
            ++stats.online;
        if (matchesSas4Filter(S4UsersFilter::soon, facts, standing, now))
            stats.expiringSoon.append(s);
        if (standing == S4Standing::expired) {
            ++stats.expired;
            if (matchesSas4Filter(S4UsersFilter::recent, facts, standing, now))
                stats.recentlyExpired.append(s);
        }
    }
    std::stable_sort(stats.expiringSoon.begin(), stats.expiringSoon.end(),
        [](const Sas4Subscriber& a, const Sas4Subscriber& b) { return sas4ExpiryKey(a) < sas4ExpiryKey(b); });
    std::stable_sort(stats.recentlyExpired.begin(), stats.recentlyExpired.end(),
        [](const Sas4Subscriber& a, const Sas4Subscriber& b) { return sas4ExpiryKey(a) > sas4ExpiryKey(b); });
    stats.all = subscribers.size();
    return stats;
}

std::array<qint64, 8> countSas4ByFilter(
    const QList<Sas4Subscriber>& subscribers, const QList<Sas4OnlineSession>& sessions, const QDateTime& now)
{
    std::array<qint64, 8> counts{};
    const Sas4OnlineLookup lookup = buildSas4OnlineLookup(sessions);
    for (const Sas4Subscriber& s : subscribers) {
        const Sas4Facts facts = sas4FactsOf(s, lookup.has(s));
        const S4Standing standing = sas4StandingOf(facts, now);
        for (const S4UsersFilter f : enumValues<S4UsersFilter>())
            if (matchesSas4Filter(f, facts, standing, now))
                ++counts[size_t(f)];
    }
    return counts;
}

ElSubscriber sas4ListRecord(const Sas4Subscriber& s)
{
    ElSubscriber r;
    r.userIndex = s.id;
    r.userId = s.username;
    r.displayName = sas4DisplayName(s);
    r.mobile = s.phone;
    r.expiresAt = s.expiration;
    r.activeDaysLeft = s.remainingDays;
    r.accountName = s.planName;
    r.online = s.online;
    r.active = s.enabled;
    return r;
}

ElActiveSession sas4ListSession(const Sas4OnlineSession& s)
{
    ElActiveSession r;
    r.userIndex = s.userId;
    r.userId = s.username;
    r.ip = s.framedIp;
    r.mac = s.callingStationId;
    return r;
}

ElClassified classifySas4ListRecord(const ElSessionLookup& lookup, const ElSubscriber& record, const QDateTime& now)
{
    const ElConn conn = connectionOf(lookup, record);
    const Sas4Facts facts{record.active, conn != ElConn::offline, record.expiresAt, record.activeDaysLeft};
    const S4Standing standing = sas4StandingOf(facts, now);
    ElClassified c;
    c.standing = listStandingOf(standing);
    c.conn = conn;
    for (const S4UsersFilter f : enumValues<S4UsersFilter>())
        if (matchesSas4Filter(f, facts, standing, now))
            c.lists |= quint8(1u << int(listFilterOf(f)));
    return c;
}

const QList<ElSubscriber>& Sas4ListRecords::recordsOf(const QList<Sas4Subscriber>& subscribers)
{
    if (!m_hasRecords || !subscribers.isSharedWith(m_subscribers)) {
        m_hasRecords = true;
        m_subscribers = subscribers;
        m_records.clear();
        m_records.reserve(subscribers.size());
        for (const Sas4Subscriber& s : subscribers)
            m_records.append(sas4ListRecord(s));
    }
    return m_records;
}

const QList<ElActiveSession>& Sas4ListRecords::sessionsOf(const QList<Sas4OnlineSession>& sessions)
{
    if (!m_hasSessions || !sessions.isSharedWith(m_online)) {
        m_hasSessions = true;
        m_online = sessions;
        m_sessions.clear();
        m_sessions.reserve(sessions.size());
        for (const Sas4OnlineSession& s : sessions)
            m_sessions.append(sas4ListSession(s));
    }
    return m_sessions;
}

ElUsersFilter listFilterOf(S4UsersFilter filter)
{
    return ElUsersFilter(int(filter));
}

S4UsersFilter sas4FilterOf(ElUsersFilter filter)
{
    return S4UsersFilter(int(filter));
}

ElStanding listStandingOf(S4Standing standing)
{
    return ElStanding(int(standing));
}

QHash<QString, qint64> sas4DebtsByUser(const QList<Debtor>& debtors, bool panelDebts)
{
    // The debts of a panel page are kept per username as EarthLink's are ("~n" rows summed).
    return elDebtsByUser(debtors, panelDebts);
}

// The two pairs of enumerations name the same values in the same order.
static_assert(enumCount<S4UsersFilter>() == enumCount<ElUsersFilter>());
static_assert(enumCount<S4Standing>() == enumCount<ElStanding>());

} // namespace orvex
