// How EarthLink subscribers are classified and listed: connection, standing, days left and the
// ready-made lists as one table; the dashboard's counts and orders; the list's filters, search,
// sort and debtors; the debts per username and the saved list preferences.

#include "app/debts/debts_snapshot.h"
#include "app/earthlink/el_classify.h"
#include "app/earthlink/el_enums.h"
#include "tests/support/zone_scope.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// A fixed local noon, so expiry offsets and expected day counts give the same result on whatever
// day the tests run.
const QDateTime kNow(QDate(2026, 6, 15), QTime(12, 0));

// hours: offset of the expiry from now; none without an expiry.
ElSubscriber sub(const QString& id, const QString& status, std::optional<qint64> hours, bool online = false)
{
    // The display name repeats the id, so a search on a plain row hits both at once. Tests that
    // need to tell the two apart set displayName afterwards.
    ElSubscriber s;
    s.userId = id;
    s.displayName = id;
    s.accountStatus = status;
    // Without hours the expiry stays an empty optional, which the classifier treats differently
    // from a past date. addSecs counts real seconds, so -168 is exactly 604800 s before now.
    if (hours)
        s.expiresAt = kNow.addSecs(*hours * 3600);
    s.online = online;
    return s;
}

// Names come out in the order of kElUsersFilters, so an expected string has to list them in that
// order: "all recent expired", not "all expired recent".
QString filtersOf(const ElSubscriber& s, ElStanding standing, ElConn conn)
{
    QStringList names;
    for (ElUsersFilter f : kElUsersFilters)
        if (matchesUsersFilter(f, s, standing, conn, kNow))
            names.append(elFilterName(f));
    return names.join(u' ');
}

// A row holds a position in the full list, not a subscriber, so `all` must be the very list the
// rows were made from, in the same order.
QString idsOf(const QList<ElSubscriber>& all, const QList<ElListRow>& rows)
{
    QStringList ids;
    for (const ElListRow& r : rows)
        ids.append(all[r.index].userId);
    return ids.join(u' ');
}

QString idsOf(const QList<ElSubscriber>& list)
{
    QStringList ids;
    for (const ElSubscriber& s : list)
        ids.append(s.userId);
    return ids.join(u' ');
}

// The two keys a session can be matched by are set separately, so a test can let one match while
// the other points elsewhere.
ElActiveSession session(qint64 index, const QString& id, bool noInternet = false)
{
    ElActiveSession s;
    s.userIndex = index;
    s.userId = id;
    s.noInternet = noInternet;
    return s;
}

} // namespace

// QTest columns accept only types known to the meta-type system. The macro has to stand at global
// scope, outside the anonymous namespace, and before the first addColumn that uses the type.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestElClassify : public QObject
{
    Q_OBJECT

private slots:
    void daysUntilCutsHoursThenFloorsDays_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<qint64>("days");
        // Minutes are first cut to whole hours toward zero, then hours are divided by 24 rounding
        // down: 30 / 24 gives 1.
        QTest::newRow("30 h") << qint64(30 * 60) << qint64(1);
        QTest::newRow("5 h") << qint64(5 * 60) << qint64(0);
        // -30 min is cut to hour 0, so he still has day 0. Flooring the minutes directly would
        // give -1.
        QTest::newRow("half an hour past is hour 0") << qint64(-30) << qint64(0);
        // The second step rounds down, not toward zero: -5 / 24 becomes -1, so an expiry a few
        // hours back is already a negative day.
        QTest::newRow("-5 h") << qint64(-5 * 60) << qint64(-1);
        QTest::newRow("-30 h") << qint64(-30 * 60) << qint64(-2);
        QTest::newRow("-168 h") << qint64(-168 * 60) << qint64(-7);
        // The 59 minutes vanish in the cut to -168 h, which is exactly -7 days. One minute more
        // makes -169 h, and -7.04 floors to -8.
        QTest::newRow("-168 h 59 min") << qint64(-168 * 60 - 59) << qint64(-7);
        QTest::newRow("-169 h") << qint64(-169 * 60) << qint64(-8);
    }
    void daysUntilCutsHoursThenFloorsDays()
    {
        QFETCH(qint64, minutes);
        QFETCH(qint64, days);
        QCOMPARE(daysUntil(kNow.addSecs(minutes * 60), kNow), days);
    }

    // Days left count real hours: across a change of offset a week of wall time is not 168 of them.
    // A pass reads local times through offsets kept per day, and must give what one subscriber
    // alone gives, for him and for a crowd expiring every 20 minutes around the change.
    void daysLeftAcrossAClockChange_data()
    {
        QTest::addColumn<QDateTime>("expiry");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<QString>("lists");
        // These values are made in the machine's own zone and serve only to carry a date and a
        // wall time to the test, which builds them again in the zone under test.
        const auto at = [](int month, int day, int hour) { return QDateTime(QDate(2026, month, day), QTime(hour, 0)); };
        // The clock goes back on 25 October 2026. From 24 October 12:00 (10:00 UTC) to 31 October
        // 12:00 (11:00 UTC) is 169 h, which floors to -8 and misses the recent list by one hour.
        QTest::newRow("autumn: a wall week back is 169 h, not recent")
            << at(10, 24, 12) << at(10, 31, 12) << qint64(-8) << u"all expired"_s;
        // The clock goes forward on 29 March 2026. 28 March 12:00 and 4 April 13:00 are both 11:00
        // UTC, so exactly 168 h lie between them and -7 still counts as recent.
        QTest::newRow("spring: 169 wall hours back are 168 h, recent")
            << at(3, 28, 12) << at(4, 4, 13) << qint64(-7) << u"all recent expired"_s;
        // 24 October 13:00 and 25 October 12:00 are both 11:00 UTC, a full 24 h apart although the
        // wall clock shows 23.
        QTest::newRow("autumn: 23 wall hours ahead are a day")
            << at(10, 25, 12) << at(10, 24, 13) << qint64(1) << u"all offline active"_s;
        // 28 March 12:00 is 11:00 UTC and 29 March 12:00 is 10:00 UTC: 23 real hours, hence day 0.
        QTest::newRow("spring: 24 wall hours ahead are not")
            << at(3, 29, 12) << at(3, 28, 12) << qint64(0) << u"all offline active"_s;
    }
    void daysLeftAcrossAClockChange()
    {
        QFETCH(QDateTime, expiry);
        QFETCH(QDateTime, now);
        QFETCH(qint64, days);
        QFETCH(QString, lists);
        // The rule string sets Central European time with its last-Sunday changes in March and
        // October. It must be in force before the local times below are made.
        const test::ZoneScope scope("CET-1CEST,M3.5.0,M10.5.0/3");
        // Made again in the zone: a local time keeps the offset it was made with.
        const QDateTime localNow(now.date(), now.time());
        // "Disconnected" is a status the classifier has no rule for, so the date alone decides
        // between active and expired. The expiry is set by hand because sub() would count it from
        // kNow.
        ElSubscriber s = sub(u"z"_s, u"Disconnected"_s, std::nullopt);
        s.expiresAt = QDateTime(expiry.date(), expiry.time());
        QCOMPARE(subscriberDaysLeft(s, localNow), days);
        // The counts are indexed by the filter's enum value. With one subscriber a count of 1
        // means he is on that list, so the names rebuilt from the counts are his lists.
        const std::array<qint64, 8> counts = countSubscribersByFilter({s}, {}, localNow);
        QStringList names;
        for (ElUsersFilter f : kElUsersFilters)
            if (counts[size_t(f)] == 1)
                names.append(elFilterName(f));
        QCOMPARE(names.join(u' '), lists);
        // The dashboard must draw the same -7 day line as the list filter, so he appears there
        // exactly when the row expects "recent".
        QCOMPARE(computeDashboardStats({s}, {}, localNow).recentlyExpired.size(), lists.contains(u"recent") ? 1 : 0);

        // One pass serves the whole loop, so offsets it kept for a day are used again for later
        // expiries on that day. A new pass per subscriber would not put that reuse to the test.
        ElClassifyPass pass(localNow);
        const ElSessionLookup lookup;
        // Eighteen days around the expiry take in the change in every row, in about 1300 steps.
        // addSecs moves in real time, so the loop visits the repeated autumn hour twice and steps
        // over the skipped spring hour.
        for (QDateTime t = s.expiresAt->addDays(-9); t < s.expiresAt->addDays(9); t = t.addSecs(20 * 60)) {
            ElSubscriber other = s;
            other.expiresAt = t;
            QCOMPARE(pass.daysLeft(other), subscriberDaysLeft(other, localNow));
            QCOMPARE(pass.classify(lookup, other).lists, classifyElSubscriber(lookup, other, localNow).lists);
            // The key is the true instant, not the wall time: the two 02:20s of the autumn night
            // must differ by 3600000 ms.
            QCOMPARE(pass.expiryKey(other), t.toMSecsSinceEpoch());
        }
    }

    // One subscriber, his sessions and flags -> connection, standing, days left and lists.
    void classification_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<qint64>>("hours"); // expiry offset
        // Days left as the subscriber's row states them. The rows without an expiry date show when
        // they count.
        QTest::addColumn<std::optional<qint64>>("activeDays");
        QTest::addColumn<QString>("flags"); // o online, n no internet, b blocked, i inactive
        QTest::addColumn<QString>("session_kind"); // "", "index", "id", "id-nonet"
        // The enums travel as int, which QTest can store and print without registering them as
        // meta types.
        QTest::addColumn<int>("conn");
        QTest::addColumn<int>("standing");
        QTest::addColumn<QString>("lists");
        using O = std::optional<qint64>;
        const int off = int(ElConn::offline), on = int(ElConn::online), nonet = int(ElConn::noNet);
        QTest::newRow("active, offline") << u"Active"_s << O(240) << O() << u""_s << u""_s << off
                                         << int(ElStanding::active) << u"all offline active"_s;
        // With no session to go by, the row's own online flag decides.
        QTest::newRow("row says online, no session") << u"Active"_s << O(240) << O() << u"o"_s << u""_s << on
                                                     << int(ElStanding::online) << u"all online active"_s;
        // A session outweighs an offline row. Its id is "other", so the match rests on user index
        // 42 alone.
        QTest::newRow("row says offline, session by index") << u"Active"_s << O(240) << O() << u""_s << u"index"_s << on
                                                            << int(ElStanding::online) << u"all online active"_s;
        // Here the session's index is 0 and its id is " ALI99 ", so it is found only because ids
        // are compared trimmed and without regard to case.
        QTest::newRow("session by id, any case") << u"Active"_s << O(240) << O() << u""_s << u"id"_s << on
                                                 << int(ElStanding::online) << u"all online active"_s;
        // Connected without internet is a third state: he is on neither the online nor the offline
        // list, and his standing is plain active.
        QTest::newRow("session without internet") << u"Active"_s << O(240) << O() << u"o"_s << u"id-nonet"_s << nonet
                                                  << int(ElStanding::active) << u"all active"_s;
        QTest::newRow("row without internet, no session")
            << u"Active"_s << O(240) << O() << u"n"_s << u""_s << nonet << int(ElStanding::active) << u"all active"_s;
        QTest::newRow("row without internet beats the session") << u"Active"_s << O(240) << O() << u"n"_s << u"index"_s
                                                                << nonet << int(ElStanding::active) << u"all active"_s;
        // -48 h would be -2 days, yet an expiring status keeps him active and soon instead of
        // expired.
        QTest::newRow("expiring with a past date: the status wins")
            << u"Expiring Soon"_s << O(-48) << O() << u""_s << u""_s << off << int(ElStanding::soon)
            << u"all offline active soon"_s;
        // The standing becomes online, but the expiring-soon list looks at the status and keeps
        // him as well.
        QTest::newRow("expiring and online") << u"Expiring"_s << O(24) << O() << u"o"_s << u""_s << on
                                             << int(ElStanding::online) << u"all online active soon"_s;
        // Days left 10 are at least -7: the recent list takes him too.
        QTest::newRow("suspended with a future date") << u"Suspended"_s << O(240) << O() << u""_s << u""_s << off
                                                      << int(ElStanding::expired) << u"all recent expired"_s;
        // The date would give -10 days. An active status is believed over it, so he is not listed
        // as expired.
        QTest::newRow("active status with a past date") << u"Active"_s << O(-240) << O() << u""_s << u""_s << off
                                                        << int(ElStanding::active) << u"all offline active"_s;
        // When the status says nothing known, a past date makes him expired. Exactly -168 h is -7
        // days, the last value that is still recent.
        QTest::newRow("unknown status, past date, 168 h ago")
            << u"Disconnected"_s << O(-168) << O() << u""_s << u""_s << off << int(ElStanding::expired)
            << u"all recent expired"_s;
        QTest::newRow("expired 169 h ago")
            << u"Expired"_s << O(-169) << O() << u""_s << u""_s << off << int(ElStanding::expired) << u"all expired"_s;
        // Without a date the stated days left stand in for it, and -3 falls within the recent
        // range.
        QTest::newRow("expired, no date, -3 days left") << u"Expired"_s << O() << O(-3) << u""_s << u""_s << off
                                                        << int(ElStanding::expired) << u"all recent expired"_s;
        // With neither date nor days he is expired by status, but nothing shows it was lately, so
        // the recent list leaves him out.
        QTest::newRow("expired, no date, no days")
            << u"Expired"_s << O() << O() << u""_s << u""_s << off << int(ElStanding::expired) << u"all expired"_s;
        QTest::newRow("unknown status, no date: not expired")
            << u""_s << O() << O() << u""_s << u""_s << off << int(ElStanding::active) << u"all offline active"_s;
        // Being blocked overrides the standing and takes him off the online and active lists,
        // although his connection is still reported as online.
        QTest::newRow("blocked and online") << u"Active"_s << O(240) << O() << u"ob"_s << u"index"_s << on
                                            << int(ElStanding::disabled) << u"all disabled"_s;
        QTest::newRow("blocked and expiring stays in expiring soon")
            << u"Expiring"_s << O(24) << O() << u"b"_s << u""_s << off << int(ElStanding::disabled)
            << u"all soon disabled"_s;
        QTest::newRow("not user-active") << u"Active"_s << O(240) << O() << u"i"_s << u""_s << off
                                         << int(ElStanding::disabled) << u"all disabled"_s;
    }
    void classification()
    {
        QFETCH(QString, status);
        QFETCH(std::optional<qint64>, hours);
        QFETCH(std::optional<qint64>, activeDays);
        QFETCH(QString, flags);
        QFETCH(QString, session_kind);
        QFETCH(int, conn);
        QFETCH(int, standing);
        QFETCH(QString, lists);

        // The mixed-case id makes the " ALI99 " session a real test of matching without case.
        ElSubscriber s = sub(u"Ali99"_s, status, hours, flags.contains(u'o'));
        s.userIndex = 42;
        s.activeDaysLeft = activeDays;
        s.noInternet = flags.contains(u'n');
        s.blocked = flags.contains(u'b');
        s.active = !flags.contains(u'i');
        // A stranger's session is always present, so the rows named "no session" also prove that
        // an unrelated session does not match.
        QList<ElActiveSession> sessions{session(7, u"someone"_s)};
        if (session_kind == u"index")
            sessions.append(session(42, u"other"_s));
        else if (session_kind.startsWith(u"id"))
            sessions.append(session(0, u" ALI99 "_s, session_kind.endsWith(u"nonet")));

        // The order matters: the connection comes first, the standing needs to know whether it is
        // online, and the filters take both results.
        const ElConn c = connectionOf(buildSessionLookup(sessions), s);
        QCOMPARE(int(c), conn);
        const ElStanding st = standingOf(s, c == ElConn::online, kNow);
        QCOMPARE(int(st), standing);
        QCOMPARE(filtersOf(s, st, c), lists);
        // The counts of the lists sheet are the same rule.
        const std::array<qint64, 8> counts = countSubscribersByFilter({s}, sessions, kNow);
        // The expected text is split into whole names, and the lists a row does not name must
        // count 0, so an extra list fails as well as a lacking one.
        for (ElUsersFilter f : kElUsersFilters)
            QCOMPARE(counts[size_t(f)], lists.split(u' ').contains(elFilterName(f)) ? 1 : 0);
    }

    void sessionLookupFollowsANewList()
    {
        QList<ElActiveSession> sessions{session(1, u"a"_s)};
        // Only the id is set. He is in the second list alone, so a lookup left over from the first
        // one would still report him offline.
        const ElSubscriber b = [] {
            ElSubscriber s;
            s.userId = u"b"_s;
            return s;
        }();
        QCOMPARE(connectionOf(sessionLookupOf(sessions), b), ElConn::offline);
        // A new list of the same length that the session replaced the old one with.
        sessions = {session(2, u"B"_s)};
        QCOMPARE(connectionOf(sessionLookupOf(sessions), b), ElConn::online);
    }

    void dashboardStats()
    {
        // The input order differs from the expected one on purpose (late before early, two days
        // before one day), so the lists below pass only if they are really sorted.
        QList<ElSubscriber> subs{
            sub(u"on1"_s, u"Active"_s, 500, true),
            sub(u"off1"_s, u"Active"_s, 500),
            sub(u"soon_late"_s, u"Expiring"_s, 60),
            sub(u"soon_early"_s, u"Expiring"_s, 10, true),
            sub(u"soon_nodate"_s, u"Expiring"_s, std::nullopt),
            sub(u"exp_2d"_s, u"Expired"_s, -48),
            sub(u"exp_1d"_s, u"Expired"_s, -24),
            sub(u"exp_old"_s, u"Expired"_s, -400),
            sub(u"exp_nodate"_s, u"Expired"_s, std::nullopt),
            sub(u"blocked_on"_s, u"Active"_s, 500, true),
        };
        // exp_nodate has no date, so these -3 days are what brings him into the recently expired
        // list.
        subs[8].activeDaysLeft = -3;
        // blocked_on is active and online, yet he counts in `all` and in none of the other totals:
        // 11 is 6 active, 4 expired and him.
        subs[9].blocked = true;
        subs.append(sub(u"nonet"_s, u"Active"_s, 500));
        subs.last().noInternet = true;

        const EarthlinkDashboardStats st = computeDashboardStats(subs, {}, kNow);
        QCOMPARE(st.all, 11);
        QCOMPARE(st.active, 6); // on1 off1 three soon nonet
        QCOMPARE(st.online, 2); // on1 soon_early
        // The active six are 2 online, 3 offline and nonet, who is in neither group. Active minus
        // online would therefore be wrong here.
        QCOMPARE(st.activeOffline, 3); // off1 soon_late soon_nodate
        // exp_old, 400 h ago, is -17 days: counted as expired but too old for the recent list.
        QCOMPARE(st.expired, 4);
        // The earliest expiry leads, and a subscriber without a date goes last.
        QCOMPARE(idsOf(st.expiringSoon), u"soon_early soon_late soon_nodate"_s);
        // The latest expiry leads, and here the one without a date comes first.
        QCOMPARE(idsOf(st.recentlyExpired), u"exp_nodate exp_1d exp_2d"_s);

        const EarthlinkDashboardStats empty = computeDashboardStats({}, {}, kNow);
        QCOMPARE(empty.all, 0);
        QCOMPARE(empty.active, 0);
        QVERIFY(empty.expiringSoon.isEmpty());
    }

    void listRows_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("sort");
        QTest::addColumn<bool>("byPlan");
        QTest::addColumn<bool>("debtors");
        QTest::addColumn<QString>("ids");
        const int none = int(ElListPrefs::ExpirySort::none), asc = int(ElListPrefs::ExpirySort::asc),
                  desc = int(ElListPrefs::ExpirySort::desc);
        const int all = int(ElUsersFilter::all), expired = int(ElUsersFilter::expired);
        QTest::newRow("all keeps the session's order")
            << all << u""_s << none << false << false << u"ali99 x1 e_late e_early e_none zed"_s;
        // The expired list has an order of its own when no sort is chosen: -100 h comes before -10
        // h although the session lists them the other way round.
        QTest::newRow("expired, no sort: earliest first, none last")
            << expired << u""_s << none << false << false << u"e_early e_late e_none"_s;
        // Descending is the full mirror of ascending, so the one without a date moves to the
        // front.
        QTest::newRow("expired, desc: none first")
            << expired << u""_s << desc << false << false << u"e_none e_late e_early"_s;
        QTest::newRow("all by expiry ascending")
            << all << u""_s << asc << false << false << u"e_early e_late x1 ali99 zed e_none"_s;
        // Plans are grouped without regard to case, so "Basic" and "basic" are one group: e_early
        // (-100 h) and x1 (200 h). Then comes Fiber with -10, 300 and 400 h, then zz.
        QTest::newRow("by plan, then expiry")
            << all << u""_s << asc << true << false << u"e_early x1 e_late ali99 zed e_none"_s;
        // The query is trimmed and compared without case. ali99 matches by id, and zed by his
        // display name "Ali Hassan".
        QTest::newRow("search ALI finds id and name") << all << u" ALI "_s << none << false << false << u"ali99 zed"_s;
        QTest::newRow("search a mobile") << all << u"0770"_s << none << false << false << u"x1"_s;
        QTest::newRow("debtors only") << all << u""_s << none << false << true << u"ali99"_s;
    }
    void listRows()
    {
        QFETCH(int, filter);
        QFETCH(QString, query);
        QFETCH(int, sort);
        QFETCH(bool, byPlan);
        QFETCH(bool, debtors);
        QFETCH(QString, ids);
        QList<ElSubscriber> subs{
            sub(u"ali99"_s, u"Active"_s, 300),
            sub(u"x1"_s, u"Active"_s, 200),
            sub(u"e_late"_s, u"Expired"_s, -10),
            sub(u"e_early"_s, u"Expired"_s, -100),
            sub(u"e_none"_s, u"Expired"_s, std::nullopt),
            sub(u"zed"_s, u"Active"_s, 400),
        };
        subs[1].mobile = u"07701234567"_s;
        subs[5].displayName = u"Ali Hassan"_s;
        // Matched to the subscribers by position, so a change in the order or number of subs has
        // to be repeated here.
        const QStringList plans{u"Fiber"_s, u"basic"_s, u"Fiber"_s, u"Basic"_s, u"zz"_s, u"Fiber"_s};
        for (int i = 0; i < subs.size(); ++i)
            subs[i].accountName = plans[i];
        // Keyed by username. A subscriber without an entry is no debtor, which leaves ali99 alone
        // when debtorsOnly is set.
        const QHash<QString, qint64> debts{{u"ali99"_s, 5000}};
        ElListPrefs prefs;
        prefs.sort = ElListPrefs::ExpirySort(sort);
        prefs.byPlan = byPlan;
        prefs.debtorsOnly = debtors;
        const QList<ElListRow> rows
            = visibleElRows(subs, buildSessionLookup({}), debts, ElUsersFilter(filter), query, prefs, kNow);
        QCOMPARE(idsOf(subs, rows), ids);
    }

    void debtsPerUsernameMergeTheSuffix()
    {
        QList<Debtor> debtors(4);
        debtors[0].username = u"user1"_s;
        debtors[0].totalDebtFull = 5000;
        debtors[1].username = u"user1~2"_s;
        debtors[1].totalDebtFull = 2500;
        debtors[2].username = u"a~b~12"_s;
        debtors[2].totalDebtFull = 100;
        debtors[3].username = u"user1~x"_s;
        debtors[3].totalDebtFull = 1;
        // A tilde followed by digits at the end is cut off before summing: user1 and user1~2 give
        // 5000 + 2500 = 7500. Only the last such part goes, so a~b~12 becomes a~b, and ~x is kept
        // because it is no number.
        const QHash<QString, qint64> sums = elDebtsByUser(debtors, true);
        QCOMPARE(sums.value(u"user1"_s), 7500);
        QCOMPARE(sums.value(u"a~b"_s), 100);
        QCOMPARE(sums.value(u"user1~x"_s), 1);
        // The own system's debts are no EarthLink debts.
        QVERIFY(elDebtsByUser(debtors, false).isEmpty());
    }

    void listPrefs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("sort");
        QTest::addColumn<bool>("byPlan");
        QTest::addColumn<bool>("debtors");
        QTest::newRow("written form") << u"{\"exp\":\"desc\",\"plan\":true,\"debtors\":true}"_s
                                      << int(ElListPrefs::ExpirySort::desc) << true << true;
        // The flags accept nothing but a JSON true: the text "true" and the number 1 both read as
        // false, and an order that is not known falls back to none.
        QTest::newRow("unknown order, truthy texts") << u"{\"exp\":\"up\",\"plan\":\"true\",\"debtors\":1}"_s
                                                     << int(ElListPrefs::ExpirySort::none) << false << false;
        QTest::newRow("not json") << u"{exp"_s << int(ElListPrefs::ExpirySort::none) << false << false;
        // Valid JSON that is not an object gives the same defaults as text that cannot be parsed.
        QTest::newRow("a list") << u"[1]"_s << int(ElListPrefs::ExpirySort::none) << false << false;
    }
    void listPrefs()
    {
        QFETCH(QString, text);
        QFETCH(int, sort);
        QFETCH(bool, byPlan);
        QFETCH(bool, debtors);
        const ElListPrefs p = readElListPrefs(text);
        QCOMPARE(int(p.sort), sort);
        QCOMPARE(p.byPlan, byPlan);
        QCOMPARE(p.debtorsOnly, debtors);
        // Whatever was read, bad input included, must come back equal after being written and read
        // again.
        QCOMPARE(readElListPrefs(writeElListPrefs(p)), p);
    }
};

// Runs on a core application without a display. The test class has Q_OBJECT inside a .cpp, so the
// moc output must be included after it.
QTEST_GUILESS_MAIN(TestElClassify)
#include "tst_el_classify.moc"
