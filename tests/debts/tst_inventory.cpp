/*
 * Checks the monthly inventory at three depths: parsing and view functions on hand-built records,
 * one call through the API class, and the state object against a scripted HTTP backend. The state
 * tests queue replies for a path first, then start a load or change, then compare the shown month
 * with the requests the backend recorded. Several of them keep two requests in flight and use
 * delayed replies to fix the order in which the answers come back. A fresh backend and state are
 * built before every test function and data row, so queues and request counts start from nothing.
 */
#include "app/debts/inventory.h"
#include "app/debts/inventory_api.h"
#include "app/debts/inventory_state.h"
#include "tests/support/fake_backend.h"

#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Fixtures are written with single quotes, so the C++ literals need no escapes. Every apostrophe
// is replaced, which means a fixture cannot carry one as data. Text that does not parse, or parses
// to something other than an object, ends the whole run through qFatal instead of failing one
// test.
JsonObject parsedObject(const char* text)
{
    auto v = parseJson(QByteArray(text).replace('\'', '"'));
    if (!v || !v->is_object())
        qFatal("bad fixture: %s", text);
    // The parsed value ends with this function, so the caller gets a copy of its own.
    return ownedCopy(v->get_object());
}

// One user as the backend sends it. The two amounts are kept in step: the default 25.0 gives an
// amount_full of 25000.
JsonObject userJson(const QString& username, bool paid, double amountK = 25.0, const QString& activation = {})
{
    JsonObject u;
    u["username"] = jsonString(username);
    u["display_name"] = jsonString(username.toUpper());
    u["amount_k"] = amountK;
    u["amount_full"] = qint64(amountK * 1000);
    u["is_paid"] = paid;
    u["activation_date"] = jsonString(activation);
    return u;
}

// The month carries no is_historical and no lock flag, so the reader has to derive them from what
// is there. That is how the state tests pick a closed month or an open one by the key alone:
// 2020-01 counts as historical, 2999-03 does not.
JsonObject monthJson(const QString& key, const QList<JsonObject>& users)
{
    JsonObject m;
    m["month_key"] = jsonString(key);
    JsonArray list;
    for (const JsonObject& u : users)
        list.emplace_back(u);
    m["users"] = std::move(list);
    return m;
}

// The record-side twin of userJson, for tests that skip parsing. The display name is left unset; a
// test that needs one sets it afterwards.
ArchiveUser user(const QString& username, const QString& activation, double amountK = 25.0, bool paid = false)
{
    ArchiveUser u;
    u.username = username;
    u.activationDate = activation;
    u.amountK = amountK;
    u.amountFull = qint64(amountK * 1000);
    u.isPaid = paid;
    return u;
}

// Packs order and paid marks into one comparable list: "a+" is a paid, "b-" is b unpaid. No month
// gives the same empty list as a month without users, so this alone does not prove that a month is
// shown.
QStringList usernames(const std::optional<ArchiveMonth>& month)
{
    QStringList names;
    if (month)
        for (const ArchiveUser& u : month->users)
            names.append(u.username + (u.isPaid ? u"+"_s : u"-"_s));
    return names;
}

// The same path serves to queue a reply and to look up the requests that arrived for it.
const QString kMonthPath = u"orvex-api/inventory/archive_get.php"_s;
const QString kPaidPath = u"orvex-api/inventory/set_paid.php"_s;

} // namespace

// The monthly inventory: the month key rule, the records, the screen's view rules, and the
// loads and changes against a scripted server, where replies race.
class TestInventory : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    // Declared after the backend, so it is also destroyed before it, the order that cleanup()
    // follows.
    std::unique_ptr<InventoryState> state;

    // A state whose shown month is `key` with the given users.
    void showMonth(const QString& key, const QList<JsonObject>& users)
    {
        // The reply must be queued before the load starts, because waitFor runs the request to its
        // end.
        backend->enqueue(kMonthPath, FakeReply::success(monthJson(key, users)));
        QCoro::waitFor(state->loadMonth(key));
        // A failed check here returns from this helper and not from the calling test. It also
        // keeps the next line from reading through an empty month.
        QVERIFY(state->month());
        QCOMPARE(state->month()->monthKey, key);
    }

private slots:
    // Qt Test calls this before every test function and every data row. The backend comes first
    // because the client is configured with its base URL. The router id "7" given here is what
    // later tests expect as router_id in the requests.
    void init()
    {
        backend = std::make_unique<FakeBackend>();
        state = std::make_unique<InventoryState>(
            BackendClient::configure(backend->baseUrl(), [] { return u"t"_s; }), u"7"_s);
    }
    // The state goes while the backend still exists. changesActOnTheMonthShown gets here with a
    // load that was never answered.
    void cleanup()
    {
        state.reset();
        backend.reset();
    }

    // A key is historical when it is well formed and its month lies before the month of the given
    // date. The day does not count: on 2025-03-15 the key 2025-03 is still open.
    void monthKeysAreYearDashMonthOnly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("historical"); // today is 2025-03-15
        QTest::newRow("past") << u"2024-01"_s << true << true;
        QTest::newRow("earlier this year") << u"2025-02"_s << true << true;
        QTest::newRow("this month") << u"2025-03"_s << true << false;
        QTest::newRow("next month") << u"2025-04"_s << true << false;
        QTest::newRow("one-digit month") << u"2024-1"_s << false << false;
        QTest::newRow("two-digit year") << u"24-01"_s << false << false;
        QTest::newRow("three-digit month") << u"2024-001"_s << false << false;
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("month 13") << u"2024-13"_s << false << false;
        QTest::newRow("month 00") << u"2024-00"_s << false << false;
        QTest::newRow("path") << u"../../x"_s << false << false;
        // These are digits by Unicode, so a check such as QChar::isDigit would let them through;
        // the key must use ASCII digits.
        QTest::newRow("arabic digits") << u"٢٠٢٤-٠١"_s << false << false;
        QTest::newRow("trailing text") << u"2024-01/a"_s << false << false;
    }
    void monthKeysAreYearDashMonthOnly()
    {
        QFETCH(QString, key);
        QFETCH(bool, valid);
        QFETCH(bool, historical);
        QCOMPARE(isMonthKey(key), valid);
        // The date is passed in, so the rows do not depend on the day the test runs.
        QCOMPARE(isHistoricalMonthKey(key, QDate(2025, 3, 15)), historical);
    }

    void readsMonthsAndKeepsOnlyWellFormedKeys()
    {
        const ArchiveMonthIndex index = ArchiveMonthIndex::fromJson(parsedObject(
            "{'months':[{'month_key':'2020-05'},{'month_key':'../etc'},{'month_key':'2999-01','is_historical':true},"
            "{'month_key':'2020-06','is_historical':false}, 7],'current_month_key':'2025/03'}"));
        // Of the five entries "../etc" fails the key rule and 7 is not an object. The other three
        // stay in the order sent: 2020-05, 2999-01, 2020-06.
        QCOMPARE(index.months.size(), 3);
        QCOMPARE(index.months[0].monthKey, u"2020-05"_s);
        QVERIFY(index.months[0].isHistorical); // absent: the rule on the key
        QVERIFY(index.months[1].isHistorical); // present: as sent
        QVERIFY(!index.months[2].isHistorical);
        // The slash breaks the key rule, so the current key is read as empty and not kept as sent.
        QCOMPARE(index.currentMonthKey, QString());
    }

    // Scalars of the wrong type fall back to zero or false and the month is still read. Compare
    // aMalformedMonthFailsAsAWhole, where a wrong container type fails the whole reply.
    void readsAMonthByItsFieldRules()
    {
        const ArchiveMonth m = ArchiveMonth::fromJson(parsedObject(
            "{'month_key':'2020-01','is_locked':true,'users':[{'username':'a','amount_full':'25000','amount_k':15,"
            "'is_paid':1,'is_discounted':true},{'username':'b','is_paid':true}],"
            "'totals':{'paid':1,'unpaid':'1','total_amount_k':40}}"));
        // Neither is_historical nor effective_locked is in the fixture, so both are derived. The
        // key is long past and is_locked is true.
        QVERIFY(m.isHistorical);
        QVERIFY(m.effectiveLocked);
        QCOMPARE(m.users.size(), 2);
        QCOMPARE(m.users[0].amountFull, qint64(0)); // a number sent as text
        QCOMPARE(m.users[0].amountK, 15.0);
        QVERIFY(!m.users[0].isPaid); // 1 is not true
        QVERIFY(m.users[0].isDiscounted);
        QVERIFY(m.users[1].isPaid);
        QCOMPARE(m.paid, qint64(1));
        // The count came as the text '1' and reads as 0. It stays 0 although user a is unpaid, so
        // reading does not recount the totals from the users.
        QCOMPARE(m.unpaid, qint64(0));
        QCOMPARE(m.totalAmountK, 40.0);

        // Flags that are present win: the past key does not make this month historical, and
        // is_locked does not lock it against effective_locked false.
        const ArchiveMonth open = ArchiveMonth::fromJson(
            parsedObject("{'month_key':'2020-01','is_locked':true,'effective_locked':false,'is_historical':false}"));
        QVERIFY(!open.isHistorical);
        QVERIFY(!open.effectiveLocked);
    }

    // Each row has a valid key and exactly one member of the wrong container type, so the failure
    // can come from that member alone.
    void aMalformedMonthFailsAsAWhole_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("users not a list") << QByteArray("{'month_key':'2025-01','users':{}}");
        QTest::newRow("totals not an object") << QByteArray("{'month_key':'2025-01','totals':[]}");
        QTest::newRow("profile_counts not a list") << QByteArray("{'month_key':'2025-01','profile_counts':'x'}");
    }
    void aMalformedMonthFailsAsAWhole()
    {
        QFETCH(QByteArray, data);
        backend->enqueue(kMonthPath, FakeReply::success(JsonValue(parsedObject(data.constData()))));
        // The InventoryApi is a temporary that lives until the end of this full expression, so it
        // outlasts the task that waitFor runs to completion.
        const auto result = QCoro::waitFor(InventoryApi(BackendClient::configure(backend->baseUrl(), [] {
            return u"t"_s;
        })).fetchArchiveMonth(u"7"_s, u"2025-01"_s));
        QVERIFY(result.isFailure());
    }

    // withUserPaid returns a changed copy with all totals counted anew. With a at 25 already paid
    // and b at 30 now paid, the paid amount is 55, the unpaid amount 0, and the 999 that was sent
    // is gone.
    void paidMarkRecountsTheTotals()
    {
        ArchiveMonth m;
        m.users = {user(u"a"_s, {}, 25.0, true), user(u"b"_s, {}, 30.0, false)};
        m.totalAmountK = 999; // as sent; a change recounts from the users
        const ArchiveMonth paid = m.withUserPaid(u"b"_s, true);
        QCOMPARE(paid.paid, qint64(2));
        QCOMPARE(paid.unpaid, qint64(0));
        QCOMPARE(paid.unpaidAmountK, 0.0);
        QCOMPARE(paid.paidAmountK, 55.0);
        QCOMPARE(paid.totalAmountK, paid.paidAmountK);
        // The month it was called on keeps its old mark.
        QVERIFY(m.users[1].isPaid == false);
    }

    void filtersPickTheVisibleUsers_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("price"); // 0: none
        QTest::addColumn<int>("day"); // 0: none
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // a: paid, 25, day 3 | b: unpaid, 30, day 5 | c: unpaid, 25, no time | d: unpaid, 25, unreadable time
        QTest::newRow("all") << u"all"_s << 0.0 << 0 << QString() << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
        QTest::newRow("paid") << u"paid"_s << 0.0 << 0 << QString() << QStringList{u"a"_s};
        QTest::newRow("unpaid at 25") << u"unpaid"_s << 25.0 << 0 << QString() << QStringList{u"c"_s, u"d"_s};
        // An unreadable time is not the same as no time: c has none and stays, d has one that
        // cannot be read and is dropped, a is on day 3.
        QTest::newRow("day 5 keeps users without a time")
            << u"all"_s << 0.0 << 5 << QString() << QStringList{u"b"_s, u"c"_s};
        // The query is trimmed and compared without case, so it finds the display name "Bravo
        // Cafe" given to b.
        QTest::newRow("search in the name, any case") << u"all"_s << 0.0 << 0 << u"  BRAVO "_s << QStringList{u"b"_s};
        QTest::newRow("search in the user name") << u"all"_s << 0.0 << 0 << u"D"_s << QStringList{u"d"_s};
        QTest::newRow("blanks only") << u"all"_s << 0.0 << 0 << u"   "_s << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    }
    void filtersPickTheVisibleUsers()
    {
        QFETCH(QString, status);
        QFETCH(double, price);
        QFETCH(int, day);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        ArchiveMonth m;
        m.users = {user(u"a"_s, u"2025-03-03 10:00:00"_s, 25.0, true), user(u"b"_s, u"2025-03-05 09:00:00"_s, 30.0),
            user(u"c"_s, {}, 25.0), user(u"d"_s, u"soon"_s, 25.0)};
        m.users[1].displayName = u"Bravo Cafe"_s;
        InventoryFilters f;
        f.status = status;
        if (price > 0)
            f.priceK = price;
        if (day > 0)
            f.day = day;
        f.query = query;
        QStringList got;
        // The result keeps the order of the month's users; the comparison below depends on it.
        for (const ArchiveUser& u : visibleArchiveUsers(&m, f))
            got.append(u.username);
        QCOMPARE(got, expected);
    }

    // Users are grouped by amountK in rising order: b and d share 25, a is alone at 30, and c with
    // amount 0 forms no group. The days are unique and rising too, so 5, 3, none, 5 becomes 3, 5.
    void priceGroupsAndDays()
    {
        ArchiveMonth m;
        m.users = {user(u"a"_s, u"2025-03-05 10:00:00"_s, 30.0), user(u"b"_s, u"2025-03-03 10:00:00"_s, 25.0),
            user(u"c"_s, {}, 0.0), user(u"d"_s, u"2025-03-05 11:00:00"_s, 25.0)};
        m.users[3].amountFull = 24990; // the later user's amount_full names the group
        const QList<ArchiveCodeTotal> groups = archivePriceGroups(m);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].amountK, 25.0);
        QCOMPARE(groups[0].count, qint64(2));
        QCOMPARE(groups[0].amountFull, qint64(24990));
        QCOMPARE(groups[1].amountK, 30.0);
        QCOMPARE(archiveActivationDays(m), (QList<int>{3, 5}));
    }

    // A header appears wherever the day differs from the row before, so a day that returns later
    // gets a second header: 3, 5, 3 gives H3 twice. Positions count users only, from 1, and run on
    // across headers.
    void dayHeadersFollowTheListOrder_data()
    {
        QTest::addColumn<QStringList>("activations");
        QTest::addColumn<QString>("expected"); // H<day>, H- for no time, U<position>
        QTest::newRow("3, 5, 3") << QStringList{u"2025-03-03 10:00:00"_s, u"2025-03-05 10:00:00"_s,
            u"2025-03-03 11:00:00"_s}
                                 << u"H3 U1 H5 U2 H3 U3"_s;
        // Rows without a readable time at the top get no header at all. The next row of the table
        // shows the other case: after a dated row, a user without a time opens a header without a
        // day.
        QTest::newRow("leading rows without a time")
            << QStringList{QString(), u"bad"_s, u"2025-03-04 08:00:00"_s} << u"U1 U2 H4 U3"_s;
        QTest::newRow("a time, then none") << QStringList{u"2025-03-04 08:00:00"_s, QString()} << u"H4 U1 H- U2"_s;
        QTest::newRow("one day") << QStringList{u"2025-03-04 08:00:00"_s, u"2025-03-04 09:00:00"_s} << u"H4 U1 U2"_s;
    }
    void dayHeadersFollowTheListOrder()
    {
        QFETCH(QStringList, activations);
        QFETCH(QString, expected);
        QList<ArchiveUser> users;
        for (const QString& a : activations)
            users.append(user(u"u"_s, a));
        QStringList got;
        // Turns every row into a short token, so headers, days and positions are checked in one
        // string.
        for (const InventoryListRow& row : inventoryListRows(users, u"en"))
            got.append(row.isHeader ? (row.day ? u"H"_s + QString::number(*row.day) : u"H-"_s)
                                    : u"U"_s + QString::number(row.position));
        QCOMPARE(got.join(u' '), expected);
        // Hour 0 is shown as 12. In Arabic the hour 13 becomes 1 with an Arabic day-half letter,
        // while the digits stay Western.
        QCOMPARE(inventoryTimeText(QDateTime(QDate(2025, 3, 4), QTime(0, 5)), u"en"), u"12:05 AM"_s);
        QCOMPARE(inventoryTimeText(QDateTime(QDate(2025, 3, 4), QTime(13, 5)), u"ar"), u"1:05 م"_s);
    }

    // The reply for January takes 400 ms and the one for February comes at once, so the answers
    // arrive in the reverse order of the loads.
    void aSlowReplyForAMonthLeftBehindIsDropped()
    {
        backend->enqueue(kMonthPath,
            FakeReply::success(monthJson(u"2025-01"_s, {userJson(u"old"_s, false)}))
                .after(std::chrono::milliseconds(400)));
        backend->enqueue(kMonthPath, FakeReply::success(monthJson(u"2025-02"_s, {userJson(u"new"_s, true)})));
        auto first = state->loadMonth(u"2025-01"_s);
        // January's request must have reached the backend before February is asked for, or the two
        // could take each other's replies.
        QVERIFY(backend->waitForRequests(1));
        auto second = state->loadMonth(u"2025-02"_s);
        QCoro::waitFor(second);
        QCOMPARE(usernames(state->month()), QStringList{u"new+"_s});
        // The late January load has to end before the checks are repeated; without this wait they
        // would run before the reply they are about.
        QCoro::waitFor(first);
        QCOMPARE(backend->count(kMonthPath), 2);
        QCOMPARE(state->selectedMonthKey(), u"2025-02"_s);
        QCOMPARE(state->month()->monthKey, u"2025-02"_s);
        QCOMPARE(usernames(state->month()), QStringList{u"new+"_s});
        QVERIFY(!state->loadingMonth());
    }

    void changesActOnTheMonthShown()
    {
        showMonth(u"2025-01"_s, {userJson(u"a"_s, false)});
        // Another month is asked for and has not arrived: the rows of January are still shown.
        backend->enqueue(kMonthPath, FakeReply::stall());
        auto pending = state->loadMonth(u"2025-02"_s);
        // The count covers the whole test: the load inside showMonth is the first request, this
        // stalled one the second.
        QVERIFY(backend->waitForRequests(2));
        backend->enqueue(kPaidPath, FakeReply::success());
        QCoro::waitFor(state->togglePaid(u"a"_s));
        const RecordedRequest sent = backend->requestsTo(kPaidPath).constLast();
        // The change names January, whose rows are on the screen, and not February, which was
        // asked for last.
        QCOMPARE(sent.field(u"month_key"_s), u"2025-01"_s);
        QCOMPARE(sent.field(u"router_id"_s), u"7"_s);
        QCOMPARE(sent.field(u"username"_s), u"a"_s);
        QCOMPARE(sent.field(u"is_paid"_s), u"1"_s);
        QCOMPARE(usernames(state->month()), QStringList{u"a+"_s});
    }

    // The mark on a fails after 300 ms, while the mark on b succeeds in between. Putting back the
    // whole month as it was before a's mark would lose b's; only a's row may return.
    void aFailedPaidMarkPutsBackOnlyItsRow()
    {
        showMonth(u"2025-03"_s, {userJson(u"a"_s, false), userJson(u"b"_s, false), userJson(u"c"_s, true)});
        QSignalSpy failed(state.get(), &InventoryState::failed);
        backend->enqueue(kPaidPath, FakeReply::failure(u"Router busy"_s, 422).after(std::chrono::milliseconds(300)));
        backend->enqueue(kPaidPath, FakeReply::success());
        auto markA = state->togglePaid(u"a"_s);
        QCOMPARE(usernames(state->month()), (QStringList{u"a+"_s, u"b-"_s, u"c+"_s})); // at once
        QCOMPARE(state->month()->paid, qint64(2));
        // a's request has to take the delayed failure before b asks, because replies are handed
        // out in the order queued.
        QVERIFY(backend->waitForRequests(2));
        auto markB = state->togglePaid(u"b"_s);
        QCoro::waitFor(markB);
        QCoro::waitFor(markA);
        QCOMPARE(usernames(state->month()), (QStringList{u"a-"_s, u"b+"_s, u"c+"_s}));
        // Two are paid as before, but now b and c instead of a and c, so the totals were recounted
        // when a was put back.
        QCOMPARE(state->month()->paid, qint64(2));
        QCOMPARE(state->month()->unpaid, qint64(1));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), u"Router busy"_s);
    }

    // While a mark is under way, it is laid over a month that arrives with the old value, and it
    // stays once the backend has accepted it.
    void aMonthThatArrivesDuringAPaidMarkKeepsTheMark()
    {
        showMonth(u"2025-03"_s, {userJson(u"a"_s, false)});
        backend->enqueue(kPaidPath, FakeReply::success().after(std::chrono::milliseconds(300)));
        auto mark = state->togglePaid(u"a"_s);
        QVERIFY(backend->waitForRequests(2));
        // A reload read before the mark was stored.
        showMonth(u"2025-03"_s, {userJson(u"a"_s, false)});
        QCOMPARE(usernames(state->month()), QStringList{u"a+"_s});
        QCoro::waitFor(mark);
        QCOMPARE(usernames(state->month()), QStringList{u"a+"_s});
    }

    void failedChangesReachTheScreenAndHistoricalMonthsRefuse()
    {
        // A year this far ahead keeps the month open whatever the date of the run, so the change
        // is sent.
        showMonth(u"2999-03"_s, {userJson(u"a"_s, false)});
        QSignalSpy failed(state.get(), &InventoryState::failed);
        backend->enqueue(u"orvex-api/inventory/set_user_discount.php"_s, FakeReply::failure(u"No such user"_s, 422));
        QVERIFY(!QCoro::waitFor(state->setDiscount(u"a"_s, 20000)));
        QCOMPARE(failed.size(), 1);
        const RecordedRequest sent = backend->requestsTo(u"orvex-api/inventory/set_user_discount.php"_s).constLast();
        // The discount travels as the full amount, not in thousands.
        QCOMPARE(sent.field(u"amount_full"_s), u"20000"_s);
        QCOMPARE(sent.field(u"month_key"_s), u"2999-03"_s);

        JsonObject past = monthJson(u"2020-01"_s, {userJson(u"a"_s, false)});
        backend->enqueue(kMonthPath, FakeReply::success(past));
        QCoro::waitFor(state->loadMonth(u"2020-01"_s));
        QVERIFY(state->isHistoricalShown());
        // The refusal comes before any request: no reply is queued for the delete and the count
        // below stays 0.
        QVERIFY(!QCoro::waitFor(state->deleteUser(u"a"_s)));
        QCOMPARE(backend->count(u"orvex-api/inventory/delete_user.php"_s), 0);
    }

    // Loading the list also selects a month and loads it, so a reply for each of the two paths is
    // queued. "bad" fails the key rule, which makes 2025-03 the first entry left.
    void monthListSelectsTheFirstMonth()
    {
        backend->enqueue(u"orvex-api/inventory/archive_list.php"_s,
            FakeReply::success(JsonValue(
                parsedObject("{'months':[{'month_key':'bad'},{'month_key':'2025-03'},{'month_key':'2025-02'}],"
                             "'current_month_key':'2025-03'}"))));
        backend->enqueue(kMonthPath, FakeReply::success(monthJson(u"2025-03"_s, {})));
        QCoro::waitFor(state->loadMonths());
        QCOMPARE(state->selectedMonthKey(), u"2025-03"_s);
        QCOMPARE(backend->requestsTo(kMonthPath).constLast().queryValue(u"month_key"_s), u"2025-03"_s);
        QCOMPARE(backend->requestsTo(kMonthPath).constLast().queryValue(u"router_id"_s), u"7"_s);
        QVERIFY(!state->loadingMonths());
    }
};

// The guiless main runs a QCoreApplication, enough here because no widget is made. The moc include
// has to follow, since the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestInventory)
#include "tst_inventory.moc"
