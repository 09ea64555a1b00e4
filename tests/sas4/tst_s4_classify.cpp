// The SAS4 rule over subscriber records: the standing and the ready-made lists from the enabled
// flag, the connection and the expiration (or the panel's days left without one), the dashboard's
// figures, and the list's stored sort and filter.

#include "app/base/local_instants.h"
#include "app/earthlink/el_enums.h"
#include "app/sas4/s4_classify.h"
#include "app/sas4/s4_enums.h"
#include "app/sas4/s4_list_prefs.h"
#include "tests/support/zone_scope.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Every expiration built by sub is counted from this fixed moment, and it is handed to each call
// as the current time, so the results do not depend on the day the tests run.
const QDateTime kNow(QDate(2026, 12, 1), QTime(12, 0));

// Builds one record relative to kNow. A negative number of minutes lies in the past and zero is
// kNow itself; without a number the expiration is left as a new record has it, which is how the
// rows without a date are made.
Sas4Subscriber sub(const QString& name, std::optional<qint64> expiresInMinutes, bool enabled = true,
    bool online = false, std::optional<qint64> remaining = std::nullopt)
{
    Sas4Subscriber s;
    // The same name gives the same id, and the added 1 keeps it within 1 to 100000, so it is not
    // 0. Two names could share an id, so a test that matches by id sets its own.
    s.id = qHash(name) % 100000 + 1;
    s.username = name;
    s.enabled = enabled;
    s.online = online;
    if (expiresInMinutes)
        s.expiration = kNow.addSecs(*expiresInMinutes * 60);
    s.remainingDays = remaining;
    return s;
}

// One day in minutes, the unit sub takes. 3 * kDay is 4320 minutes, which sub turns into 259200
// seconds.
constexpr qint64 kDay = 24 * 60;

// Joins the names of the lists that hold the subscriber in the order enumValues gives them, so an
// expected text must follow the enum's order: "offline active soon" matches and "active offline
// soon" would not. The filter for all is left out, so the expected texts do not name it.
QString listsOf(const Sas4Facts& facts)
{
    const S4Standing standing = sas4StandingOf(facts, kNow);
    QStringList names;
    for (const S4UsersFilter f : enumValues<S4UsersFilter>())
        if (f != S4UsersFilter::all && matchesSas4Filter(f, facts, standing, kNow))
            names.append(enumName(f));
    return names.join(u' ');
}

} // namespace

// Registers the record as a metatype, which the subscriber column is stored and fetched through.
// The macro has to stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(Sas4Subscriber)

class TestS4Classify : public QObject
{
    Q_OBJECT

private slots:
    // Each row names one standing but may name several lists, as the lists overlap. The rows sit
    // in pairs on both sides of an edge: the end of the soon window, the moment of expiry, and the
    // age at which an expired subscriber stops being recent.
    void standingAndLists_data()
    {
        QTest::addColumn<Sas4Subscriber>("subscriber");
        QTest::addColumn<QString>("standing");
        QTest::addColumn<QString>("lists");
        QTest::newRow("active, offline") << sub(u"a"_s, 30 * kDay) << u"active"_s << u"offline active"_s;
        QTest::newRow("online") << sub(u"b"_s, 30 * kDay, true, true) << u"online"_s << u"online active"_s;
        // The dot changes from active to soon, yet he stays in the active and offline lists; soon
        // is a part of active and does not replace it.
        QTest::newRow("due in 3 days") << sub(u"c"_s, 3 * kDay) << u"soon"_s << u"offline active soon"_s;
        // The end of the window is included: 7 * 1440 = 10080 minutes ahead is still soon, and the
        // next row, at 10081 minutes, is not.
        QTest::newRow("due in exactly 7 days") << sub(u"d"_s, 7 * kDay) << u"soon"_s << u"offline active soon"_s;
        QTest::newRow("due in 7 days and a minute") << sub(u"e"_s, 7 * kDay + 1) << u"active"_s << u"offline active"_s;
        // Connected and due soon: his dot says online, the soon list still holds him.
        QTest::newRow("online, due in 2 days")
            << sub(u"f"_s, 2 * kDay, true, true) << u"online"_s << u"online active soon"_s;
        // An expiration equal to now already counts as expired, so he leaves the active and
        // offline lists at that very minute and enters both expired ones.
        QTest::newRow("ends now") << sub(u"g"_s, 0) << u"expired"_s << u"recent expired"_s;
        QTest::newRow("expired 3 days ago") << sub(u"h"_s, -3 * kDay) << u"expired"_s << u"recent expired"_s;
        // Eight days back he is still expired but no longer recent, while the row above, at three
        // days, is in both lists.
        QTest::newRow("expired 8 days ago") << sub(u"i"_s, -8 * kDay) << u"expired"_s << u"expired"_s;
        // Disabled is decided before the date: two days ahead would otherwise give soon, and in
        // the next row two days back would give expired. He is in the disabled list alone.
        QTest::newRow("disabled, due soon") << sub(u"j"_s, 2 * kDay, false) << u"disabled"_s << u"disabled"_s;
        QTest::newRow("disabled and expired") << sub(u"k"_s, -2 * kDay, false) << u"disabled"_s << u"disabled"_s;
        // With no expiration the panel's days left decide: -2 puts him among the expired and the
        // recent, as a date two days back would.
        QTest::newRow("no date, days left -2")
            << sub(u"l"_s, std::nullopt, true, false, -2) << u"expired"_s << u"recent expired"_s;
        // With neither a date nor days left there is nothing to expire, so an enabled subscriber
        // counts as active and is not due soon.
        QTest::newRow("no date at all") << sub(u"m"_s, std::nullopt) << u"active"_s << u"offline active"_s;
    }
    void standingAndLists()
    {
        QFETCH(Sas4Subscriber, subscriber);
        QFETCH(QString, standing);
        QFETCH(QString, lists);
        // No session takes part in this test, so the rows that expect online rest on the record's
        // own flag.
        const Sas4Facts facts = sas4FactsOf(subscriber, false);
        QCOMPARE(enumName(sas4StandingOf(facts, kNow)), standing);
        QCOMPARE(listsOf(facts), lists);
        // The list's view of him is classified alike, under the same filters.
        const ElSubscriber record = sas4ListRecord(subscriber);
        const ElClassified c = classifySas4ListRecord(buildSessionLookup({}), record, kNow);
        // The list has enums of its own, so the rule's standing and filters are mapped to them
        // before comparing. The loop below also covers the filter for all, which listsOf passes
        // over.
        QCOMPARE(c.standing, listStandingOf(sas4StandingOf(facts, kNow)));
        for (const S4UsersFilter f : enumValues<S4UsersFilter>())
            QCOMPARE(c.inList(listFilterOf(f)), matchesSas4Filter(f, facts, sas4StandingOf(facts, kNow), kNow));
    }

    // A pass converts local times through offsets kept per day; around each change of offset it must
    // still give what Qt gives, the skipped and the repeated hours included.
    void localInstantsMatchQt_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("utc") << QByteArray("UTC0");
        // These are POSIX zone texts, where the sign is reversed: -3 means three hours ahead of
        // UTC. The name in angle brackets is only a label.
        QTest::newRow("baghdad") << QByteArray("<+03>-3");
        QTest::newRow("half hour") << QByteArray("<+0330>-3:30");
        // Summer time runs from the last Sunday of March to the last Sunday of October. In 2026
        // that skips 02:00 to 03:00 on 29 March and repeats 02:00 to 03:00 on 25 October.
        QTest::newRow("european summer time") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3");
        // Here the change falls at 24:00 on the first Saturday of September and April. In
        // September the Sunday begins at 01:00, so its midnight does not exist; in April the last
        // hour of the Saturday comes twice. Offsets kept per day are most easily wrong at such an
        // edge.
        QTest::newRow("southern, at midnight") << QByteArray("<-04>4<-03>,M9.1.6/24,M4.1.6/24");
    }
    void localInstantsMatchQt()
    {
        QFETCH(QByteArray, zone);
        const test::ZoneScope scope(zone);
        // One converter serves the whole pass, so what it keeps for one day is in place when the
        // next day is asked for.
        LocalInstants local;
        // Every 20 minutes of two years, in one pass, as a dashboard meets them.
        for (QDateTime t(QDate(2026, 1, 1), QTime(0, 10)); t.date().year() < 2028;) {
            QCOMPARE(local.msOf(t), t.toMSecsSinceEpoch());
            // The step is made on the clock reading and not on elapsed time, so that skipped
            // readings are asked for as well. After 23:50 the time wraps to 00:10, which is
            // smaller, and that moves the date on by a day.
            const QTime next = t.time().addSecs(20 * 60);
            t = QDateTime(next < t.time() ? t.date().addDays(1) : t.date(), next, Qt::LocalTime);
        }
        // A time already in UTC must not be given the local offset. Read as local time in the
        // summer-time row, 01:30 on this date would come out an hour early.
        const QDateTime utc(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC);
        QCOMPARE(local.msOf(utc), utc.toMSecsSinceEpoch());
    }

    // The soon window ends seven calendar days on, in the local clock: across a change of offset
    // that is not seven times 24 hours, and a boundary read in plain hours would move.
    void soonWindowAcrossAClockChange_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("minutesAfterWindowEnd");
        QTest::addColumn<QString>("standing");
        QTest::addColumn<QString>("lists");
        // From 20 October to noon on the 27th the clock goes back once, so the window lasts 169
        // hours. The spring one, from 25 March to 1 April, loses an hour and lasts 167.
        const QDateTime beforeFallBack(QDate(2026, 10, 20), QTime(12, 0));
        const QDateTime beforeSpring(QDate(2026, 3, 25), QTime(12, 0));
        QTest::newRow("autumn: at the end") << beforeFallBack << qint64(0) << u"soon"_s << u"offline active soon"_s;
        // This lies 168.5 hours after now: inside the calendar window, but outside one of seven
        // times 24 hours. The spring row 30 minutes after the end is the reverse, 167.5 hours
        // after now and already outside.
        QTest::newRow("autumn: 30 min before the end")
            << beforeFallBack << qint64(-30) << u"soon"_s << u"offline active soon"_s;
        QTest::newRow("autumn: a minute after") << beforeFallBack << qint64(1) << u"active"_s << u"offline active"_s;
        QTest::newRow("spring: at the end") << beforeSpring << qint64(0) << u"soon"_s << u"offline active soon"_s;
        QTest::newRow("spring: 30 min after") << beforeSpring << qint64(30) << u"active"_s << u"offline active"_s;
        QTest::newRow("spring: 30 min before") << beforeSpring << qint64(-30) << u"soon"_s << u"offline active soon"_s;
    }
    void soonWindowAcrossAClockChange()
    {
        QFETCH(QDateTime, now);
        QFETCH(qint64, minutesAfterWindowEnd);
        QFETCH(QString, standing);
        QFETCH(QString, lists);
        const test::ZoneScope scope("CET-1CEST,M3.5.0,M10.5.0/3");
        // The row's now was built before the zone was set, so only its date and time are used, and
        // both this and the moment below are made again as local times in the new zone. addDays
        // keeps the clock at noon across the change.
        const QDateTime end = QDateTime(now.date(), now.time(), Qt::LocalTime).addDays(kSas4SoonDays);
        Sas4Subscriber s;
        s.id = 7;
        s.username = u"z"_s;
        s.expiration = end.addSecs(minutesAfterWindowEnd * 60);
        const QDateTime at(now.date(), now.time(), Qt::LocalTime);
        const Sas4Facts facts = sas4FactsOf(s, false);
        QCOMPARE(enumName(sas4StandingOf(facts, at)), standing);
        // listsOf reads kNow, so its loop is written out here with this row's moment.
        QStringList names;
        for (const S4UsersFilter f : enumValues<S4UsersFilter>())
            if (f != S4UsersFilter::all && matchesSas4Filter(f, facts, sas4StandingOf(facts, at), at))
                names.append(enumName(f));
        QCOMPARE(names.join(u' '), lists);
        // The dashboard, the counts and the list's kept classifier agree with the rule.
        const bool soon = standing == u"soon"_s;
        QCOMPARE(computeSas4DashboardStats({s}, {}, at).expiringSoon.size(), soon ? 1 : 0);
        // The counts are indexed by the filter's enum value, so the position of each filter in the
        // enum matters here.
        QCOMPARE(countSas4ByFilter({s}, {}, at)[size_t(S4UsersFilter::soon)], soon ? 1 : 0);
        // The same classifier object answers both calls below, so a pass it kept from the first
        // would show up as a wrong standing in the second.
        const Sas4ListClassifier classify;
        QCOMPARE(classify(buildSessionLookup({}), sas4ListRecord(s), at).inList(ElUsersFilter::soon), soon);
        // A new now makes a new pass: a day after the window he has expired.
        QCOMPARE(classify(buildSessionLookup({}), sas4ListRecord(s), end.addDays(1)).standing, ElStanding::expired);
    }

    // An online session makes a subscriber online, found by his panel id or his username in any case.
    void onlineBySession()
    {
        // None of the three has the online flag set, so an online standing below can only come
        // from the sessions.
        Sas4Subscriber byId = sub(u"Ali"_s, 30 * kDay);
        byId.id = 41;
        Sas4Subscriber byName = sub(u"Omar.K"_s, 30 * kDay);
        byName.id = 42;
        const Sas4Subscriber neither = sub(u"zaid"_s, 30 * kDay);
        Sas4OnlineSession a;
        // This session carries only the id and the next only a name, so each way of matching is
        // tested by itself. The name has blanks around it and another case than "Omar.K", and must
        // still match.
        a.userId = 41;
        Sas4OnlineSession b;
        b.username = u" omar.k "_s;
        const QList<Sas4OnlineSession> sessions{a, b};
        const Sas4DashboardStats stats = computeSas4DashboardStats({byId, byName, neither}, sessions, kNow);
        QCOMPARE(stats.online, 2);
        QCOMPARE(stats.activeOffline, 1);
        const Sas4OnlineLookup lookup = buildSas4OnlineLookup(sessions);
        QVERIFY(lookup.has(byId) && lookup.has(byName) && !lookup.has(neither));
        // The list's classifier sees the same sessions through their views.
        QList<ElActiveSession> views;
        for (const Sas4OnlineSession& s : sessions)
            views.append(sas4ListSession(s));
        const ElSessionLookup listLookup = buildSessionLookup(views);
        QCOMPARE(classifySas4ListRecord(listLookup, sas4ListRecord(byName), kNow).standing, ElStanding::online);
        QCOMPARE(classifySas4ListRecord(listLookup, sas4ListRecord(neither), kNow).standing, ElStanding::active);
    }

    // The dashboard's figures are the lengths of the lists its rows open; the cards are ordered.
    void dashboardMatchesTheLists()
    {
        // The active ones are a, b, c and d, the expired ones e, f and g. The disabled h is
        // counted in the total but in neither of those, which is why 4 and 3 do not add up to 8.
        const QList<Sas4Subscriber> subs
            = {sub(u"a"_s, 30 * kDay), sub(u"b"_s, 30 * kDay, true, true), sub(u"c"_s, 5 * kDay), sub(u"d"_s, 1 * kDay),
                sub(u"e"_s, -1 * kDay), sub(u"f"_s, -5 * kDay), sub(u"g"_s, -20 * kDay), sub(u"h"_s, 3 * kDay, false)};
        const Sas4DashboardStats stats = computeSas4DashboardStats(subs, {}, kNow);
        // The size is the number of filters, one count for each; that there are also eight
        // subscribers is a coincidence.
        const std::array<qint64, 8> counts = countSas4ByFilter(subs, {}, kNow);
        QCOMPARE(stats.all, 8);
        QCOMPARE(stats.active, counts[size_t(S4UsersFilter::active)]);
        QCOMPARE(stats.online, counts[size_t(S4UsersFilter::online)]);
        QCOMPARE(stats.activeOffline, counts[size_t(S4UsersFilter::offline)]);
        QCOMPARE(stats.expired, counts[size_t(S4UsersFilter::expired)]);
        QCOMPARE(stats.active, 4);
        QCOMPARE(stats.expired, 3);
        QStringList soon;
        // The cards hold positions in the stats' own subscriber list, so they must be looked up
        // there. The one who ends first comes first: d with one day, then c with five.
        for (const qsizetype i : stats.expiringSoon)
            soon.append(stats.subscribers.at(i).username);
        QCOMPARE(soon, QStringList({u"d"_s, u"c"_s}));
        QStringList recent;
        // The latest to expire comes first: e one day ago, then f five days ago. The one who
        // expired twenty days ago is too old for this card.
        for (const qsizetype i : stats.recentlyExpired)
            recent.append(stats.subscribers.at(i).username);
        QCOMPARE(recent, QStringList({u"e"_s, u"f"_s}));
    }

    // What a refresh makes in its worker is what the screens would count themselves: the dashboard's
    // figures and cards, and the list's classification, counts and sort; a list takes it only for
    // the lists it was made of.
    void refreshViewsAreTheScreensOwnCounts()
    {
        QList<Sas4Subscriber> subs = {sub(u"a"_s, 30 * kDay), sub(u"b"_s, 30 * kDay, true, true), sub(u"c"_s, 5 * kDay),
            sub(u"d"_s, 1 * kDay), sub(u"e"_s, -1 * kDay), sub(u"f"_s, -5 * kDay), sub(u"g"_s, -20 * kDay),
            sub(u"h"_s, 3 * kDay, false), sub(u"i"_s, std::nullopt, true, false, 4), sub(u"j"_s, 2 * kDay)};
        // Only j and c have a plan, so sorting by plan meets named and empty plans together. The
        // session's "J" makes j online in spite of the case.
        subs[9].planName = u"Alpha"_s;
        subs[2].planName = u"beta"_s;
        Sas4OnlineSession online;
        online.username = u"J"_s;
        const QList<Sas4OnlineSession> sessions{online};
        const std::shared_ptr<const Sas4ListViews> views = makeSas4ListViews(subs, sessions, kNow);
        QVERIFY(views->madeOf(subs, sessions));
        // This copy has equal records but storage of its own, and it is refused: madeOf asks
        // whether the lists are the very ones it was given and does not compare their contents. A
        // plain copy would share the storage and be accepted.
        QVERIFY(!views->madeOf(QList<Sas4Subscriber>(subs.cbegin(), subs.cend()), sessions));

        const Sas4DashboardStats own = computeSas4DashboardStats(subs, sessions, kNow);
        const Sas4DashboardStats& made = views->dashboard;
        QCOMPARE(QList<qint64>({made.all, made.active, made.online, made.activeOffline, made.expired}),
            QList<qint64>({own.all, own.active, own.online, own.activeOffline, own.expired}));
        QCOMPARE(made.expiringSoon, own.expiringSoon);
        QCOMPARE(made.recentlyExpired, own.recentlyExpired);

        // A list over the same views, with and without what the refresh made: the same rows.
        Sas4ListRecords records;
        records.take(*views);
        const QList<ElSubscriber>& shown = records.recordsOf(subs);
        QVERIFY(shown.isSharedWith(views->list.subscribers));
        // adopt comes after setSource, when the list has the rows that the prepared part must
        // belong to. With a null pointer the list works everything out itself and serves as the
        // reference.
        const auto listOf = [&](const QList<ElSubscriber>& rows, const ElListPrepared* prepared) {
            auto list = std::make_unique<ElSubscriberList>();
            list->setClassifier(Sas4ListClassifier());
            list->setSource(rows, records.sessionsOf(sessions));
            if (prepared)
                list->adopt(*prepared);
            return list;
        };
        // The call leaves its filter and preferences set on the list, so the loops below also
        // check that a list moved from one combination to the next keeps nothing of the last.
        const auto rowsOf
            = [](ElSubscriberList& list, ElUsersFilter filter, ElListPrefs::ExpirySort sort, bool byPlan) {
                  list.setFilter(filter);
                  ElListPrefs prefs;
                  prefs.sort = sort;
                  prefs.byPlan = byPlan;
                  list.setPrefs(prefs);
                  QList<qsizetype> out;
                  for (const ElListRow& row : list.rows(kNow))
                      out.append(row.index);
                  return out;
              };
        const std::unique_ptr<ElSubscriberList> adopted = listOf(shown, &views->list);
        const std::unique_ptr<ElSubscriberList> own2 = listOf(shown, nullptr);
        QCOMPARE(adopted->counts(kNow), own2->counts(kNow));
        // The arrays are compared position by position, so the list's filters and the rule's must
        // keep the same order.
        QCOMPARE(adopted->counts(kNow), countSas4ByFilter(subs, sessions, kNow));
        for (const ElUsersFilter filter : kElUsersFilters)
            for (const auto sort :
                {ElListPrefs::ExpirySort::none, ElListPrefs::ExpirySort::asc, ElListPrefs::ExpirySort::desc})
                for (const bool byPlan : {false, true})
                    QCOMPARE(rowsOf(*adopted, filter, sort, byPlan), rowsOf(*own2, filter, sort, byPlan));

        // Made of other lists of the same length (everyone expired), it is not taken.
        QList<Sas4Subscriber> gone = subs;
        // Writing through the loop detaches this list from subs, which keeps its dates. Had the
        // prepared part been taken, the active list below would be empty.
        for (Sas4Subscriber& s : gone)
            s.expiration = kNow.addDays(-40);
        const std::shared_ptr<const Sas4ListViews> other = makeSas4ListViews(gone, sessions, kNow);
        const std::unique_ptr<ElSubscriberList> refused = listOf(shown, &other->list);
        QCOMPARE(refused->counts(kNow), own2->counts(kNow));
        QCOMPARE(rowsOf(*refused, ElUsersFilter::active, ElListPrefs::ExpirySort::asc, false),
            rowsOf(*own2, ElUsersFilter::active, ElListPrefs::ExpirySort::asc, false));
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("shown");
        QTest::newRow("both") << u"Ali"_s << u"Hasan"_s << u"Ali Hasan"_s;
        QTest::newRow("first only") << u"Ali"_s << u""_s << u"Ali"_s;
        // A part of blanks counts as missing, and with both missing the username is shown instead.
        QTest::newRow("blanks") << u" "_s << u" "_s << u"ali.h"_s;
    }
    void displayName()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, shown);
        Sas4Subscriber s;
        s.username = u"ali.h"_s;
        s.firstname = first;
        s.lastname = last;
        QCOMPARE(sas4DisplayName(s), shown);
    }

    void listPrefs_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("readable");
        // These are the numeric values of the sort enum: 0 for no order, 1 ascending, 2
        // descending. Renumbering the enum breaks the rows.
        QTest::addColumn<int>("sort");
        QTest::addColumn<bool>("byPlan");
        QTest::addColumn<bool>("debtors");
        QTest::newRow("all set") << u"{\"exp\":\"desc\",\"plan\":true,\"debtors\":true}"_s << true << 2 << true << true;
        QTest::newRow("asc") << u"{\"exp\":\"asc\",\"plan\":false,\"debtors\":false}"_s << true << 1 << false << false;
        // An unknown order falls back to none without spoiling the rest: plan is still read as
        // true, and the missing debtors as false.
        QTest::newRow("unknown order") << u"{\"exp\":\"sideways\",\"plan\":true}"_s << true << 0 << true << false;
        // Only a JSON true switches an option on; the text "true" and the number 1 both read as
        // off.
        QTest::newRow("true as text") << u"{\"exp\":\"asc\",\"plan\":\"true\",\"debtors\":1}"_s << true << 1 << false
                                      << false;
        // An empty object is readable and gives the defaults, whereas the two rows below are no
        // objects and give no preferences at all.
        QTest::newRow("empty object") << u"{}"_s << true << 0 << false << false;
        QTest::newRow("not json") << u"asc;plan"_s << false << 0 << false << false;
        QTest::newRow("a list") << u"[\"asc\"]"_s << false << 0 << false << false;
    }
    void listPrefs()
    {
        QFETCH(QString, stored);
        QFETCH(bool, readable);
        QFETCH(int, sort);
        QFETCH(bool, byPlan);
        QFETCH(bool, debtors);
        const std::optional<Sas4ListPrefs> prefs = readSas4ListPrefs(stored);
        QCOMPARE(prefs.has_value(), readable);
        if (!prefs)
            return;
        QCOMPARE(int(prefs->sort), sort);
        QCOMPARE(prefs->byPlan, byPlan);
        QCOMPARE(prefs->debtorsOnly, debtors);
        // What is written must read back as the same preferences, including those that were filled
        // in from defaults.
        QCOMPARE(readSas4ListPrefs(writeSas4ListPrefs(*prefs)), prefs);
    }
};

QTEST_MAIN(TestS4Classify)
#include "tst_s4_classify.moc"
