// The EarthLink subscriber list's kept state: it lists what the plain rules list for every filter,
// query and preference, rebuilds only when an input or the minute changes, and its texts: the page's
// status and remaining texts, the card's expiry texts and dot.

#include "app/base/json.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_subscriber_detail.h"
#include "app/earthlink/el_subscriber_list.h"
#include "app/earthlink/el_subscriber_texts.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Passed in as the current time, so the results don't hang on the real clock. It sits on a whole
// minute: 30 seconds later is still 12:00, 60 seconds later is 12:01.
const QDateTime kNow(QDate(2026, 6, 15), QTime(12, 0));

// A varied world: every status, expiries from three weeks back to a month ahead, some without,
// flags by turns, plans of mixed case, names with Arabic letters and mobiles.
QList<ElSubscriber> variedSubscribers(int n)
{
    // The lists are walked by remainder. Plans and names both have five entries, so they move in
    // step ("Ali Hassan" always comes with "Fiber 50"), while the six statuses shift against them.
    static const QStringList statuses{u"Active"_s, u"Expiring"_s, u"Expired"_s, u"Suspended"_s, u""_s, u"In Active"_s};
    static const QStringList plans{u"Fiber 50"_s, u"fiber 25"_s, u"Wireless 10"_s, u"Business"_s, u""_s};
    static const QStringList names{u"Ali Hassan"_s, u"علي حسن"_s, u"ZAINAB"_s, u""_s, u"Omar Ali"_s};
    QList<ElSubscriber> out;
    for (int i = 0; i < n; ++i) {
        ElSubscriber s;
        // Index 0 comes at i = 0, 11, 22 and so on; the others get 100 + i, so subscriber 1 has
        // 101.
        s.userIndex = i % 11 == 0 ? 0 : 100 + i;
        s.userId = i % 7 == 0 ? u"ALI%1"_s.arg(i) : u"user%1"_s.arg(i);
        s.displayName = names[i % names.size()];
        s.mobile = u"0770%1"_s.arg(1000 + i * 37);
        s.accountStatus = statuses[i % statuses.size()];
        // The offset runs from -504 to 743 hours, plus 0 to 40 minutes. For i = 1 it is 53 - 504 =
        // -451 hours and 10 minutes, already past. Multiples of 9 get no date: the even ones get a
        // day count of 0 or -2 instead (i = 18 gives 0, i = 36 gives -2), and the odd ones, such
        // as 9, get neither.
        if (i % 9 != 0)
            s.expiresAt = kNow.addSecs(qint64((i * 53) % (52 * 24) - 21 * 24) * 3600 + (i % 5) * 600);
        else if (i % 2 == 0)
            s.activeDaysLeft = i % 4 - 2;
        s.accountName = plans[i % plans.size()];
        s.online = i % 3 == 0;
        s.noInternet = i % 13 == 0;
        // The flags overlap on purposefully uneven steps: subscriber 0 is online, without
        // internet, not active and blocked all at once, which makes the standing rules choose
        // between them.
        s.active = i % 17 != 0;
        s.blocked = i % 19 == 0;
        out.append(s);
    }
    return out;
}

// Gives a session to each fourth subscriber, in forms that don't match his record letter for
// letter, so that pairing the two has to work by index or by username.
QList<ElActiveSession> sessionsOf(const QList<ElSubscriber>& subscribers)
{
    QList<ElActiveSession> out;
    for (int i = 0; i < subscribers.size(); i += 4) {
        ElActiveSession s;
        // Half of the sessions carry no index: at i = 4 it is 0 and just the username is left to
        // match by, while at i = 8 it is 108.
        s.userIndex = i % 8 == 0 ? subscribers[i].userIndex : 0;
        // "user4" becomes "USER4", so a username match has to ignore case.
        s.userId = subscribers[i].userId.toUpper();
        // Sessions 0, 12, 24 and so on have no address; session 4 has 10.0.0.4.
        s.ip = i % 12 == 0 ? QString() : u"10.0.0.%1"_s.arg(i % 250);
        s.noInternet = i % 20 == 0;
        out.append(s);
    }
    return out;
}

// Reduces rows to positions in the source list, so one comparison covers which rows are there, how
// many and in what order.
QList<qsizetype> indexesOf(const QList<ElListRow>& rows)
{
    QList<qsizetype> out;
    for (const ElListRow& r : rows)
        out.append(r.index);
    return out;
}

} // namespace

// Each slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. The other slots run once.
class TestElSubscriberList : public QObject
{
    Q_OBJECT

private slots:
    // The kept state lists exactly what the plain rules list, in the same order, for every input.
    void listsWhatThePlainRulesList_data()
    {
        QTest::addColumn<QString>("query");
        // The sort order travels as a plain int and is cast back to ElListPrefs::ExpirySort in the
        // test, so these numbers must follow that enum.
        QTest::addColumn<int>("sort");
        QTest::addColumn<bool>("byPlan");
        QTest::addColumn<bool>("debtorsOnly");
        QTest::newRow("no query") << u""_s << 0 << false << false;
        QTest::newRow("user id in any case") << u"ALI"_s << 0 << false << false;
        QTest::newRow("Arabic name") << u"علي"_s << 1 << false << false;
        QTest::newRow("mobile part, trimmed") << u"  0770 "_s << 2 << false << false;
        QTest::newRow("one letter by plan") << u"a"_s << 0 << true << false;
        QTest::newRow("by plan and latest first") << u""_s << 2 << true << false;
        QTest::newRow("debtors only") << u""_s << 1 << false << true;
        QTest::newRow("no match") << u"zzzq"_s << 0 << false << false;
        QTest::newRow("across two fields finds nothing") << u"0hassan"_s << 0 << false << false;
        QTest::newRow("a query holding a field mark") << u"ali\u0001"_s << 0 << false << false;
    }
    void listsWhatThePlainRulesList()
    {
        QFETCH(QString, query);
        QFETCH(int, sort);
        QFETCH(bool, byPlan);
        QFETCH(bool, debtorsOnly);
        const QList<ElSubscriber> subscribers = variedSubscribers(600);
        const QList<ElActiveSession> sessions = sessionsOf(subscribers);
        // Each fifth subscriber has an entry, by turns zero and a real debt: i = 0 gives 0, i = 5
        // gives 12,500, i = 10 gives 0 again.
        QHash<QString, qint64> debts;
        for (int i = 0; i < subscribers.size(); i += 5)
            debts.insert(subscribers[i].userId, i % 10 == 0 ? 0 : 2500 * i);
        // The plain rules are handed just the debts above zero, while the kept list gets the zeros
        // too. The results agree only if the kept list doesn't take a zero entry for a debtor.
        QHash<QString, qint64> owing;
        for (auto it = debts.cbegin(); it != debts.cend(); ++it)
            if (it.value() > 0)
                owing.insert(it.key(), it.value());
        ElListPrefs prefs;
        prefs.sort = ElListPrefs::ExpirySort(sort);
        prefs.byPlan = byPlan;
        prefs.debtorsOnly = debtorsOnly;

        // One list serves the whole filter loop with its other inputs set once, so a row left over
        // from the previous filter would show up as a difference.
        ElSubscriberList list;
        list.setSource(subscribers, sessions);
        list.setDebts(debts);
        list.setQuery(query);
        list.setPrefs(prefs);
        const ElSessionLookup lookup = buildSessionLookup(sessions);
        for (ElUsersFilter filter : kElUsersFilters) {
            list.setFilter(filter);
            const QList<ElListRow> plain = visibleElRows(subscribers, lookup, owing, filter, query, prefs, kNow);
            const QList<ElListRow>& kept = list.rows(kNow);
            // This has to come before the row loop: a failed QCOMPARE leaves the test, so past
            // this point both lists have the same length and plain[i] is in range.
            QCOMPARE(indexesOf(kept), indexesOf(plain));
            for (qsizetype i = 0; i < kept.size(); ++i) {
                QCOMPARE(kept[i].standing, plain[i].standing);
                QCOMPARE(kept[i].conn, plain[i].conn);
            }
        }
        // The plain count takes no query, preferences or filter, though the list has them set by
        // now: the counts must cover the whole source whatever is being shown.
        QCOMPARE(list.counts(kNow), countSubscribersByFilter(subscribers, sessions, kNow));
    }

    void rebuildsOnlyWhenAnInputOrTheMinuteChanges()
    {
        const QList<ElSubscriber> subscribers = variedSubscribers(50);
        const QList<ElActiveSession> sessions = sessionsOf(subscribers);
        ElSubscriberList list;
        list.setSource(subscribers, sessions);
        list.rows(kNow);
        list.setSource(subscribers, sessions); // the same lists
        // An empty query and the filter "all" must count as no change on a fresh list, or the
        // build count below would be 2.
        list.setQuery(u""_s);
        list.setFilter(ElUsersFilter::all);
        list.rows(kNow.addSecs(30));
        QCOMPARE(list.builds(), 1);
        list.rows(kNow.addSecs(60)); // the minute turned: expiries are read again
        QCOMPARE(list.builds(), 2);
        list.setSource(QList<ElSubscriber>(subscribers), sessions); // a copy shares the data
        // Same minute as the last call, so a further build could come only from the source that
        // was just set.
        list.rows(kNow.addSecs(60));
        QCOMPARE(list.builds(), 2);

        // A refresh's new list replaces the old one: a subscriber whose status changed moves.
        QList<ElSubscriber> refreshed = subscribers;
        // Gives the copy its own storage before the edits, so it no longer shares data with the
        // list set earlier and subscribers stays as it was.
        refreshed.detach();
        refreshed[1].accountStatus = u"Suspended"_s;
        refreshed[1].blocked = false;
        refreshed[1].active = true;
        list.setFilter(ElUsersFilter::expired);
        list.setSource(refreshed, sessions);
        QVERIFY(indexesOf(list.rows(kNow)).contains(1));
    }

    // With ten subscribers there are sessions for 0, 4 and 8 only, and the one for 0 has no
    // address.
    void debtTextsAndSessionAddresses()
    {
        const QList<ElSubscriber> subscribers = variedSubscribers(10);
        ElSubscriberList list;
        list.setSource(subscribers, sessionsOf(subscribers));
        list.setDebts({{u"user1"_s, 7500}, {u"user2"_s, 0}, {u"user3"_s, 1234567}});
        QCOMPARE(list.debtTextOf(u"user1"_s), u"7,500"_s);
        // A debt of zero reads like no debt at all: empty text, not "0".
        QCOMPARE(list.debtTextOf(u"user2"_s), QString());
        QCOMPARE(list.debtTextOf(u"user3"_s), u"1,234,567"_s);
        QCOMPARE(list.debtTextOf(u"USER1"_s), QString()); // usernames as the debts hold them
        // The session holds "USER4"; both spellings asked for here must find it, unlike the debts
        // above, where case counts.
        QCOMPARE(list.sessionIpOf(u"user4"_s), u"10.0.0.4"_s);
        QCOMPARE(list.sessionIpOf(u"User4"_s), u"10.0.0.4"_s);
        QCOMPARE(list.sessionIpOf(u"ALI0"_s), QString()); // his session has no address

        // Debtors only follows the debts as they come: none loaded lists nobody.
        ElListPrefs prefs;
        prefs.debtorsOnly = true;
        list.setPrefs(prefs);
        list.setDebts({});
        QVERIFY(list.rows(kNow).isEmpty());
        list.setDebts({{u"user1"_s, 100}});
        // user1 stands at position 1 of the source, and the braces make a list holding the value
        // 1.
        QCOMPARE(indexesOf(list.rows(kNow)), QList<qsizetype>{1});
    }

    void statusTexts_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        // A status of nothing but blanks counts as empty and shows a dash.
        QTest::newRow("empty") << u" "_s << u"—"_s;
        QTest::newRow("expiring") << u"Expiring Soon"_s << u"Expiring soon"_s;
        QTest::newRow("suspended") << u"Suspended"_s << u"Suspended (expired)"_s;
        QTest::newRow("expired") << u"EXPIRED"_s << u"Expired"_s;
        // It holds the word "Active" but must not be read as that status.
        QTest::newRow("in active") << u"In Active"_s << u"Disabled"_s;
        QTest::newRow("disabled") << u"disabled"_s << u"Disabled"_s;
        QTest::newRow("blocked") << u"Blocked"_s << u"Blocked"_s;
        QTest::newRow("active") << u"Active"_s << u"Active"_s;
        // A status outside the known ones is passed through instead of being hidden or replaced.
        QTest::newRow("other as it stands") << u"Pending"_s << u"Pending"_s;
    }
    void statusTexts()
    {
        QFETCH(QString, status);
        QFETCH(QString, text);
        QCOMPARE(elStatusText(status, u"en"_s), text);
    }

    void remainingTexts_data()
    {
        QTest::addColumn<qint64>("minutes"); // expiry offset; INT_MIN: none
        QTest::addColumn<int>("activeDays"); // -100: none
        QTest::addColumn<QString>("text");
        // The mark for "no expiry date" is the lowest qint64. The test must check for it before
        // turning minutes into seconds, since multiplying it by 60 would overflow.
        constexpr qint64 none = std::numeric_limits<qint64>::min();
        QTest::newRow("45 min ahead") << qint64(45) << -100 << u"Expires in 45 min"_s;
        // Under a day the text counts whole hours and drops the rest: 310 minutes is 5 h 10 min,
        // shown as 5 h.
        QTest::newRow("5 h 10 min ahead") << qint64(310) << -100 << u"Expires in 5 h"_s;
        QTest::newRow("3 h ago") << qint64(-180) << -100 << u"Expired 3 h ago"_s;
        // Days round down, not toward zero: 51 hours ago is -2.125 days, which becomes -3. Ahead,
        // the same rule turns 36 hours, or 1.5 days, into 1.
        QTest::newRow("2 days 3 h ago rounds down") << qint64(-(51 * 60)) << -100 << u"Expired 3 days ago"_s;
        QTest::newRow("a day and a half ahead") << qint64(36 * 60) << -100 << u"Expires in 1 days"_s;
        QTest::newRow("no date, no days") << none << -100 << u"No date"_s;
        QTest::newRow("no date, days left") << none << 4 << u"Expires in 4 days"_s;
        // Zero days left already counts as expired; with no date to go by, the day count alone
        // decides.
        QTest::newRow("no date, none left") << none << 0 << u"Expired 0 days ago"_s;
    }
    void remainingTexts()
    {
        QFETCH(qint64, minutes);
        QFETCH(int, activeDays);
        QFETCH(QString, text);
        ElSubscriber s;
        if (minutes != std::numeric_limits<qint64>::min())
            s.expiresAt = kNow.addSecs(minutes * 60);
        if (activeDays != -100)
            s.activeDaysLeft = activeDays;
        QCOMPARE(elRemainingText(s, u"en"_s, kNow), text);
    }

    void expiryTextsAndDots()
    {
        ElSubscriber s;
        // Without an expiry the date text is empty.
        QCOMPARE(elExpiryTexts(s, u"en"_s).date, QString());
        s.expiresAt = QDateTime(QDate(2026, 7, 3), QTime(19, 30));
        QCOMPARE(elExpiryTexts(s, u"en"_s).date, u"2026/07/03"_s);
        QCOMPARE(elExpiryTexts(s, u"en"_s).time, u"07:30 PM"_s);
        // Arabic changes the half-day mark and keeps the digits and the 12-hour form.
        QCOMPARE(elExpiryTexts(s, u"ar"_s).time, u"07:30 م"_s);

        // Disabled is red even while connected. An expired subscriber is red only when offline;
        // with a connection, with or without internet, he is near black.
        QCOMPARE(elCardDot(ElStanding::disabled, ElConn::online), ElDot::red);
        QCOMPARE(elCardDot(ElStanding::expired, ElConn::offline), ElDot::red);
        QCOMPARE(elCardDot(ElStanding::expired, ElConn::online), ElDot::nearBlack);
        QCOMPARE(elCardDot(ElStanding::expired, ElConn::noNet), ElDot::nearBlack);
        QCOMPARE(elCardDot(ElStanding::online, ElConn::online), ElDot::green);
        QCOMPARE(elCardDot(ElStanding::active, ElConn::offline), ElDot::grey);
        QCOMPARE(elCardDot(ElStanding::soon, ElConn::noNet), ElDot::nearBlack);
    }

    // The detail's own members first, its running session's after; the plan under its other names.
    void detailReadsTheSessionWhenTheRecordLacksIt()
    {
        // The text must be a valid JSON object, since the parse result is used without a check.
        // That result is a temporary, so the returned detail has to hold whatever it needs by
        // itself, raw included.
        const auto read
            = [](const char* text) { return readElSubscriberDetail(parseJson(QByteArray(text))->get_object()); };
        // The record and its session disagree on address, MAC and session time, so the checks show
        // which one wins. The index is a quoted "7" and must still read as the number 7.
        const ElSubscriberDetail own = read(R"({"UserIndex":"7","UserID":"ali99","PackageName":"Fiber 50",
            "CurrentIP":"10.0.0.7","currentMAC":"AA","AccountMAC":"BB","onlineSessionTime":"01:00:00",
            "CustomerFullName":"Ali Hassan","canRefill":false,
            "onlineSession":{"userIP":"10.9.9.9","callerMAC":"CC","sessionTime":"09:00","onlineSince":"today"}})");
        QCOMPARE(own.subscriber.userIndex, 7);
        QCOMPARE(own.subscriber.accountName, u"Fiber 50"_s);
        QCOMPARE(own.ip, u"10.0.0.7"_s);
        QCOMPARE(own.mac, u"AA"_s);
        QCOMPARE(own.accountMac, u"BB"_s);
        QCOMPARE(own.sessionTime, u"01:00:00"_s);
        // The fallback goes field by field: the record has no such member, so this one comes from
        // the session although the address and MAC did not.
        QCOMPARE(own.onlineSince, u"today"_s);
        QCOMPARE(own.customerName, u"Ali Hassan"_s);
        QVERIFY(!elDetailAllows(own.raw, "canRefill"));
        // A permission the record doesn't mention counts as allowed.
        QVERIFY(elDetailAllows(own.raw, "canExtendUser"));

        // Here the record has no address, MAC or time of its own, so they come from the session,
        // whose key and members are spelled differently from those above.
        const ElSubscriberDetail bySession = read(R"({"userIndex":8,"accountName":"Plus","name":"Omar",
            "OnlineSession":{"IPAddress":"10.1.1.1","userMac":"DD","UsageTime":"02:00","LoginTime":"noon"},
            "canRefill":"false"})");
        QCOMPARE(bySession.subscriber.accountName, u"Plus"_s);
        QCOMPARE(bySession.ip, u"10.1.1.1"_s);
        QCOMPARE(bySession.mac, u"DD"_s);
        QCOMPARE(bySession.sessionTime, u"02:00"_s);
        QCOMPARE(bySession.onlineSince, u"noon"_s);
        QCOMPARE(bySession.customerName, u"Omar"_s);
        // Only a real false hides an action.
        QVERIFY(elDetailAllows(bySession.raw, "canRefill"));

        // A session that is text instead of an object is treated as no session, leaving the fields
        // empty.
        const ElSubscriberDetail noSession = read(R"({"userIndex":9,"onlineSession":"none"})");
        QVERIFY(noSession.ip.isEmpty());
        QVERIFY(noSession.sessionTime.isEmpty());
    }
};

// Runs the tests without a GUI application. The moc include after it is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestElSubscriberList)
#include "tst_el_subscriber_list.moc"
