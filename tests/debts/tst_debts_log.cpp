/*
 * Checks the debts log and price rules from raw JSON up to the requests that go out. The record,
 * grouping, month wheel and price tests call plain functions or value types on small fixtures. The
 * paging, filter and search tests drive an OperationLogState whose loader calls DebtsLogApi
 * against a fake backend, then look at both the rows kept and the queries recorded. Those tests
 * share a cycle: queue replies, build the state, trigger a load, wait for the loading flags to
 * clear. The replies must be in place before the load that uses them.
 */
#include "app/debts/debt_prices.h"
#include "app/debts/debts_log.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QTest>

#include <QCoro/QCoroTask>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Fixtures are written with single quotes to avoid escaping, and each one becomes a double quote
// before parsing, so a fixture text cannot contain an apostrophe. A fixture that does not parse to
// an object aborts the whole run instead of failing one test.
JsonObject parsedObject(const char* text)
{
    auto v = parseJson(QByteArray(text).replace('\'', '"'));
    if (!v || !v->is_object())
        qFatal("bad fixture: %s", text);
    // The parsed value is local to this function, so the object is copied out of it.
    return ownedCopy(v->get_object());
}

OperationLogEntry entryAt(const QString& createdAt)
{
    OperationLogEntry e;
    e.createdAt = createdAt;
    return e;
}

// A log page of `rows` entries for page `page` out of `total`.
FakeReply logPage(int page, int rows, int total)
{
    JsonObject data;
    JsonArray list;
    for (int i = 0; i < rows; ++i) {
        JsonObject row;
        row["op_type"] = "pay_month";
        // The name carries page and row, for example p2r0, so rows of different pages stay
        // distinct.
        row["username"] = jsonString(u"p%1r%2"_s.arg(page).arg(i));
        row["created_at"] = "2025-03-07 10:00:00";
        list.emplace_back(std::move(row));
    }
    data["rows"] = std::move(list);
    // The total is independent of the rows sent, which lets page 1 carry 60 rows and still
    // announce 130.
    data["total"] = total;
    data["page"] = page;
    data["per_page"] = 60;
    return FakeReply::success(data);
}

const QString kLogPath = u"orvex-api/debts/log.php"_s;

} // namespace

// The logs: the page records, day grouping, paging, the search debounce and the filter sheets'
// wheels, and the debt prices' change rules.
class TestDebtsLog : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<OperationLogState> state;

    // Needs the backend from init(), whose address it reads. A second call within a test replaces
    // the state and starts again with no filters, as the router part of
    // firstPageAsksForTheMonthOnly does.
    void makeState(const QString& routerId = {})
    {
        auto client = BackendClient::configure(backend->baseUrl(), [] { return u"t"_s; });
        // The loader captures the client and router id by value because it is called long after
        // makeState has returned.
        state = std::make_unique<OperationLogState>(
            [client, routerId](
                LogQuery query, int page) { return DebtsLogApi(client).debtsLog(query, routerId, page); },
            u"2025-03"_s);
    }
    // Returns true at once when neither flag is set, so it is only useful after a call that raises
    // its flag before returning. Gives up after five seconds.
    bool waitLoaded()
    {
        return QTest::qWaitFor([&] { return !state->loading() && !state->loadingMore(); }, 5000);
    }

private slots:
    void init() { backend = std::make_unique<FakeBackend>(); }
    void cleanup()
    {
        // The state goes first, so it never outlives the backend its requests are sent to.
        state.reset();
        backend.reset();
    }

    void readsPagesWithTheirDefaults()
    {
        // The rows cover the fallbacks: actor_name fills by and makes the role collector, a plain
        // by gives manager, and an empty row still counts as a row. A quoted total of '130' is
        // read as 130, 60.9 is cut to 60, and zero days become 31.
        const OperationLogPage page = OperationLogPage::fromJson(parsedObject(
            "{'rows':[{'op_type':'pay_month','actor_name':'Haider'},{'by':'Ali','source':'app'},{}],"
            "'total':'130','page':2,'per_page':60.9,'days_in_month':0,"
            "'months':[{'month':'2025-03'},{'x':1},{'month':'2025-3'},{'month':''},{'month':'2025-02'}]}"));
        QCOMPARE(page.rows.size(), 3);
        QCOMPARE(page.rows[0].by, u"Haider"_s);
        QCOMPARE(page.rows[0].byRole, u"collector"_s);
        QCOMPARE(page.rows[0].source, u"web"_s);
        QCOMPARE(page.rows[1].by, u"Ali"_s);
        QCOMPARE(page.rows[1].byRole, u"manager"_s);
        QCOMPARE(page.rows[1].source, u"app"_s);
        QCOMPARE(page.rows[2].by, QString());
        QCOMPARE(page.rows[2].byRole, u"manager"_s);
        QCOMPARE(page.total, qint64(130));
        QCOMPARE(page.perPage, qint64(60));
        QCOMPARE(page.daysInMonth, qint64(31));
        // Only entries shaped like 2025-03 survive: the one without a month, the one-digit 2025-3
        // and the empty text are dropped, and the order is kept.
        QCOMPARE(page.months, (QStringList{u"2025-03"_s, u"2025-02"_s}));

        // Values of the wrong JSON type read as empty lists instead of failing the page.
        const OperationLogPage odd = OperationLogPage::fromJson(parsedObject("{'rows':{'a':1},'months':'x'}"));
        QVERIFY(odd.rows.isEmpty());
        QVERIFY(odd.months.isEmpty());
        QCOMPARE(odd.daysInMonth, qint64(31));
    }

    // In the expected text H plus the day is a header and E is an entry. A header appears when the
    // day differs from the row before, so a day that returns later gets a second header. A row
    // without a date gets none.
    void groupsRowsByDayInTheirOrder_data()
    {
        QTest::addColumn<QStringList>("created");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two days") << QStringList{u"2025-03-07 10:00:00"_s, u"2025-03-07 09:00:00"_s,
            u"2025-03-06 23:59:00"_s}
                                  << u"H2025-03-07 E E H2025-03-06 E"_s;
        QTest::newRow("no date first") << QStringList{QString(), u"2025-03-07T10:00:00"_s} << u"E H2025-03-07 E"_s;
        QTest::newRow("a day comes back") << QStringList{u"2025-03-07 1"_s, u"2025-03-06 1"_s, u"2025-03-07 2"_s}
                                          << u"H2025-03-07 E H2025-03-06 E H2025-03-07 E"_s;
        // Text shorter than a date is used whole as the day.
        QTest::newRow("short text") << QStringList{u"yesterday"_s} << u"Hyesterday E"_s;
    }
    void groupsRowsByDayInTheirOrder()
    {
        QFETCH(QStringList, created);
        QFETCH(QString, expected);
        QList<OperationLogEntry> rows;
        for (const QString& c : created)
            rows.append(entryAt(c));
        QStringList got;
        for (const LogListItem& item : groupLogRows(rows))
            got.append(item.isHeader() ? u"H"_s + item.day : u"E"_s);
        QCOMPARE(got.join(u' '), expected);
    }

    void scrollGuardDecidesTheNextPage_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("loadingMore");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("expected");
        // The list's largest offset is 2000.
        QTest::newRow("near the end") << false << false << 1 << 130 << 1400 << true;
        // With a largest offset of 2000, loading starts 600 before the end: 1400 is close enough
        // and 1399 is not.
        QTest::newRow("not near yet") << false << false << 1 << 130 << 1399 << false;
        QTest::newRow("all loaded") << false << false << 3 << 130 << 2000 << false;
        // Two pages of 60 cover exactly 120 rows, so reaching the total already counts as
        // finished.
        QTest::newRow("exactly all") << false << false << 2 << 120 << 2000 << false;
        QTest::newRow("first page loading") << true << false << 1 << 130 << 2000 << false;
        QTest::newRow("a page already coming") << false << true << 1 << 130 << 2000 << false;
    }
    void scrollGuardDecidesTheNextPage()
    {
        QFETCH(bool, loading);
        QFETCH(bool, loadingMore);
        QFETCH(int, page);
        QFETCH(int, total);
        QFETCH(int, offset);
        QFETCH(bool, expected);
        // The rows and the page size stay at their defaults, so the answer has to come from the
        // page number and total, not from counting rows.
        OperationLogPage p;
        p.page = page;
        p.total = total;
        QCOMPARE(shouldLoadMoreLog(loading, loadingMore, p, offset, 2000), expected);
    }

    void firstPageAsksForTheMonthOnly()
    {
        backend->setDefault(kLogPath, logPage(1, 2, 2));
        makeState();
        state->loadFirstPage();
        QVERIFY(waitLoaded());
        const RecordedRequest r = backend->last();
        QCOMPARE(r.method, QByteArray("GET"));
        // The whole query is compared as text, so the order of the parameters matters, and unset
        // filters must be left out rather than sent empty.
        QCOMPARE(r.query.toString(QUrl::FullyDecoded), u"month=2025-03&page=1&per_page=60"_s);
        QCOMPARE(state->rows().size(), 2);

        makeState(u"el-42"_s);
        // The two picks follow each other without a wait and without loadFirstPage. Each filter
        // must survive the next pick, so the last request carries both, and it asks for page 1.
        state->pickKind(u"discount"_s);
        state->pickMonthDay(u"2025-02"_s, u"7"_s);
        QVERIFY(waitLoaded());
        QCOMPARE(backend->last().query.toString(QUrl::FullyDecoded),
            u"month=2025-02&day=7&type=discount&router_id=el-42&page=1&per_page=60"_s);
    }

    void pagesUntilEverythingIsLoaded()
    {
        backend->enqueue(kLogPath, logPage(1, 60, 130));
        backend->enqueue(kLogPath, logPage(2, 60, 130));
        backend->enqueue(kLogPath, logPage(3, 10, 130));
        makeState();
        state->loadFirstPage();
        QVERIFY(waitLoaded());
        // The first page gave 60 rows; the second brings 120 and the short third one 130.
        for (int expectedRows : {120, 130}) {
            state->onScroll(1000, 1000);
            QVERIFY(state->loadingMore());
            state->onScroll(1000, 1000); // one page at a time
            QVERIFY(waitLoaded());
            QCOMPARE(state->rows().size(), expectedRows);
        }
        // Three pages cover the total of 130, so this scroll must not start a load. The count of
        // three requests below also proves that the repeated scrolls in the loop sent nothing.
        state->onScroll(1000, 1000);
        QVERIFY(!state->loadingMore());
        const QList<RecordedRequest> sent = backend->requestsTo(kLogPath);
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[1].queryValue(u"page"_s), u"2"_s);
        QCOMPARE(sent[2].queryValue(u"page"_s), u"3"_s);
    }

    void aFurtherPageOfOldFiltersIsDropped()
    {
        backend->enqueue(kLogPath, logPage(1, 60, 130));
        makeState();
        state->loadFirstPage();
        QVERIFY(waitLoaded());
        // Page 2 is held back 300 ms so that the reply to the new filter can overtake it.
        backend->enqueue(kLogPath, logPage(2, 60, 130).after(std::chrono::milliseconds(300)));
        backend->enqueue(kLogPath, logPage(1, 5, 5));
        state->onScroll(1000, 1000);
        // The page 2 request has to reach the backend before the filter changes; otherwise the new
        // first page could take the delayed reply meant for it.
        QVERIFY(backend->waitForRequests(2));
        state->pickKind(u"discount"_s);
        QVERIFY(waitLoaded());
        QCOMPARE(state->rows().size(), 5);
        QVERIFY(QTest::qWaitFor([&] { return backend->count(kLogPath) == 3; }));
        // The late page 2 of the old filter arrives after the new first page and is not appended.
        QVERIFY(!QTest::qWaitFor([&] { return state->rows().size() != 5; }, 500));
    }

    void searchWaitsForTheTypingToStop()
    {
        ScaledClock clock(10.0);
        backend->setDefault(kLogPath, logPage(1, 1, 1));
        makeState();
        state->loadFirstPage();
        QVERIFY(waitLoaded());
        state->onSearchChanged(u" al"_s);
        state->onSearchChanged(u"  ali "_s);
        // One request is the first page and the other is the search, sent with the last text typed
        // and without its blanks.
        QVERIFY(QTest::qWaitFor([&] { return backend->count(kLogPath) == 2; }));
        QVERIFY(waitLoaded());
        QCOMPARE(backend->last().queryValue(u"q"_s), u"ali"_s);
        QCOMPARE(state->query().q, u"ali"_s);

        state->onSearchChanged(u"ali  "_s); // trims to the same search
        QVERIFY(!QTest::qWaitFor([&] { return backend->count(kLogPath) != 2; }, 200));

        QVERIFY(state->hasFilters());
        state->clearFilters();
        QVERIFY(waitLoaded());
        QCOMPARE(backend->last().queryValue(u"q"_s), QString());
        // Clearing removes the search but keeps a month in the query, and that month does not
        // count as a filter.
        QCOMPARE(backend->last().queryValue(u"month"_s), u"2025-03"_s);
        QVERIFY(!state->hasFilters());
    }

    void monthSheetOffersTheMonthsOfTheLog()
    {
        // Today is passed in, so the results do not depend on the date of the run.
        const QDate today(2025, 3, 20);
        LogMonthDayModel m(u"2025-03"_s, u"7"_s, {u"2024-11"_s, u"2025-01"_s, u"2025-03"_s}, true, today);
        QCOMPARE(m.years(), (QList<int>{2024, 2025}));
        QCOMPARE(m.availableMonths(2025), (QList<int>{1, 3}));
        QCOMPARE(m.availableMonths(2024), QList<int>{11});
        QCOMPARE(m.title(), u"2025-03-07"_s);
        // Index 0 of the day wheel stands for the whole month, so the index of a day equals its
        // number: 20 for the 20th. It is -1 when the chosen month is not the current one.
        QCOMPARE(m.todayIndex(), 20);
        m.setYear(2024);
        QCOMPARE(m.month(), 3);
        QCOMPARE(m.availableMonths(2024), (QList<int>{3, 11})); // March stays while it is chosen
        QCOMPARE(m.todayIndex(), -1);
        m.setDay(0);
        QCOMPARE(m.choice(), (LogMonthDayChoice{u"2024-03"_s, QString()}));

        LogMonthDayModel march(u"2025-03"_s, u"31"_s, {u"2025-04"_s}, true, today);
        march.setMonth(4);
        // April has no 31st, so the day falls back to the whole month rather than to the 30th.
        QCOMPARE(march.day(), 0);
        QCOMPARE(LogMonthDayModel::daysInMonth(2024, 2), 29);

        // With no month chosen and none in the log, the year and month come from today, and the
        // day 5 is not kept.
        LogMonthDayModel empty(QString(), u"5"_s, {}, false, today);
        QCOMPARE(empty.years(), QList<int>{2025});
        QCOMPARE(empty.availableMonths(2025), QList<int>{3});
        QCOMPARE(empty.choice(), (LogMonthDayChoice{u"2025-03"_s, QString()}));
        QCOMPARE(empty.title(), u"2025-03"_s);

        QCOMPARE(logKindStartIndex(u"nope"_s, debtLogKinds()), 0);
        // An unknown kind starts at the first entry. The 9 is a position in debtLogKinds(), so it
        // shifts if a kind is inserted before discount.
        QCOMPARE(logKindStartIndex(u"discount"_s, debtLogKinds()), 9);
    }

    // A typed price equal to the default is sent as null, and so is one that is empty, zero or not
    // a number. Every plan is sent, changed or not. For b, typing 30 differs from the loaded 20,
    // so b is changed, yet 30 is its default, so null goes out.
    void pricesSendEveryPlanWithItsCustomPriceOrNull_data()
    {
        QTest::addColumn<QString>("typedA"); // plan a: default 25, no custom price
        QTest::addColumn<QString>("typedB"); // plan b: default 30, custom 20
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("nothing changed") << u"25"_s << u"20"_s << QStringList() << u"a:null b:20"_s;
        QTest::newRow("a custom price") << u"20"_s << u"20"_s << QStringList{u"a"_s} << u"a:20 b:20"_s;
        QTest::newRow("b back to its default") << u"25"_s << u"30"_s << QStringList{u"b"_s} << u"a:null b:null"_s;
        QTest::newRow("b emptied") << u"25"_s << u""_s << QStringList{u"b"_s} << u"a:null b:null"_s;
        QTest::newRow("letters and zero mean the default")
            << u"x1"_s << u"0"_s << QStringList{u"b"_s} << u"a:null b:null"_s;
        QTest::newRow("blanks around") << u" 26 "_s << u"20"_s << QStringList{u"a"_s} << u"a:26 b:20"_s;
    }
    void pricesSendEveryPlanWithItsCustomPriceOrNull()
    {
        QFETCH(QString, typedA);
        QFETCH(QString, typedB);
        QFETCH(QStringList, changed);
        QFETCH(QString, sent);
        const DebtPriceList list = DebtPriceList::fromJson(
            parsedObject("{'prices':[{'profile':'Basic','tag':'a','default_price_k':25,'custom_price_k':null},"
                         "{'profile':'Plus','tag':'b','default_price_k':30.0,'custom_price_k':20}]}"));
        // The prices in force when the form opened: 25 for a, its default, and 20 for b, its
        // custom price. Changes are measured against these, not against the defaults.
        QHash<QString, qint64> loaded;
        for (const DebtPlanPrice& p : list.prices)
            loaded.insert(p.tag, p.currentPriceK());
        const QHash<QString, QString> fields{{u"a"_s, typedA}, {u"b"_s, typedB}};
        QCOMPARE(changedPriceTags(list.prices, fields, loaded), changed);
        QStringList got;
        for (const JsonValue& v : priceUpdateList(list.prices, fields)) {
            const JsonObject& o = v.as_object();
            got.append(textOf(member(o, "tag")) + u':'
                + (o.at("custom_price_k").is_null() ? u"null"_s : textOf(member(o, "custom_price_k"))));
        }
        QCOMPARE(got.join(u' '), sent);
    }

    void pricesReadOnlyNumbersAsCustomPrices()
    {
        const DebtPriceList list = DebtPriceList::fromJson(parsedObject(
            "{'prices':[{'tag':'a','default_price_k':'25','custom_price_k':'20'},{'profile':'','tag':'b'}]}"));
        // Prices in quotes are not accepted, unlike the quoted total of a log page: the default
        // becomes 0 and the custom price stays unset.
        QCOMPARE(list.prices[0].defaultPriceK, qint64(0));
        QVERIFY(!list.prices[0].customPriceK);
        QCOMPARE(list.prices[1].shownName(), u"b"_s);
        QCOMPARE(changedPlanNames(list.prices, {u"a"_s, u"b"_s}), QString()); // no names to show
        // A known plan without a profile name is skipped, while a tag that matches no plan is
        // shown as it is.
        QCOMPARE(changedPlanNames(list.prices, {u"a"_s, u"zz"_s}), u" (zz)"_s);
        QVERIFY(DebtPriceList::fromJson(JsonObject()).prices.isEmpty());
    }
};

// Runs the tests with an event loop but no GUI, which the network replies and timed waits need.
// The moc include after it is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDebtsLog)
#include "tst_debts_log.moc"
