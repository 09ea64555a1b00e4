// The EarthLink debts sync: which invoices become refills and how (a table), the cut-off, the
// prices and the body; then against the sample backend on 127.0.0.1 (its EarthLink API and its
// debts_sync.php): the refills become monthly debts under the "el-" id that the debts list serves,
// the 60 s throttle on a stepped clock, the chained forced sync and a refusal that fails its callers
// without counting for the throttle; the written body as a recording backend receives it, and again
// on a retry.

#include "app/earthlink/el_client.h"
#include "app/earthlink/el_debts_sync.h"
#include "app/earthlink/el_router_id.h"
#include "app/net/backend_client.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/stepped_clock.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// parse() throws on malformed text and as_object() throws on anything but an object, so a mistyped
// row ends in an exception, not in a failed comparison.
JsonObject obj(const char* json)
{
    return boost::json::parse(json).as_object();
}

QString member(const JsonObject& o, const char* key)
{
    const JsonValue* v = o.if_contains(key);
    return v && v->is_string() ? toQString(v->get_string()) : u"<none>"_s;
}

// What a sync left for the test: the failure it threw, if any.
struct Outcome
{
    bool done = false;
    QString failure;
};

// The client, the id, the list and the backend are copied into the coroutine's frame, but `sync`
// and `out` are not: both must outlive the run. Two kinds of exception become text in `failure`;
// any other leaves through the task, with `done` still false.
QCoro::Task<> runSync(ElDebtsSync& sync, std::shared_ptr<EarthlinkClient> client, bool force, QString routerId,
    QList<ElSubscriber> subscribers, std::shared_ptr<BackendClient> backend, Outcome* out)
{
    try {
        auto syncing = sync.sync(client, force, routerId, subscribers, backend);
        co_await syncing;
    } catch (const ElDebtsSyncError& e) {
        out->failure = e.error().message;
    } catch (const EarthlinkError& e) {
        out->failure = e.message;
    }
    // Set after the handlers, so `done` says that the run has ended, with a failure or without
    // one.
    out->done = true;
}

// One sample backend plays both sides: the EarthLink API that `client` reads from and the server
// that `backend` pushes to. The constructor signs in but links nothing, so a test that needs an
// accepted sync calls link() first.
struct Fixture
{
    sample::SampleBackend sample{sample::SampleBackend::Options{}};
    std::unique_ptr<SteppedClock> clock;
    std::shared_ptr<EarthlinkClient> client;
    std::shared_ptr<BackendClient> backend;
    QString routerId;
    qint64 managerId = 0;
    // Counts the requests that reach debts_sync.php, whatever the answer: a refused sync counts
    // here as well.
    int syncCalls = 0;

    Fixture()
    {
        // start() gives the port, or 0 when it fails. qFatal ends the whole program, as no test
        // that uses the fixture could go on.
        if (sample.start() == 0)
            qFatal("sample backend did not start");
        // The app's clock and the sample's data start from the same moment; the tests then move on
        // from there with advance().
        clock = std::make_unique<SteppedClock>(true, sample.world().seededAt());
        setAppClock(clock.get());
        const sample::User* manager = sample.world().userByUsername(u"manager"_s);
        managerId = manager->id;
        // Copied out here, so that the token function below holds its own string and no pointer
        // into the sample's world.
        const QString token = manager->token;
        // Matched by the end of the path, so the prefix that the base URL brings does not matter.
        // The lambda keeps `this`: the fixture must stay where it was built.
        sample.setObserver([this](const sample::SampleRequest& request) {
            if (request.path().endsWith(u"earthlink/debts_sync.php"))
                ++syncCalls;
        });
        backend = BackendClient::configure(sample.baseUrl(), [token] { return token; });
        client = EarthlinkClient::create({}, {sample.baseUrl() + u"earthlink/api/reseller/"_s, nullptr});
        client->setLanguage(u"en"_s);
        QCoro::waitFor(client->signIn(u"elreseller"_s, u"el123"_s));
        // Built from the same pair that link() records, the manager's id and the EarthLink
        // username. An id made from another manager's id is refused, as the chaining test shows.
        routerId = makeEarthlinkRouterId(QString::number(managerId), u"elreseller"_s);
    }
    // Runs before the members are destroyed, so the app lets go of the clock before the unique_ptr
    // frees it.
    ~Fixture() { setAppClock(nullptr); }
    // Writes the link straight into the sample's world, without a request, so syncCalls does not
    // move.
    void link() { sample.world().earthlinkPanel.links.insert(managerId, u"elreseller"_s); }
    // waitFor runs an event loop until the task has ended, so `out` may live on this stack. Syncs
    // that must overlap cannot go through here and call runSync themselves. Without a list the
    // call counts as one that carries no subscribers.
    Outcome sync(ElDebtsSync& s, bool force, QList<ElSubscriber> subscribers = {})
    {
        Outcome out;
        QCoro::waitFor(runSync(s, client, force, routerId, std::move(subscribers), backend, &out));
        return out;
    }
};

// An index of 0 and an unset expiry are both left out of the body, and an empty id drops the whole
// subscriber; pricesAndSubscribersOfTheBody checks all three.
ElSubscriber subscriber(const QString& id, qint64 index = 0)
{
    ElSubscriber s;
    s.userId = id;
    s.userIndex = index;
    s.displayName = u"Name "_s + id;
    s.mobile = u"0770"_s;
    return s;
}

} // namespace

// Each test that talks to a backend builds its own Fixture and its own ElDebtsSync, so no
// throttle, link or debt passes from one test to the next.
class TestElDebtsSync : public QObject
{
    Q_OBJECT

private slots:
    // A row is the invoice as JSON text, whether it counts, then the members expected of the
    // refill. Where `counted` is false the last four columns are only fillers that nobody reads.
    void invoicesBecomeRefills_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("counted");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("periodEnd");
        QTest::addColumn<QString>("index");
        // User, date and status shared by the rows built with row(). A case that needs one of them
        // different or absent spells out its whole object, since a second member of the same name
        // would clash with this one.
        const char* base = R"("userID":"ali","recordDate":"2024-05-03T14:05:09","invoiceStatus":"Paid")";
        const auto row = [base](const char* rest) -> QString {
            return u"{"_s + QString::fromLatin1(base) + u","_s + QString::fromUtf8(rest) + u"}"_s;
        };
        // The plan is what stands before "for period". The period end takes its day from the
        // description, 2024/05/31, and its time from recordDate, 14:05:09, which gives "2024-05-31
        // 14:05:09". The number 7 comes out as the string "7".
        QTest::newRow("description gives plan, serial and period") << row(
            R"("invoiceType":"Refill_Deposit","invoiceDescription":"Plus 35 for period [2024/05/01 - 2024/05/31] serial A1001","userIndex":7)")
                                                                   << true << u"A1001"_s << u"Plus 35"_s
                                                                   << u"2024-05-31 14:05:09"_s << u"7"_s;
        // The description does hold a serial and the base is in order, so the small letters of the
        // kind are all that bars this invoice.
        QTest::newRow("kind counts by its exact case")
            << row(R"("invoiceType":"refill_deposit","invoiceDescription":"x serial A1")") << false << ""
            << ""
            << ""
            << "";
        // R1 would do as a serial; the kind alone bars it.
        QTest::newRow("an unknown kind") << row(R"("invoiceType":"Transfer","referenceRecord":"R1")") << false << ""
                                         << ""
                                         << ""
                                         << "";
        // With both ids there, referenceRecord wins: R9, not I9. The index sits in the nested
        // object under "UserIndex", with a capital U.
        QTest::newRow("serial from referenceRecord, plan from accountName, index from userObject") << row(
            R"("invoiceType":"Create_Prepay","referenceRecord":"R9","invoinceID":"I9","accountName":"Fiber 25","userObject":{"UserIndex":"12"})")
                                                                                                   << true << u"R9"_s
                                                                                                   << u"Fiber 25"_s
                                                                                                   << u""_s << u"12"_s;
        QTest::newRow("serial from the misspelt invoice id, then the right one")
            << row(R"("invoiceType":"Refill_Prepay","invoinceID":"I9","invoiceID":"J9","userIndex":0)") << true
            << u"I9"_s << u""_s << u""_s << u"<none>"_s;
        // The same kind as the row above, but nothing to take a serial from: the invoice is
        // dropped, not sent without one.
        QTest::newRow("no serial at all") << row(R"("invoiceType":"Refill_Prepay")") << false << ""
                                          << ""
                                          << ""
                                          << "";
        QTest::newRow("cancelled")
            << u"{\"userID\":\"ali\",\"recordDate\":\"2024-05-03T14:05:09\",\"invoiceStatus\":\"Cancelled\",\"invoiceType\":\"Refill_Deposit\",\"referenceRecord\":\"R\"}"_s
            << false << ""
            << ""
            << ""
            << "";
        // Unlike the kind, the status bars an invoice in capitals too.
        QTest::newRow("refunded in capitals")
            << u"{\"userID\":\"ali\",\"recordDate\":\"2024-05-03T14:05:09\",\"invoiceStatus\":\"REFUNDED\",\"invoiceType\":\"Refill_Deposit\",\"referenceRecord\":\"R\"}"_s
            << false << ""
            << ""
            << ""
            << "";
        QTest::newRow("no user")
            << u"{\"recordDate\":\"2024-05-03T14:05:09\",\"invoiceType\":\"Refill_Deposit\",\"referenceRecord\":\"R\"}"_s
            << false << ""
            << ""
            << ""
            << "";
        // A date that cannot be read drops the invoice, as its refill would have no recorded_at.
        QTest::newRow("no readable date")
            << u"{\"userID\":\"ali\",\"recordDate\":\"soon\",\"invoiceType\":\"Refill_Deposit\",\"referenceRecord\":\"R\"}"_s
            << false << ""
            << ""
            << ""
            << "";
    }
    void invoicesBecomeRefills()
    {
        QFETCH(QString, row);
        QFETCH(bool, counted);
        const std::optional<JsonObject> refill = invoiceToRefill(obj(row.toUtf8().constData()));
        QCOMPARE(refill.has_value(), counted);
        // Fetching stops here for the uncounted rows: there is no refill to read from.
        if (!counted)
            return;
        QFETCH(QString, serial);
        QFETCH(QString, plan);
        QFETCH(QString, periodEnd);
        QFETCH(QString, index);
        QCOMPARE(member(*refill, "serial"), serial);
        QCOMPARE(member(*refill, "plan"), plan);
        QCOMPARE(member(*refill, "period_end"), periodEnd);
        QCOMPARE(member(*refill, "subscriber_index"), index);
        // The user and the date come from the shared base, so these two hold for every counted
        // row. The "T" of recordDate becomes a space.
        QCOMPARE(member(*refill, "recorded_at"), u"2024-05-03 14:05:09"_s);
        QCOMPARE(member(*refill, "subscriber_id"), u"ali"_s);
    }

    void theCutOffIsTheFirstOfThePreviousMonth()
    {
        // January steps back over the year: 14 January 2025 gives 1 December 2024 at midnight.
        QCOMPARE(elSyncCutoff(QDateTime(QDate(2025, 1, 14), QTime(9, 30))), QDateTime(QDate(2024, 12, 1), QTime(0, 0)));
        // 31 March is the awkward day, as February has no 31st; the result must still be 1
        // February.
        QCOMPARE(elSyncCutoff(QDateTime(QDate(2025, 3, 31), QTime(23, 59))), QDateTime(QDate(2025, 2, 1), QTime(0, 0)));
    }

    void pricesAndSubscribersOfTheBody()
    {
        // Names are trimmed, so the first and last rows share the key "Fiber 25" and the later
        // price, 26000, stays. The price of 0, the null and the empty name are dropped, which
        // leaves one entry out of five.
        const QList<JsonObject> rows = {obj(R"({"accountName":" Fiber 25 ","userPrice":25000.0})"),
            obj(R"({"accountName":"Free","userPrice":0})"), obj(R"({"accountName":"None","userPrice":null})"),
            obj(R"({"accountName":"","userPrice":5.0})"), obj(R"({"accountName":"Fiber 25","userPrice":26000.0})")};
        const JsonObject prices = elSyncPrices(rows);
        QCOMPARE(prices.size(), 1u);
        QCOMPARE(prices.at("Fiber 25").to_number<double>(), 26000.0);

        ElSubscriber noId = subscriber(QString());
        ElSubscriber dated = subscriber(u"b"_s, 0);
        dated.expiresAt = QDateTime(QDate(2024, 6, 1), QTime(8, 0, 5));
        // The one without an id falls out from the middle, so `dated` moves up to position 1.
        const JsonArray subs = elSyncSubscribers({subscriber(u"a"_s, 5), noId, dated});
        QCOMPARE(subs.size(), 2u);
        QCOMPARE(member(subs[0].as_object(), "index"), u"5"_s);
        QCOMPARE(member(subs[0].as_object(), "expiry"), u"<none>"_s);
        QCOMPARE(member(subs[1].as_object(), "index"), u"<none>"_s);
        QCOMPARE(member(subs[1].as_object(), "expiry"), u"2024-06-01 08:00:05"_s);
    }

    // The sample panel sends every other price as {"value": n}: both count.
    void thePanelsPricesAreReadInBothForms()
    {
        Fixture f;
        const QList<JsonObject> rows = QCoro::waitFor(fetchResellerPlanPrices(f.client));
        QVERIFY(rows.size() >= 2);
        const JsonObject prices = elSyncPrices(rows);
        // Equal counts mean that no row was dropped for a price that could not be read, and that
        // no two plans share a name.
        QCOMPARE(qsizetype(prices.size()), rows.size());
        QCOMPARE(prices.at("Fiber 25").to_number<double>(), 25000.0);
        QCOMPARE(prices.at("Fiber 50").to_number<double>(), 35000.0);
    }

    // A synced account's refills become monthly debts under its "el-" id; a second sync within a
    // minute sends nothing unless forced, and the same refills are not debts twice.
    void refillsBecomeDebtsAndTheThrottleHolds()
    {
        Fixture f;
        f.link();
        ElDebtsSync sync;
        QCOMPARE(f.sync(sync, false, {subscriber(u"el1001"_s, 1001)}).failure, QString());
        QCOMPARE(f.syncCalls, 1);
        QVERIFY(sync.lastSyncAtMs().has_value());
        // debtRouters leads from the "el-" id to the sample's own router number. The fallback of
        // -1 is meant to find no router, which the check below would report.
        const sample::Router* router
            = f.sample.world().router(f.sample.world().earthlinkPanel.debtRouters.value(f.routerId, -1));
        QVERIFY(router);
        // Counts this router's debtors and their items. A debtor with no items, or whose first
        // item is not monthly, turns the result into (-1, -1), which fails the check on the count
        // below.
        const auto items = [&] {
            int debtors = 0;
            int count = 0;
            for (const sample::Debtor& d : f.sample.world().debtors())
                if (d.routerId == router->id) {
                    ++debtors;
                    count += int(d.items.size());
                    if (d.items.isEmpty() || d.items.first().type != u"monthly")
                        return std::pair(-1, -1);
                }
            return std::pair(debtors, count);
        };
        const auto [debtors, count] = items();
        // One subscriber was passed in, so a count this high can only come from the invoices.
        QVERIFY(debtors > 100);

        // Within 60 s: nothing is sent; a forced call is, and brings the same refills again.
        f.clock->advance(std::chrono::seconds(59));
        QCOMPARE(f.sync(sync, false, {subscriber(u"el1001"_s, 1001)}).failure, QString());
        QCOMPARE(f.syncCalls, 1);
        QCOMPARE(f.sync(sync, true).failure, QString());
        QCOMPARE(f.syncCalls, 2);
        // Neither debtors nor items have grown, so the refills sent twice were recognised as the
        // same ones.
        QCOMPARE(items(), std::pair(debtors, count));
        // Now 61 s after the forced sync and 120 s after the first, so the throttle has run out
        // whichever of them it counts from.
        f.clock->advance(std::chrono::seconds(61));
        QCOMPARE(f.sync(sync, false).failure, QString());
        QCOMPARE(f.syncCalls, 3);
    }

    // The first call that carries subscribers goes even within the throttle.
    void theFirstListOfSubscribersIsNotThrottled()
    {
        Fixture f;
        f.link();
        ElDebtsSync sync;
        QCOMPARE(f.sync(sync, false).failure, QString());
        // Held back by the throttle, yet with no failure: to its caller a skipped sync looks like
        // a good one, and only syncCalls tells them apart.
        QCOMPARE(f.sync(sync, false).failure, QString());
        QCOMPARE(f.syncCalls, 1);
        QCOMPARE(f.sync(sync, false, {subscriber(u"el1001"_s)}).failure, QString());
        QCOMPARE(f.syncCalls, 2);
        QVERIFY(sync.subscribersSynced());
        // The list has gone out once, so the exemption is used up and the same call is throttled
        // like any other.
        QCOMPARE(f.sync(sync, false, {subscriber(u"el1001"_s)}).failure, QString());
        QCOMPARE(f.syncCalls, 2);
    }

    // Joined callers share one push; a forced one runs after it, the first's failure or not.
    void aForcedSyncChainsBehindTheOneInFlight()
    {
        Fixture f;
        f.link();
        ElDebtsSync sync;
        Outcome first, joined, forced;
        // The first two name an account that is not the caller's: refused.
        const QString foreign = makeEarthlinkRouterId(u"999"_s, u"elreseller"_s);
        // A QCoro task runs at once up to its first suspension, so this sync is already in flight
        // when the next line asks. The two calls after it rely on that.
        QCoro::Task<> a = runSync(sync, f.client, false, foreign, {}, f.backend, &first);
        QVERIFY(sync.inFlight());
        QCoro::Task<> b = runSync(sync, f.client, false, foreign, {}, f.backend, &joined);
        QCoro::Task<> c = runSync(sync, f.client, true, f.routerId, {}, f.backend, &forced);
        // The three coroutines need the event loop to go on, and qWaitFor runs it until each has
        // ended.
        QVERIFY(QTest::qWaitFor([&] { return first.done && joined.done && forced.done; }, 20'000));
        QVERIFY(!first.failure.isEmpty());
        QCOMPARE(joined.failure, first.failure);
        QCOMPARE(forced.failure, QString());
        // Three callers but two pushes: one shared by `a` and `b`, one for the forced call, which
        // goes with its own router id and so succeeds.
        QCOMPARE(sync.pushesStarted(), 2);
        QVERIFY(!sync.inFlight());
    }

    // The body is written once in a worker: the backend gets it whole (Arabic names in UTF-8, the
    // members in their order), and a retry after a cut reply sends the very same bytes.
    void theWrittenBodyReachesTheBackendAndARetrySendsItAgain()
    {
        Fixture f;
        FakeBackend recorder;
        const QString path = u"orvex-api/earthlink/debts_sync.php"_s;
        // Replies are used in the order queued: the first request gets a cut reply, which brings
        // on the retry, and the second gets a success.
        recorder.enqueue(path, FakeReply::truncate());
        recorder.enqueue(path, FakeReply::success());
        // Only the push goes to the recorder. The invoices and prices still come from the sample
        // through f.client, and no link() is needed, as the recorder answers from its queue.
        const auto backend = BackendClient::configure(recorder.baseUrl(), [] { return u"t0ken"_s; });
        ElSubscriber named = subscriber(u"el7"_s, 7);
        // Quotes inside the Arabic name make the writer escape as well as encode.
        named.displayName = u"زينب كاظم \"الصغيرة\""_s;
        named.expiresAt = QDateTime(QDate(2024, 6, 1), QTime(8, 0, 5));
        const QList<ElSubscriber> subscribers{named, subscriber(QString()), subscriber(u"el8"_s)};
        ElDebtsSync sync;
        Outcome out;
        QCoro::waitFor(runSync(sync, f.client, true, f.routerId, subscribers, backend, &out));
        QCOMPARE(out.failure, QString());

        const QList<RecordedRequest> sent = recorder.requestsTo(path);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].body, sent[0].body);
        QCOMPARE(sent[1].header("Content-Type"), QByteArray("application/json"));
        const std::optional<JsonValue> got = sent[1].json();
        QVERIFY(got && got->is_object());
        const JsonObject& body = got->get_object();
        QStringList members;
        // A boost::json object keeps its members in the order they were parsed, so this list shows
        // the order on the wire.
        for (const auto& m : body)
            members << toQString(m.key());
        QCOMPARE(members, QStringList({u"router_id"_s, u"refills"_s, u"subscribers"_s, u"prices"_s}));
        QCOMPARE(member(body, "router_id"), f.routerId);
        QVERIFY(!body.at("refills").as_array().empty());
        QCOMPARE(body.at("subscribers"), JsonValue(elSyncSubscribers(subscribers)));
        QCOMPARE(member(body.at("subscribers").as_array()[0].as_object(), "name"), named.displayName);
        // Refills and prices are taken from the received body and written again; equal bytes show
        // that what was sent is exactly what writeElSyncBody gives.
        QCOMPARE(sent[1].body,
            writeElSyncBody(f.routerId, body.at("refills").as_array(), subscribers, body.at("prices").as_object()));
        QVERIFY(sync.lastSyncAtMs().has_value());
    }

    // Mend: a refused sync does not count as done, so the next trigger tries again at once, and
    // its caller hears of the refusal.
    void aRefusalFailsTheCallerAndLeavesTheThrottleOpen()
    {
        Fixture f;
        ElDebtsSync sync;
        const Outcome refused = f.sync(sync, false);
        QCOMPARE(refused.failure, u"No EarthLink account is linked."_s);
        QVERIFY(!sync.lastSyncAtMs().has_value());
        // The refused call did reach the backend. The next one goes out unforced and with the
        // clock not advanced, which works only because the refusal left no time of a last sync.
        QCOMPARE(f.syncCalls, 1);
        f.link();
        QCOMPARE(f.sync(sync, false).failure, QString());
        QCOMPARE(f.syncCalls, 2);
        QVERIFY(sync.lastSyncAtMs().has_value());
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file; without
// it the class's meta-object code would be missing at link time.
QTEST_MAIN(TestElDebtsSync)
#include "tst_el_debts_sync.moc"
