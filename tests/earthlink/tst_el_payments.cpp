// The EarthLink payments' logic: invoice kinds, labels, month names and the Arabic AM/PM as tables,
// an invoice read from its row, the month groups with their counts and sums under a kind and a
// search, and the load against a panel on 127.0.0.1: pages up to 6,000, the newest load winning,
// an error kept beside the invoices already shown; the sample panel's invoices, all in the past
// whatever the hour the sample starts at.

#include "app/earthlink/el_client.h"
#include "app/earthlink/el_payments.h"
#include "app/earthlink/el_texts.h"
#include "app/subscribers/subscriber_format.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <QUrlQuery>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// The fake server hands paths over without a leading slash. The responder, the request counts and
// the refusal in anErrorKeepsWhatIsShown share this constant, so they stay on the same endpoint.
const QString kInvoicePath = u"api/reseller/userpayment/usersInvoice"_s;

// The number n runs through the id, user, name and serial, so a test can pick out one invoice by
// any of them: n = 4 gives the serial abc4. The defaults cover tests that care only about how many
// rows there are.
JsonObject invoiceRow(int n, const QString& date, const QString& type = u"Refill_Deposit"_s, double price = 25000)
{
    JsonObject row;
    row["invoinceID"] = n;
    row["userID"] = jsonString(u"user"_s + QString::number(n));
    row["displayName"] = jsonString(u"Name "_s + QString::number(n));
    row["invoiceType"] = jsonString(type);
    row["retailPrice"] = price;
    // An empty date leaves the key out altogether, which is how a test gets an invoice without a
    // date.
    if (!date.isEmpty())
        row["recordDate"] = jsonString(date);
    row["invoiceDescription"]
        = jsonString(u"Fiber 35 for period [2024/05/01 - 2024/05/30] serial abc"_s + QString::number(n));
    return row;
}

// The total is what the server claims to hold, not the number of rows on this page; the load needs
// both to know when to stop.
FakeReply pageReply(const QList<JsonObject>& rows, qint64 total)
{
    JsonArray items;
    for (const JsonObject& r : rows)
        items.push_back(r);
    JsonObject value{{"itemsList", items}, {"totalCount", total}};
    return FakeReply::json(JsonObject{{"isSuccessful", true}, {"value", value}});
}

// The offset travels in the form-encoded body, not in the URL. A body without StartIndex gives an
// empty text and so 0, the first page.
int startOf(const RecordedRequest& r)
{
    return QUrlQuery(QString::fromUtf8(r.body)).queryItemValue(u"StartIndex"_s).toInt();
}

// Members are built in the order written: the client needs the server's base URL, and the state
// asks for the client through a lambda that holds this. A Panel must therefore stay where it was
// made and must not be copied or moved.
struct Panel
{
    ScaledClock clock{10};
    FakeBackend server;
    std::shared_ptr<EarthlinkClient> client
        = EarthlinkClient::create(u"el-token"_s, {server.baseUrl() + u"api/reseller/"_s, nullptr});
    ElPaymentsState state{[this] { return client; }};

    // `total` invoices at EarthLink, dated one hour apart from a fixed start, served page by page.
    void serve(int total, std::chrono::milliseconds delay = {})
    {
        // The responder outlives the call to serve, so it takes total and delay by value. For
        // other paths it returns nullopt and leaves the request to the server's own handling.
        server.setResponder([total, delay](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.path != kInvoicePath)
                return std::nullopt;
            const int start = startOf(r);
            QList<JsonObject> rows;
            // Invoice 0 is the newest and each next one is an hour older, so the serving order is
            // already newest first and id 0 must end up at the top after sorting.
            const QDateTime first(QDate(2024, 6, 30), QTime(23, 0));
            // A page holds at most 100 rows. With a total of 250 and a start of 200 the loop runs
            // from 200 to 249 and gives 50 rows; a start at or past the total gives an empty page.
            for (int i = start; i < std::min(total, start + 100); ++i)
                rows.append(invoiceRow(i, first.addSecs(-3600LL * i).toString(u"d/M/yyyy h:mm:ss AP"_s)));
            return pageReply(rows, total).after(delay);
        });
    }
};

// A QCoro task starts running at the call, so the load is under way when this returns, and done
// tells a qWaitFor loop that it has ended. Both arguments are references used after the
// suspension, so they must outlive the task.
QCoro::Task<> loadInto(ElPaymentsState& state, bool& done)
{
    co_await state.load();
    done = true;
}

} // namespace

// Qt Test runs the private slots in order and feeds a slot from the one with the same name and the
// _data ending. The load tests build a Panel of their own, so no server or state is carried from
// one to the next.
class TestElPayments : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots and sets the language for the whole process; the label
    // tests below pass their language as an argument instead.
    void initTestCase() { setEarthlinkUiLanguage(u"en"_s); }

    // The sample's drawn invoices end at its noon or, on a morning, before its start.
    void sampleInvoicesLieInThePast_data()
    {
        QTest::addColumn<QTime>("start");
        // Three starts lie before noon and one after it; 11:59 sits one minute below the boundary.
        QTest::newRow("past midnight") << QTime(0, 30);
        QTest::newRow("morning") << QTime(7, 0);
        QTest::newRow("just before noon") << QTime(11, 59);
        QTest::newRow("evening") << QTime(18, 0);
    }
    void sampleInvoicesLieInThePast()
    {
        QFETCH(QTime, start);
        ScaledClock clock{10};
        const QDate day(2026, 3, 14);
        const QDateTime now(day, start);
        sample::SampleBackend::Options options;
        options.today = day;
        // The sample's clock stands still at this moment, so the dates can be compared with now
        // exactly, however long the test takes.
        options.clock = [now] { return now; };
        sample::SampleBackend server(options);
        QVERIFY(server.start() != 0);
        // The client begins without a token and has to sign in first; the load below runs on that
        // session.
        auto client = EarthlinkClient::create({}, {server.baseUrl() + u"earthlink/api/reseller/"_s, nullptr});
        QVERIFY(!QCoro::waitFor(client->signIn(u"elreseller"_s, u"el123"_s)).isEmpty());
        // The lambda holds its own shared pointer, so the client lives as long as the state may
        // ask for it.
        ElPaymentsState state{[client] { return client; }};
        QCoro::waitFor(state.load());
        QCOMPARE(state.error(), QString());
        // The load moves in steps of 100, so more than 100 invoices shows that it went on past the
        // first step and that older dates are checked too.
        QVERIFY(state.invoices().size() > 100);
        for (const ElInvoice& invoice : state.invoices()) {
            QVERIFY(invoice.date.has_value());
            QVERIFY2(*invoice.date <= now, qPrintable(invoice.date->toString(Qt::ISODate)));
        }
        // Newest first is then the order of the days they were made.
        QVERIFY(*state.invoices().first().date > now.addDays(-1));
    }

    // The enum goes through the table as an int, and kindsAndLabels casts the kind it gets in the
    // same way before comparing.
    void kindsAndLabels_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        QTest::newRow("refill balance any case") << u"Refill_Deposit"_s << int(ElInvoiceKind::refillDeposit)
                                                 << u"Refill (balance)"_s << u"تجديد من الرصيد"_s;
        QTest::newRow("refill card") << u"refill_prepay"_s << int(ElInvoiceKind::refillPrepay) << u"Refill (card)"_s
                                     << u"تجديد بكارت"_s;
        QTest::newRow("new balance") << u"CREATE_DEPOSIT"_s << int(ElInvoiceKind::createDeposit) << u"New (balance)"_s
                                     << u"جديد من الرصيد"_s;
        QTest::newRow("new card") << u"create_prepay"_s << int(ElInvoiceKind::createPrepay) << u"New (card)"_s
                                  << u"جديد بكارت"_s;
        // A type outside the four known ones becomes other. Its label is the raw text with
        // underscores turned into spaces, the same in both languages.
        QTest::newRow("unknown keeps its words")
            << u"gift_card"_s << int(ElInvoiceKind::other) << u"gift card"_s << u"gift card"_s;
        // Matching ignores case but not the separator: "refill deposit" with a space is not
        // Refill_Deposit.
        QTest::newRow("near miss is other")
            << u"refill deposit"_s << int(ElInvoiceKind::other) << u"refill deposit"_s << u"refill deposit"_s;
    }
    void kindsAndLabels()
    {
        QFETCH(QString, type);
        QFETCH(int, kind);
        QFETCH(QString, english);
        QFETCH(QString, arabic);
        QCOMPARE(int(invoiceKindOf(type)), kind);
        // The raw type goes in beside the kind because the label of other can come only from that
        // text.
        QCOMPARE(invoiceKindLabel(u"en"_s, invoiceKindOf(type), type), english);
        QCOMPARE(invoiceKindLabel(u"ar"_s, invoiceKindOf(type), type), arabic);
    }

    // A month key is the year times 100 plus the month: 2024 * 100 + 5 = 202405. The key 0 stands
    // for invoices without a date.
    void monthLabels_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("english") << u"en"_s << 202405 << u"May 2024"_s;
        QTest::newRow("arabic may") << u"ar"_s << 202405 << u"أيار 2024"_s;
        QTest::newRow("arabic january") << u"ar"_s << 202601 << u"كانون الثاني 2026"_s;
        QTest::newRow("arabic december") << u"ar"_s << 202512 << u"كانون الأول 2025"_s;
        QTest::newRow("no date english") << u"en"_s << 0 << u"No date"_s;
        QTest::newRow("no date arabic") << u"ar"_s << 0 << u"بلا تاريخ"_s;
    }
    void monthLabels()
    {
        QFETCH(QString, lang);
        QFETCH(int, key);
        QFETCH(QString, label);
        QCOMPARE(invoiceMonthLabel(lang, key), label);
    }

    void amPmInArabicOnly_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("out");
        QTest::newRow("arabic am") << u"ar"_s << u"2024/05/01  9:05 AM"_s << u"2024/05/01  9:05 ص"_s;
        QTest::newRow("arabic pm") << u"ar"_s << u"2024/05/01  9:05 PM"_s << u"2024/05/01  9:05 م"_s;
        // The language code is trimmed, compared without case and may carry a region, so " AR-iq"
        // still counts as Arabic.
        QTest::newRow("code trimmed, any case") << u" AR-iq"_s << u"10:00 AM"_s << u"10:00 ص"_s;
        QTest::newRow("english unchanged") << u"en"_s << u"9:05 PM"_s << u"9:05 PM"_s;
        QTest::newRow("no marks") << u"ar"_s << u"2024/05/01"_s << u"2024/05/01"_s;
    }
    void amPmInArabicOnly()
    {
        QFETCH(QString, lang);
        QFETCH(QString, text);
        QFETCH(QString, out);
        QCOMPARE(localizeAmPm(text, lang), out);
    }

    void readsAnInvoiceFromItsRow()
    {
        // The keys here are capitalised differently from those in invoiceRow, and the price comes
        // as SalePrice text with a comma instead of a retailPrice number. The reader has to take
        // both forms.
        const JsonObject row = parseJson(std::string_view(R"({"invoinceID": 7781, "UserID": "ali.k",
            "DisplayName": " Ali Kareem ", "InvoiceType": "Refill_Prepay", "SalePrice": "35,000",
            "RecordDate": "1/5/2024 9:05:00 PM",
            "invoiceDescription": "FTTH 50 for period [2024/05/01 - 2024/05/31] serial X-99 via card"})"))
                                   ->as_object();
        const ElInvoice i = ElInvoice::fromJson(row);
        QCOMPARE(i.invoiceId, u"7781"_s);
        QCOMPARE(i.userId, u"ali.k"_s);
        QCOMPARE(i.displayName, u"Ali Kareem"_s);
        // Plan, serial and period are cut from the one description: the words before "for period",
        // the word after "serial" without the trailing "via card", and the text inside the
        // brackets.
        QCOMPARE(i.plan, u"FTTH 50"_s);
        QCOMPARE(i.serial, u"X-99"_s);
        QCOMPARE(i.period, u"2024/05/01 - 2024/05/31"_s);
        QCOMPARE(int(i.kind), int(ElInvoiceKind::refillPrepay));
        QCOMPARE(i.price, qint64(35000));
        // The date is read day first: 1/5/2024 is 1 May and gives 202405, where month first would
        // give 202401.
        QCOMPARE(i.monthKey(), 202405);
        QCOMPARE(i.dateText, u"2024/05/01  9:05 PM"_s);
        // The search text is kept in lower case, so X-99 is found as x-99.
        QVERIFY(i.searchText.contains(u"x-99"_s));

        // Without the expected keys: empty texts, price 0, no date; the plan and serial fall back.
        const ElInvoice bare = ElInvoice::fromJson(
            parseJson(std::string_view(R"({"AccountName": "Plan A", "ReferenceRecord": "R1"})"))->as_object());
        QCOMPARE(bare.plan, u"Plan A"_s);
        QCOMPARE(bare.serial, u"R1"_s);
        QCOMPARE(bare.price, qint64(0));
        QVERIFY(!bare.date);
        QCOMPARE(bare.monthKey(), 0);
        QCOMPARE(bare.dateText, QString());
    }

    void groupsByMonthUnderKindAndSearch()
    {
        QList<ElInvoice> invoices;
        const auto add = [&](int n, const QString& date, const QString& type, double price) {
            invoices.append(ElInvoice::fromJson(invoiceRow(n, date, type, price)));
        };
        // The rows go in out of date order, with the undated one second, so the sort has real work
        // to do before the view is built.
        add(1, u"2024-06-02T10:00:00"_s, u"Refill_Deposit"_s, 25000);
        add(2, QString(), u"Refill_Prepay"_s, 1000);
        add(3, u"2024-05-20T10:00:00"_s, u"Create_Deposit"_s, 3'000'000'000.0);
        add(4, u"2024-06-01T09:00:00"_s, u"Refill_Deposit"_s, 30000);
        add(5, u"2024-05-03T10:00:00"_s, u"Refill_Deposit"_s, 3'000'000'000.0);
        sortInvoicesNewestFirst(invoices);
        QCOMPARE(invoices.last().invoiceId, u"2"_s); // no date: last

        const ElPaymentsView all = buildPaymentsView(invoices, std::nullopt, QString());
        QCOMPARE(all.months.size(), 3);
        QCOMPARE(all.months[0].key, 202406);
        QCOMPARE(all.months[0].count, 2);
        QCOMPARE(all.months[0].sum, qint64(55000));
        // Sums beyond 32 bits stay whole.
        QCOMPARE(all.months[1].sum, qint64(6'000'000'000));
        QCOMPARE(all.months[2].key, 0);
        // Headers and invoices share one flat list: 3 month headers + 5 invoices = 8 rows, and the
        // first row is a header.
        QCOMPARE(all.rows.size(), 8);
        QVERIFY(all.rows[0].header);
        QCOMPARE(all.shownCount, 5);
        // 55,000 for June + 6,000,000,000 for May + 1,000 without a date = 6,000,056,000.
        QCOMPARE(all.shownSum, qint64(6'000'056'000));
        // Kinds appear once and do not follow the sorted invoices, where createDeposit comes up
        // before the undated refillPrepay. createPrepay is missing because no invoice has it.
        QCOMPARE(all.kinds,
            (QList<ElInvoiceKind>{
                ElInvoiceKind::refillDeposit, ElInvoiceKind::refillPrepay, ElInvoiceKind::createDeposit}));

        // The search ignores case and the spaces around it; the kinds stay those of all invoices.
        const ElPaymentsView search = buildPaymentsView(invoices, std::nullopt, u"  ABC4 "_s);
        QCOMPARE(search.shownCount, 1);
        QCOMPARE(search.months.size(), 1);
        QCOMPARE(search.kinds.size(), 3);

        // Invoices 1, 4 and 5 are of this kind. They fall in June and May, so the undated group
        // disappears along with its header.
        const ElPaymentsView kind = buildPaymentsView(invoices, ElInvoiceKind::refillDeposit, QString());
        QCOMPARE(kind.shownCount, 3);
        QCOMPARE(kind.months.size(), 2);

        // Kind and search must both hold: abc1 does match invoice 1, but that one is a
        // refillDeposit. With nothing left there are no headers either.
        const ElPaymentsView nothing = buildPaymentsView(invoices, ElInvoiceKind::createPrepay, u"abc1"_s);
        QCOMPARE(nothing.shownCount, 0);
        QCOMPARE(nothing.shownSum, qint64(0));
        QVERIFY(nothing.rows.isEmpty());
    }

    void loadsPagesUpToTheCap_data()
    {
        QTest::addColumn<int>("atEarthlink");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("loaded");
        // 250 invoices come as pages of 100, 100 and 50, so three requests.
        QTest::newRow("short last page") << 250 << 3 << 250;
        // The second page is full but reaches the total of 200, so no third request goes out to
        // find an empty page.
        QTest::newRow("total reached on a full page") << 200 << 2 << 200;
        // 60 pages of 100 make the cap of 6,000; the last 150 invoices are never asked for.
        QTest::newRow("more than the cap") << 6150 << 60 << 6000;
    }
    void loadsPagesUpToTheCap()
    {
        QFETCH(int, atEarthlink);
        QFETCH(int, requests);
        QFETCH(int, loaded);
        Panel panel;
        panel.serve(atEarthlink);
        bool done = false;
        auto run = loadInto(panel.state, done);
        QVERIFY(QTest::qWaitFor([&] { return done; }, 60000));
        QCOMPARE(panel.server.count(kInvoicePath), requests);
        // The last request starts where its page begins: 60 requests end at 59 * 100 = 5900, 3
        // requests at 200.
        QCOMPARE(startOf(panel.server.requestsTo(kInvoicePath).last()), (requests - 1) * 100);
        QCOMPARE(panel.state.invoices().size(), loaded);
        // The total stays what EarthLink reports, 6150 in the capped case, even though 6,000 are
        // loaded.
        QCOMPARE(panel.state.total(), std::optional<qint64>(atEarthlink));
        QVERIFY(!panel.state.loading());
        QCOMPARE(panel.state.invoices().first().invoiceId, u"0"_s);
    }

    void theNewestLoadWins()
    {
        Panel panel;
        // Three pages with a delay on each leave time to start the second load while the first is
        // still between pages.
        panel.serve(300, std::chrono::milliseconds(300));
        bool first = false;
        bool second = false;
        auto a = loadInto(panel.state, first);
        QVERIFY(panel.server.waitForRequests(1));
        // The first load's pages show as they come; a reload keeps them until it has read all.
        QVERIFY(QTest::qWaitFor([&] { return panel.state.invoices().size() == 100; }, 5000));
        auto b = loadInto(panel.state, second);
        QVERIFY(QTest::qWaitFor([&] { return first && second; }, 10000));
        // The generation goes up by one with each load started, and a load that finds a newer one
        // gives up.
        QCOMPARE(panel.state.generation(), 2);
        // 300 and not 400: the reload replaces the first load's page of 100 instead of adding to
        // it.
        QCOMPARE(panel.state.invoices().size(), 300);
        // The first load stopped at its next page: two of its pages, three of the second's.
        QCOMPARE(panel.server.count(kInvoicePath), 5);
        QVERIFY(!panel.state.loading());
    }

    void anErrorKeepsWhatIsShown()
    {
        Panel panel;
        panel.serve(250);
        bool done = false;
        auto run = loadInto(panel.state, done);
        QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
        // The search ignores case and matches part of a text: Name 1, Name 10 to 19 and Name 100
        // to 199.
        panel.state.setSearch(u"name 1"_s);
        const int shown = panel.state.view().shownCount;
        QVERIFY(shown > 0);

        // The responder from serve answers this path with invoices, so it is taken away before the
        // refusal is set as the default.
        panel.server.setResponder({});
        panel.server.setDefault(kInvoicePath,
            FakeReply::json(
                JsonObject{{"isSuccessful", false}, {"error", "Session expired for this page"}, {"value", nullptr}},
                400));
        // The flag is still true from the first load; without the reset the wait below would end
        // at once.
        done = false;
        auto again = loadInto(panel.state, done);
        QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
        QCOMPARE(panel.state.error(), u"Session expired for this page"_s);
        QCOMPARE(panel.state.invoices().size(), 250);
        QCOMPARE(panel.state.search(), u"name 1"_s);
        QCOMPARE(panel.state.view().shownCount, shown);
        QVERIFY(!panel.state.loading());
    }
};

// No widgets are used, so a core application is enough to run the event loop that the network and
// the coroutines need.
QTEST_GUILESS_MAIN(TestElPayments)
#include "tst_el_payments.moc"
