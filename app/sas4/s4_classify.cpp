/*
 * Applies one rule to SAS4 subscribers, giving a standing, the days left and the set of lists each
 * belongs to. Sas4Pass holds the rule for one fixed now: momentsOf() converts a subscriber's
 * facts, standingOf() ranks them, and matches() needs both results. The public functions wrap a
 * pass for one subscriber, or share one over a whole list for the dashboard, the counts and the
 * list classifier. The rest turns SAS4 records into the EarthLink list's types and keeps those
 * conversions while the source list stays the same.
 */
#include "app/sas4/s4_classify.h"

#include "app/base/local_instants.h"
#include "app/earthlink/el_enums.h"
#include "app/sas4/s4_enums.h"

#include <algorithm>

namespace orvex {

namespace {

constexpr qint64 kS4MsPerHour = 3600 * 1000;

qint64 farFutureMs()
{
    static const qint64 farFuture = QDateTime(QDate(2100, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    return farFuture;
}

// Whole days to an instant as `daysUntil` counts them.
qint64 daysUntilMs(qint64 dateMs, qint64 nowMs)
{
    // The first division drops part hours toward zero, and past hours then round away from zero:
    // 36 hours ahead is 1, 30 minutes ago is 0, 1 hour ago is -1 and 25 hours ago is -(48 / 24) =
    // -2.
    const qint64 hours = (dateMs - nowMs) / kS4MsPerHour;
    return hours >= 0 ? hours / 24 : -((-hours + 23) / 24);
}

// What the rule reads of a subscriber, his expiration as an instant. An invalid expiration comes
// before every valid time, as QDateTime orders it.
struct Sas4Moments
{
    bool enabled = true;
    bool online = false;
    bool hasExpiration = false;
    bool invalidExpiration = false;
    qint64 expirationMs = 0;
    std::optional<qint64> remainingDays;
};

// One pass of the rule: now and the end of the soon window converted once, each expiration
// through the pass's local offsets, so that thousands of subscribers cost no time-zone lookups.
class Sas4Pass
{
public:
    // addDays() moves by calendar days, so the window ends at the same wall-clock time seven days
    // on, even across a daylight-saving change.
    explicit Sas4Pass(const QDateTime& now)
        : m_nowMs(m_local.msOf(now)), m_soonEndMs(m_local.msOf(now.addDays(kSas4SoonDays)))
    { }

    Sas4Moments momentsOf(const Sas4Facts& f)
    {
        Sas4Moments m;
        m.enabled = f.enabled;
        m.online = f.online;
        m.remainingDays = f.remainingDays;
        if (f.expiration) {
            m.hasExpiration = true;
            m.invalidExpiration = !f.expiration->isValid();
            m.expirationMs = m.invalidExpiration ? f.expiration->toMSecsSinceEpoch() : m_local.msOf(*f.expiration);
        }
        return m;
    }

    // A present expiration decides alone; the panel's day count cannot overrule it. A count of 0
    // is still running, -1 is expired.
    bool expired(const Sas4Moments& m) const
    {
        if (m.hasExpiration)
            return m.invalidExpiration || m.expirationMs <= m_nowMs;
        return m.remainingDays && *m.remainingDays < 0;
    }

    // The window excludes now and includes its end, so nobody is both expired and due soon. A
    // subscriber known only by the panel's day count is never due soon.
    bool dueWithinSoonWindow(const Sas4Moments& m) const
    {
        return m.hasExpiration && !m.invalidExpiration && m.expirationMs > m_nowMs && m.expirationMs <= m_soonEndMs;
    }

    std::optional<qint64> daysLeft(const Sas4Moments& m) const
    {
        if (m.hasExpiration)
            return daysUntilMs(m.expirationMs, m_nowMs);
        return m.remainingDays;
    }

    // The order of the tests is the rule: disabled hides everything, expired hides online, and
    // online hides soon. An enabled subscriber who is online and expires in 3 days is therefore
    // online here, while matches() still puts him in the soon list.
    S4Standing standingOf(const Sas4Moments& m) const
    {
        if (!m.enabled)
            return S4Standing::disabled;
        if (expired(m))
            return S4Standing::expired;
        if (m.online)
            return S4Standing::online;
        if (dueWithinSoonWindow(m))
            return S4Standing::soon;
        return S4Standing::active;
    }

    // `standing` has to come from standingOf() for the same moments and the same now, as the cases
    // mix both.
    bool matches(S4UsersFilter filter, const Sas4Moments& m, S4Standing standing) const
    {
        const bool live = standing == S4Standing::active || standing == S4Standing::soon;
        switch (filter) {
        case S4UsersFilter::all:
            return true;
        case S4UsersFilter::online:
            return standing == S4Standing::online;
        case S4UsersFilter::offline:
            return live && !m.online;
        case S4UsersFilter::active:
            return live || standing == S4Standing::online;
        case S4UsersFilter::soon:
            // Online or not: what matters is the date.
            return m.enabled && dueWithinSoonWindow(m);
        // Whole hours decide the edge: 168 hours ago gives -7 and is recent, 169 gives -(192 / 24)
        // = -8 and is not. The -999 keeps out anyone without a day count.
        case S4UsersFilter::recent:
            return standing == S4Standing::expired && daysLeft(m).value_or(-999) >= -kSas4RecentDays;
        case S4UsersFilter::expired:
            return standing == S4Standing::expired;
        case S4UsersFilter::disabled:
            return standing == S4Standing::disabled;
        }
        return false;
    }

    // A missing expiration sorts as 1 January 2100.
    qint64 sortKeyOf(const Sas4Subscriber& s) { return s.expiration ? m_local.msOf(*s.expiration) : farFutureMs(); }

private:
    // Must stay declared before the two instants below: members are initialised in this order, and
    // both are computed with it.
    LocalInstants m_local;
    qint64 m_nowMs = 0;
    qint64 m_soonEndMs = 0;
};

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

// Each single-subscriber call builds its own pass and converts now again, so loops over a list
// should share a Sas4Pass instead.
bool isSas4Expired(const Sas4Facts& facts, const QDateTime& now)
{
    Sas4Pass pass(now);
    return pass.expired(pass.momentsOf(facts));
}

std::optional<qint64> sas4DaysLeft(const Sas4Facts& facts, const QDateTime& now)
{
    Sas4Pass pass(now);
    return pass.daysLeft(pass.momentsOf(facts));
}

S4Standing sas4StandingOf(const Sas4Facts& facts, const QDateTime& now)
{
    Sas4Pass pass(now);
    return pass.standingOf(pass.momentsOf(facts));
}

bool matchesSas4Filter(S4UsersFilter filter, const Sas4Facts& facts, S4Standing standing, const QDateTime& now)
{
    Sas4Pass pass(now);
    return pass.matches(filter, pass.momentsOf(facts), standing);
}

// Works only on a lookup sorted as buildSas4OnlineLookup() leaves it. The id is tried first; the
// username is the fallback, found by its hash.
bool Sas4OnlineLookup::has(const Sas4Subscriber& s) const
{
    if (s.id > 0 && std::binary_search(ids.begin(), ids.end(), s.id))
        return true;
    if (usernames.empty())
        return false;
    const QString key = lookupKeyOf(s.username);
    const size_t hash = qHash(key);
    auto it = std::lower_bound(
        usernames.begin(), usernames.end(), hash, [](const auto& entry, size_t h) { return entry.first < h; });
    // Different names can share a hash, so the entries of the equal run are compared by their
    // text.
    for (; it != usernames.end() && it->first == hash; ++it)
        if (it->second == key)
            return true;
    return false;
}

Sas4OnlineLookup buildSas4OnlineLookup(const QList<Sas4OnlineSession>& sessions)
{
    Sas4OnlineLookup lookup;
    lookup.ids.reserve(size_t(sessions.size()));
    lookup.usernames.reserve(size_t(sessions.size()));
    for (const Sas4OnlineSession& s : sessions) {
        if (s.userId > 0)
            lookup.ids.push_back(s.userId);
        QString name = lookupKeyOf(s.username);
        if (!name.isEmpty()) {
            // Hashed before the move, which takes the text out of `name`.
            const size_t hash = qHash(name);
            lookup.usernames.emplace_back(hash, std::move(name));
        }
    }
    std::sort(lookup.ids.begin(), lookup.ids.end());
    std::sort(lookup.usernames.begin(), lookup.usernames.end(),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    return lookup;
}

// Counts and cards come from one walk with one lookup and one pass. The lists overlap: active
// equals online plus activeOffline, the soon card may hold online subscribers, and the recent card
// is a part of expired.
Sas4DashboardStats computeSas4DashboardStats(
    const QList<Sas4Subscriber>& subscribers, const QList<Sas4OnlineSession>& sessions, const QDateTime& now)
{
    Sas4DashboardStats stats;
    const Sas4OnlineLookup lookup = buildSas4OnlineLookup(sessions);
    Sas4Pass pass(now);
    // The cards' members by place with their sort keys.
    QList<std::pair<qint64, qsizetype>> soon;
    QList<std::pair<qint64, qsizetype>> recent;
    for (qsizetype i = 0; i < subscribers.size(); ++i) {
        const Sas4Subscriber& s = subscribers.at(i);
        const Sas4Moments m = pass.momentsOf(sas4FactsOf(s, lookup.has(s)));
        const S4Standing standing = pass.standingOf(m);
        if (pass.matches(S4UsersFilter::active, m, standing))
            ++stats.active;
        if (pass.matches(S4UsersFilter::offline, m, standing))
            ++stats.activeOffline;
        if (standing == S4Standing::online)
            ++stats.online;
        if (pass.matches(S4UsersFilter::soon, m, standing))
            soon.append({pass.sortKeyOf(s), i});
        if (standing == S4Standing::expired) {
            ++stats.expired;
            if (pass.matches(S4UsersFilter::recent, m, standing))
                recent.append({pass.sortKeyOf(s), i});
        }
    }
    // Earliest expiry first; latest first; each tie in the list's order.
    std::stable_sort(soon.begin(), soon.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_sort(recent.begin(), recent.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    stats.expiringSoon.reserve(soon.size());
    for (const auto& [key, index] : std::as_const(soon))
        stats.expiringSoon.append(index);
    stats.recentlyExpired.reserve(recent.size());
    for (const auto& [key, index] : std::as_const(recent))
        stats.recentlyExpired.append(index);
    stats.subscribers = subscribers;
    stats.all = subscribers.size();
    return stats;
}

// Indexed by the filter's numeric value, so the array has to be as long as the enumeration. One
// subscriber adds to several lists: enabled, online and due in 3 days, he counts under all,
// online, active and soon.
std::array<qint64, 8> countSas4ByFilter(
    const QList<Sas4Subscriber>& subscribers, const QList<Sas4OnlineSession>& sessions, const QDateTime& now)
{
    std::array<qint64, 8> counts{};
    const Sas4OnlineLookup lookup = buildSas4OnlineLookup(sessions);
    Sas4Pass pass(now);
    for (const Sas4Subscriber& s : subscribers) {
        const Sas4Moments m = pass.momentsOf(sas4FactsOf(s, lookup.has(s)));
        const S4Standing standing = pass.standingOf(m);
        for (const S4UsersFilter f : enumValues<S4UsersFilter>())
            if (pass.matches(f, m, standing))
                ++counts[size_t(f)];
    }
    return counts;
}

// classifyInPass() reads the enabled flag, the expiration and the days left back from these
// fields, so a change here changes the list's classification.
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

namespace {

// Rebuilds the facts from the list's view of a subscriber. A connection other than offline counts
// as online.
ElClassified classifyInPass(Sas4Pass& pass, const ElSessionLookup& lookup, const ElSubscriber& record)
{
    const ElConn conn = connectionOf(lookup, record);
    const Sas4Facts facts{record.active, conn != ElConn::offline, record.expiresAt, record.activeDaysLeft};
    const Sas4Moments m = pass.momentsOf(facts);
    const S4Standing standing = pass.standingOf(m);
    ElClassified c;
    c.standing = listStandingOf(standing);
    c.conn = conn;
    // One bit per list in a quint8, which has room for filter values 0 to 7; a filter of value 3
    // sets 1 << 3 = 8.
    for (const S4UsersFilter f : enumValues<S4UsersFilter>())
        if (pass.matches(f, m, standing))
            c.lists |= quint8(1u << int(listFilterOf(f)));
    return c;
}

} // namespace

ElClassified classifySas4ListRecord(const ElSessionLookup& lookup, const ElSubscriber& record, const QDateTime& now)
{
    Sas4Pass pass(now);
    return classifyInPass(pass, lookup, record);
}

struct Sas4ListClassifier::Kept
{
    QDate date;
    QTime time;
    Qt::TimeSpec timeSpec = Qt::LocalTime;
    std::optional<Sas4Pass> pass;
};

// The state sits behind a shared pointer, so copies of the classifier share one pass and the const
// call operator can replace it. It has no lock, so the copies must stay on one thread.
Sas4ListClassifier::Sas4ListClassifier() : m_kept(std::make_shared<Kept>()) { }

ElClassified Sas4ListClassifier::operator()(
    const ElSessionLookup& lookup, const ElSubscriber& record, const QDateTime& now) const
{
    // A list classifies all its rows at one now: known by its wall clock, which reads without a lookup.
    Kept& k = *m_kept;
    if (!k.pass || k.date != now.date() || k.time != now.time() || k.timeSpec != now.timeSpec()) {
        k.date = now.date();
        k.time = now.time();
        k.timeSpec = now.timeSpec();
        k.pass.emplace(now);
    }
    return classifyInPass(*k.pass, lookup, record);
}

const QList<ElSubscriber>& Sas4ListRecords::recordsOf(const QList<Sas4Subscriber>& subscribers)
{
    // isSharedWith() compares the data block, not the contents, so the test costs the same for any
    // length. Holding m_subscribers keeps that block alive, so its address cannot come back as
    // another list, and a change to the other copy detaches it first.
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

// Each converted list is stored with the source it was made from; a mismatched pair would make
// recordsOf() or sessionsOf() answer with the wrong rows.
void Sas4ListRecords::take(const Sas4ListViews& views)
{
    m_hasRecords = true;
    m_subscribers = views.subscribers;
    m_records = views.list.subscribers;
    m_hasSessions = true;
    m_online = views.online;
    m_sessions = views.list.sessions;
}

std::shared_ptr<const Sas4ListViews> makeSas4ListViews(
    const QList<Sas4Subscriber>& subscribers, const QList<Sas4OnlineSession>& online, const QDateTime& now)
{
    auto views = std::make_shared<Sas4ListViews>();
    views->subscribers = subscribers;
    views->online = online;
    Sas4ListRecords records;
    // Its own classifier: the screens' kept one is the UI thread's.
    views->list = ElSubscriberList::prepare(
        records.recordsOf(subscribers), records.sessionsOf(online), Sas4ListClassifier(), now);
    // Uses the same now as the list above, so that both put a subscriber on the same side of an
    // expiry.
    views->dashboard = computeSas4DashboardStats(subscribers, online, now);
    return views;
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
// The asserts compare lengths only; the casts above also depend on the order, which has to be kept
// by hand.
static_assert(enumCount<S4Standing>() == enumCount<ElStanding>());

} // namespace orvex
