#pragma once

// How an EarthLink subscriber is classified: his connection from the active sessions, his standing,
// his days to expiry and the ready-made lists he belongs to. The dashboard, the lists sheet, the
// subscriber list and page all count with these, so that a number on one screen is the length of
// the list another opens.

#include "app/base/enums.h"
#include "app/base/local_instants.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_records.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace orvex {

struct Debtor;

// The ready-made lists (`ElUsersFilter`, app/base/enums.h), in this order.
inline constexpr std::array<ElUsersFilter, 8> kElUsersFilters
    = {ElUsersFilter::all, ElUsersFilter::online, ElUsersFilter::offline, ElUsersFilter::active, ElUsersFilter::soon,
        ElUsersFilter::recent, ElUsersFilter::expired, ElUsersFilter::disabled};
// The order of the list's chips and the lists sheet: all first, then the active ones.
inline constexpr std::array<ElUsersFilter, 8> kElFilterChipOrder
    = {ElUsersFilter::all, ElUsersFilter::active, ElUsersFilter::online, ElUsersFilter::offline, ElUsersFilter::soon,
        ElUsersFilter::recent, ElUsersFilter::expired, ElUsersFilter::disabled};

QString elFilterName(ElUsersFilter filter);
std::optional<ElUsersFilter> elFilterFromName(const QString& name);
QString elFilterLabel(ElUsersFilter filter, const QString& language);
QString elStandingLabel(ElStanding standing, const QString& language);
QString elConnLabel(ElConn conn, const QString& language);

// The account status lower-cased with every space removed.
QString normalizedStatus(const ElSubscriber& subscriber);
// The status decides first ("suspend", "expired" yes; "active", "expiring" no), then the expiry date
// (none: not expired).
bool isSubscriberExpired(const ElSubscriber& subscriber, const QDateTime& now);
// Whole days to a date: the whole hours to it (toward zero), then divided by 24 toward minus infinity.
qint64 daysUntil(const QDateTime& date, const QDateTime& now);
// Days to expiry; without a date EarthLink's active days left (possibly none).
std::optional<qint64> subscriberDaysLeft(const ElSubscriber& subscriber, const QDateTime& now);

// A name as the session lookups key it, trimmed and lower-cased; the text itself (no copy made)
// when it is so already, as most are.
QString lookupKeyOf(const QString& name);

// Which subscribers have a session, and whether it has internet: by user index (above 0) and by
// trimmed, lower-cased user id, each to the session's no-internet flag.
struct ElSessionLookup
{
    QHash<qint64, bool> byIndex;
    QHash<QString, bool> byId;
};
ElSessionLookup buildSessionLookup(const QList<ElActiveSession>& sessions);
// The lookup of a list, kept in one slot for every caller: the same list (its shared data) gives the
// kept lookup without a rebuild.
const ElSessionLookup& sessionLookupOf(const QList<ElActiveSession>& sessions);

ElConn connectionOf(const ElSessionLookup& lookup, const ElSubscriber& subscriber);
ElStanding standingOf(const ElSubscriber& subscriber, bool online, const QDateTime& now);
bool matchesUsersFilter(
    ElUsersFilter filter, const ElSubscriber& subscriber, ElStanding standing, ElConn conn, const QDateTime& now);

// One subscriber's standing, connection and the ready-made lists he is in (bit 1 << list), his
// status read once: what a big list keeps per row so that a filter change classifies nobody again.
struct ElClassified
{
    ElStanding standing = ElStanding::active;
    ElConn conn = ElConn::offline;
    quint8 lists = 0;
    bool inList(ElUsersFilter filter) const { return (lists >> int(filter)) & 1; }
};
ElClassified classifyElSubscriber(const ElSessionLookup& lookup, const ElSubscriber& subscriber, const QDateTime& now);

// The same rule for many subscribers at one now: the now converted once and each expiry read
// through local offsets kept per day, so that thousands of rows ask the time-zone database a few
// times rather than once or more each. Keep one for one pass (the zone may change between passes).
class ElClassifyPass
{
public:
    // `one` converts each time directly: for a single record the kept offsets would ask more than they save.
    enum class Records { one, many };
    explicit ElClassifyPass(const QDateTime& now, Records records = Records::many);

    ElClassified classify(const ElSessionLookup& lookup, const ElSubscriber& subscriber);
    std::optional<qint64> daysLeft(const ElSubscriber& subscriber);
    // Whether the expiry lies before now (none: no), as QDateTime orders them.
    bool expiryBeforeNow(const ElSubscriber& subscriber);
    // The expiry as milliseconds since the epoch; a missing one as 1 January 2100.
    qint64 expiryKey(const ElSubscriber& subscriber);

private:
    qint64 msOf(const QDateTime& time);

    std::optional<LocalInstants> m_local;
    bool m_nowValid = false;
    qint64 m_nowMs = 0;
};

// How many subscribers each list holds (a subscriber counts in every list he is in).
std::array<qint64, 8> countSubscribersByFilter(
    const QList<ElSubscriber>& subscribers, const QList<ElActiveSession>& sessions, const QDateTime& now);

struct EarthlinkDashboardStats
{
    qint64 all = 0;
    qint64 active = 0;
    qint64 online = 0;
    qint64 activeOffline = 0;
    qint64 expired = 0;
    // Earliest expiry first (none last); latest first (none first).
    QList<ElSubscriber> expiringSoon;
    QList<ElSubscriber> recentlyExpired;
};
EarthlinkDashboardStats computeDashboardStats(
    const QList<ElSubscriber>& subscribers, const QList<ElActiveSession>& sessions, const QDateTime& now);

// The saved sort and filter of the subscriber list ("el_users_prefs_v1").
struct ElListPrefs
{
    enum class ExpirySort { none, asc, desc };
    ExpirySort sort = ExpirySort::none;
    bool byPlan = false;
    bool debtorsOnly = false;

    bool isDefault() const { return sort == ExpirySort::none && !byPlan && !debtorsOnly; }
    bool operator==(const ElListPrefs&) const = default;
};
// Unreadable text gives the default.
ElListPrefs readElListPrefs(const QString& text);
QString writeElListPrefs(const ElListPrefs& prefs);

struct ElListRow
{
    qsizetype index = 0; // into the session's subscribers
    ElStanding standing = ElStanding::active;
    ElConn conn = ElConn::offline;
};

// What the list shows: the subscribers of the filter, of the debtors when asked, matching the
// query (user id or display name ignoring case, or the mobile), sorted as the prefs and the filter
// say. `debts` holds the usernames with a debt above 0.
QList<ElListRow> visibleElRows(const QList<ElSubscriber>& subscribers, const ElSessionLookup& lookup,
    const QHash<QString, qint64>& debts, ElUsersFilter filter, const QString& query, const ElListPrefs& prefs,
    const QDateTime& now);
// Whether a subscriber matches a query already trimmed and lower-cased.
bool elMatchesQuery(const ElSubscriber& subscriber, const QString& loweredQuery);

// EarthLink debt per username in whole dinars: the debtor rows of a panel account summed under the
// username without its "~n" suffix; empty while the debts held are not a panel account's.
QHash<QString, qint64> elDebtsByUser(const QList<Debtor>& debtors, bool panelDebts);

} // namespace orvex
