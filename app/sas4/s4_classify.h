#pragma once

// How a SAS4 subscriber is classified: his connection (his own flag or an online session), his
// standing from his enabled flag and expiration, his days to expiry and the ready-made lists he
// belongs to. The dashboard, the lists sheet, the list and the page count with these, so that a
// number on one screen is the length of the list another opens. The list reuses EarthLink's
// kept list over a view of each subscriber (`sas4ListRecord`), classified by the same rule.

#include "app/base/enums.h"
#include "app/earthlink/el_classify.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_subscriber_list.h"
#include "app/sas4/s4_enums.h"
#include "app/sas4/s4_records.h"

#include <QDateTime>
#include <QHash>
#include <QList>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvex {

struct Debtor;

// Due within this many days counts as expiring soon, as the own system's default window.
inline constexpr int kSas4SoonDays = 7;
// Expired within this many days counts as recently expired.
inline constexpr int kSas4RecentDays = 7;

// First and last name joined by a blank and trimmed, else the username.
QString sas4DisplayName(const Sas4Subscriber& subscriber);

// What the rule reads of a subscriber.
struct Sas4Facts
{
    bool enabled = true;
    bool online = false;
    std::optional<QDateTime> expiration;
    std::optional<qint64> remainingDays;
};
Sas4Facts sas4FactsOf(const Sas4Subscriber& subscriber, bool online);

// Expired: the expiration is now or past; without one, the panel's days left below 0.
bool isSas4Expired(const Sas4Facts& facts, const QDateTime& now);
std::optional<qint64> sas4DaysLeft(const Sas4Facts& facts, const QDateTime& now);
S4Standing sas4StandingOf(const Sas4Facts& facts, const QDateTime& now);
bool matchesSas4Filter(S4UsersFilter filter, const Sas4Facts& facts, S4Standing standing, const QDateTime& now);

// Online by the session lists: user ids above 0 and trimmed, lower-cased usernames. Both are kept
// sorted (the names by their hash), which builds and answers thousands at a time without a set's
// allocations.
struct Sas4OnlineLookup
{
    std::vector<qint64> ids;
    std::vector<std::pair<size_t, QString>> usernames;
    bool has(const Sas4Subscriber& s) const;
};
Sas4OnlineLookup buildSas4OnlineLookup(const QList<Sas4OnlineSession>& sessions);

struct Sas4DashboardStats
{
    qint64 all = 0;
    qint64 active = 0;
    qint64 online = 0;
    qint64 activeOffline = 0;
    qint64 expired = 0;
    // The two cards' members as places in `subscribers` (the counted list itself, shared, so that
    // thousands of records are not copied): earliest expiry first; latest first.
    QList<Sas4Subscriber> subscribers;
    QList<qsizetype> expiringSoon;
    QList<qsizetype> recentlyExpired;
};
Sas4DashboardStats computeSas4DashboardStats(
    const QList<Sas4Subscriber>& subscribers, const QList<Sas4OnlineSession>& sessions, const QDateTime& now);
// How many subscribers each list holds (by `S4UsersFilter`).
std::array<qint64, 8> countSas4ByFilter(
    const QList<Sas4Subscriber>& subscribers, const QList<Sas4OnlineSession>& sessions, const QDateTime& now);

// The view of a subscriber and of an online session that EarthLink's list and card read: the
// username as user id, the panel id as user index, the plan as account name.
ElSubscriber sas4ListRecord(const Sas4Subscriber& subscriber);
ElActiveSession sas4ListSession(const Sas4OnlineSession& session);
// The list's classifier over those views: the SAS4 rule, its lists under EarthLink's filter bits
// (the two filters name the same lists in the same order).
ElClassified classifySas4ListRecord(const ElSessionLookup& lookup, const ElSubscriber& record, const QDateTime& now);
// The same classifier for a whole list: the rows handed with one now share its converted instants
// (copies share them too), so a list of thousands asks the time-zone database a few times, not per row.
class Sas4ListClassifier
{
public:
    Sas4ListClassifier();
    ElClassified operator()(const ElSessionLookup& lookup, const ElSubscriber& record, const QDateTime& now) const;

private:
    struct Kept;
    std::shared_ptr<Kept> m_kept;
};

struct Sas4ListViews;

// The views of the session's lists, made again only when the session holds another list, so that
// the kept list finds the same records (their shared data) and keeps what it made of them.
class Sas4ListRecords
{
public:
    const QList<ElSubscriber>& recordsOf(const QList<Sas4Subscriber>& subscribers);
    const QList<ElActiveSession>& sessionsOf(const QList<Sas4OnlineSession>& sessions);
    // The views made with a refresh's lists: those lists then convert nothing.
    void take(const Sas4ListViews& views);

private:
    QList<Sas4Subscriber> m_subscribers;
    QList<ElSubscriber> m_records;
    bool m_hasRecords = false;
    QList<Sas4OnlineSession> m_online;
    QList<ElActiveSession> m_sessions;
    bool m_hasSessions = false;
};

// What the SAS4 screens make of a refresh's lists, made in a worker as the refresh ends so that the
// UI thread only shows it: the list's views of the subscribers and sessions with their
// classification and sort keys (`list`), and the dashboard's figures. A screen takes it only for
// the lists it was made of.
struct Sas4ListViews
{
    QList<Sas4Subscriber> subscribers;
    QList<Sas4OnlineSession> online;
    ElListPrepared list;
    Sas4DashboardStats dashboard;

    bool madeOf(const QList<Sas4Subscriber>& s, const QList<Sas4OnlineSession>& o) const
    {
        return subscribers.isSharedWith(s) && online.isSharedWith(o);
    }
};
std::shared_ptr<const Sas4ListViews> makeSas4ListViews(
    const QList<Sas4Subscriber>& subscribers, const QList<Sas4OnlineSession>& online, const QDateTime& now);

ElUsersFilter listFilterOf(S4UsersFilter filter);
S4UsersFilter sas4FilterOf(ElUsersFilter filter);
ElStanding listStandingOf(S4Standing standing);

// Debt per username in whole dinars of the debts held, while they are a panel page's.
QHash<QString, qint64> sas4DebtsByUser(const QList<Debtor>& debtors, bool panelDebts);

} // namespace orvex
