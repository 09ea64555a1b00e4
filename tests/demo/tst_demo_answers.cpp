// The mock backend's answers read back through the program's own area clients and readers (debts,
// devices, sectors, locations, radios, WhatsApp) over a backend client whose server must hear
// nothing; and the text builders of the device data as tables.

#include "app/base/deployment.h"
#include "app/data/data_api.h"
#include "app/debts/debts_api.h"
#include "app/debts/payments_api.h"
#include "app/demo/demo_backend.h"
#include "app/demo/demo_devices.h"
#include "app/demo/demo_hook.h"
#include "app/demo/demo_records.h"
#include "app/demo/demo_world.h"
#include "app/devices/devices_api.h"
#include "app/maps/locations_api.h"
#include "app/nano/nano_api.h"
#include "app/sectors/sectors_api.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/stepped_clock.h"

#include <QCoro/QCoroTask>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Sent with each call that belongs to a router; the debts answer names that router by the review
// user set in initTestCase.
const QString kRouter = u"el-review"_s;

// A client in demo mode: its calls are answered inside the process by the hook in its context. The
// fake server is there only to prove the opposite case, so each test that uses a Backend ends by
// checking that the server received no request.
struct Backend
{
    // The body runs after the member initialisers, so the client already exists when the context
    // is filled in; both share the one object through the pointer.
    Backend()
    {
        context->systemName = u"earthlink"_s;
        context->demoMode = true;
        context->demoHook = std::make_shared<BackendDemoHook>();
    }
    ScaledClock clock{1000};
    FakeBackend server;
    std::shared_ptr<ClientContext> context = std::make_shared<ClientContext>();
    // Uses the server's address and the context, so it has to stay declared below them: members
    // are initialised in the order of declaration.
    std::shared_ptr<BackendClient> client = BackendClient::configure(
        server.baseUrl(), [] { return u"tok"_s; }, nullptr, context);
};

// A subscriber of the process's world with only the debts the test gives him.
DemoSubscriber& freshDebtor(int position)
{
    // One world lives for the whole process and keeps what every test writes to it, so the
    // subscriber's earlier debts are taken out rather than assumed absent.
    DemoEarthlinkState& w = DemoEarthlinkState::instance();
    DemoSubscriber& s = *w.subscribers[position];
    // Refills of all subscribers sit in one list and are picked out by user, while the special
    // debts and partial payments are stored per user.
    w.refills.removeIf([&s](const DemoRefill& r) { return r.userId == s.userId; });
    w.specialDebts.remove(s.userId);
    w.partialPayments.remove(s.userId);
    w.paidRefillKeys.remove(s.userId);
    // Paid marks are kept by refill id, not by user. The tests give a first refill the user's own
    // id and a second one that id with "~2", so both marks must go, or a new refill with the same
    // id would already count as paid.
    w.paidRefillKeys.remove(s.userId + u"~2"_s);
    return s;
}

// Gives back a copy of the row, or nothing when the user is not listed, which is how the tests see
// that a debt has been cleared.
std::optional<Debtor> debtorIn(const DebtsSnapshot& snapshot, const QString& user)
{
    for (const Debtor& d : snapshot.debts)
        if (d.username == user)
            return d;
    return std::nullopt;
}

} // namespace

// The tests that write debts share the process's world, so each takes a subscriber of its own:
// positions 10, 12, 14 and 15. Tests that need exact values build a private world at a fixed time
// instead, and nothing they change reaches the others.
class TestDemoAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before the first test touches the world, because the answers draw on these settings:
        // debtsScenario expects the review user as the router's name.
        DeploymentSettings settings;
        settings.reviewBackendUsers = {u"storereview"_s};
        settings.reviewEarthlinkUser = u"review@tamiq7.x"_s;
        settings.reviewEarthlinkPassword = u"Pa55word"_s;
        overrideDeploymentSettingsForTests(settings);
    }

    // Follows one debtor through refills, a special debt, a part payment, an overpayment and a
    // final clearing, reading the list again after each write up to the overpayment. The totals
    // build on one another, so the order of the steps matters.
    void debtsScenario()
    {
        Backend b;
        const DebtsApi api(b.client);
        DemoEarthlinkState& w = DemoEarthlinkState::instance();
        DemoSubscriber& s = freshDebtor(10);
        const QDateTime now = appClock().now();
        // Each refill counts as one month owed, even though these two are only a minute apart.
        // Both are put at the front of the list, the newer one last, so the newest stays first.
        w.refills.prepend({s.userId, s.userId, s.displayName, u"Economy"_s, now.addSecs(-60), u"1"_s});
        w.refills.prepend({s.userId + u"~2"_s, s.userId, s.displayName, u"Plus"_s, now, u"2"_s});
        QVERIFY(QCoro::waitFor(api.addSpecialDebt(kRouter, s.userId, 10000, u"راوتر"_s, {}, {}, u"op1"_s)).isSuccess());

        ApiResult<DebtsSnapshot> debts = QCoro::waitFor(api.fetchDebts(kRouter));
        QVERIFY(debts.isSuccess());
        QCOMPARE(debts.value().router.name, u"review@tamiq7.x"_s);
        std::optional<Debtor> row = debtorIn(debts.value(), s.userId);
        QVERIFY(row);
        QCOMPARE(row->monthlyDebtCount, 2);
        QCOMPARE(row->specialDebtCount, 1);
        // 10,000 of this is the special debt, so the two refills account for the other 75,000. The
        // K field holds the same sum in thousands.
        QCOMPARE(row->totalDebtFull, 85000);
        QCOMPARE(row->totalDebtK, 85.0);
        QCOMPARE(row->displayName, s.displayName);
        // Other subscribers of the world owe too, so the summary is checked against the sum of the
        // rows instead of a fixed number.
        qint64 sum = 0;
        for (const Debtor& d : debts.value().debts)
            sum += d.totalDebtFull;
        QCOMPARE(debts.value().summary.totalDebtsFull, sum);

        ApiResult<QString> paid = QCoro::waitFor(
            api.applyPartialPayment(kRouter, s.userId, 20000, u"op2"_s, u"0780"_s, u"line one\nline two"_s));
        QVERIFY(paid.isSuccess());
        // The value returned is the state of the receipt message, not of the payment; this call
        // passes a phone and a text to send.
        QCOMPARE(paid.value(), u"queued"_s);
        row = debtorIn(QCoro::waitFor(api.fetchDebts(kRouter)).value(), s.userId);
        QVERIFY(row);
        // 85,000 - 20,000 = 65,000. The part already paid is reported beside it in thousands, and
        // the row is marked as locked.
        QCOMPARE(row->totalDebtFull, 65000);
        QCOMPARE(row->partialPaidK, 20.0);
        QVERIFY(row->partialLocked);

        // More than the 65,000 still owed. The payment is accepted all the same, and the debtor
        // leaves the list instead of showing a negative debt.
        QVERIFY(QCoro::waitFor(api.applyPartialPayment(kRouter, s.userId, 100000, u"op3"_s, {}, {})).isSuccess());
        QVERIFY(!debtorIn(QCoro::waitFor(api.fetchDebts(kRouter)).value(), s.userId));
        // The log never goes below zero.
        DemoRequest log;
        // The log is asked for without the client, to check the raw fields of the answer.
        log.path = u"orvex-api/debts/partial_log.php"_s;
        log.query = {{u"username"_s, s.userId}, {u"router_id"_s, kRouter}};
        const JsonObject entries = answerDemoBackend(log).at("data").as_object();
        QCOMPARE(entries.at("count").as_int64(), 2);
        // In thousands, 85 - 20 - 100 would be -35, and the log shows 0.0. The total below still
        // counts the payments in full: 20 + 100 = 120.
        QCOMPARE(entries.at("entries").as_array()[1].at("remaining_k").as_double(), 0.0);
        QCOMPARE(entries.at("total_k").as_double(), 120.0);

        // Paying the rest clears refills, specials and partial payments alike.
        QVERIFY(QCoro::waitFor(api.payRemaining(kRouter, s.userId, u"op4"_s, std::nullopt)).isSuccess());
        // Read from the world itself, since a debtor missing from the list would not tell a
        // cleared debt from one merely covered by part payments.
        QCOMPARE(remainingDebtOf(w, s.userId), 0);
        QCOMPARE(partialPaidTotal(w, s.userId), 0);
        QCOMPARE(b.server.requests().size(), 0);
    }

    void monthPaidAndUndone()
    {
        Backend b;
        const DebtsApi api(b.client);
        DemoEarthlinkState& w = DemoEarthlinkState::instance();
        DemoSubscriber& s = freshDebtor(12);
        w.refills.prepend({s.userId, s.userId, s.displayName, u"Standard"_s, appClock().now(), u"9"_s});
        // The total includes debtors this test knows nothing about, so only the change in it is
        // compared.
        const qint64 before = QCoro::waitFor(api.fetchDebts(kRouter)).value().summary.totalDebtsFull;

        // The fourth argument is the refill's id, which is the user's id here; the undo below has
        // to name the same one.
        QVERIFY(QCoro::waitFor(api.markMonthPaid(kRouter, s.userId, u"2026-12"_s, s.userId, u"op5"_s)).isSuccess());
        const DebtsSnapshot paid = QCoro::waitFor(api.fetchDebts(kRouter)).value();
        QVERIFY(!debtorIn(paid, s.userId));
        // The single Standard refill is worth 50,000, and the summary must fall by exactly that
        // much along with the row.
        QCOMPARE(paid.summary.totalDebtsFull, before - 50000);

        QVERIFY(QCoro::waitFor(api.undoMonthPaid(kRouter, s.userId, u"2026-12"_s, s.userId)).isSuccess());
        // The undo must bring back the amount, not just the row.
        QCOMPARE(debtorIn(QCoro::waitFor(api.fetchDebts(kRouter)).value(), s.userId)->totalDebtFull, 50000);
        QCOMPARE(b.server.requests().size(), 0);
    }

    void specialDebtsAndPartialsChangeTheWorld()
    {
        // Each write reported as done shows in the next list, as the backend's would.
        Backend b;
        const DebtsApi debts(b.client);
        const PaymentsApi payments(b.client);
        DemoEarthlinkState& w = DemoEarthlinkState::instance();
        DemoSubscriber& s = freshDebtor(14);
        QVERIFY(QCoro::waitFor(debts.addSpecialDebt(kRouter, s.userId, 10000, u"a"_s, {}, {}, u"op6"_s)).isSuccess());
        // Fetches the list again on every call, so each check sees the state after the latest
        // write. Empty when the user has no row at all, or a row without a special debt.
        const auto specialOf = [&]() -> std::optional<DebtItem> {
            const std::optional<Debtor> row = debtorIn(QCoro::waitFor(debts.fetchDebts(kRouter)).value(), s.userId);
            if (row)
                for (const DebtItem& item : row->unpaidItems)
                    if (item.type == u"special")
                        return item;
            return std::nullopt;
        };
        // The id is learned from the list, as the program would do it; the edit, payment, undo and
        // deletion below all name the debt by it.
        const QString id = specialOf()->id.value_or(QString());
        QVERIFY(!id.isEmpty());

        QVERIFY(QCoro::waitFor(debts.editSpecialDebt(kRouter, s.userId, id, 15000, u"b"_s)).isSuccess());
        QCOMPARE(specialOf()->amountFull, 15000);
        QCOMPARE(specialOf()->note, u"b"_s);
        QVERIFY(QCoro::waitFor(debts.markSpecialPaid(kRouter, s.userId, id, u"op7"_s)).isSuccess());
        QVERIFY(!specialOf());
        QVERIFY(QCoro::waitFor(debts.undoSpecialPaid(kRouter, s.userId, id)).isSuccess());
        // The undo restores the debt as it was last edited, 15,000, not the 10,000 it was created
        // with.
        QCOMPARE(specialOf()->amountFull, 15000);
        QVERIFY(QCoro::waitFor(debts.deleteSpecialDebt(kRouter, s.userId, id)).isSuccess());
        QVERIFY(!specialOf());
        // Without refills, the deleted debt was all the subscriber owed.
        QCOMPARE(remainingDebtOf(w, s.userId), 0);

        // Partial payments: one taken back by its id, then all of them.
        w.refills.prepend({s.userId, s.userId, s.displayName, u"Turbo"_s, appClock().now(), u"5"_s});
        // Both payments carry the same operation id and both are kept: a repeated id is not taken
        // for a duplicate here.
        for (qint64 amount : {5000, 7000})
            QVERIFY(QCoro::waitFor(debts.applyPartialPayment(kRouter, s.userId, amount, u"p"_s, {}, {})).isSuccess());
        const PartialPaymentLog log = QCoro::waitFor(payments.fetchPartialLog(kRouter, s.userId)).value();
        QCOMPARE(log.entries.size(), 2);
        QVERIFY(QCoro::waitFor(payments.cancelSinglePartial(kRouter, s.userId, log.entries[0].id)).isSuccess());
        // Compared with the other entry of the log, so the check holds whichever of 5,000 and
        // 7,000 comes first.
        QCOMPARE(partialPaidTotal(w, s.userId), log.entries[1].amountFull);
        QVERIFY(QCoro::waitFor(payments.cancelPartial(kRouter, s.userId)).isSuccess());
        QCOMPARE(partialPaidTotal(w, s.userId), 0);
        QCOMPARE(b.server.requests().size(), 0);
    }

    // Records made at one instant keep ids of their own: taking one back leaves the other.
    void recordsOfOneInstantKeepTheirOwnIds()
    {
        Backend b;
        // QVERIFY and QCOMPARE return from the test when they fail, so the clock is taken out in a
        // destructor; otherwise later tests would read a clock that no longer exists. It is
        // declared after the Backend, so it takes over last and leaves first.
        struct StillClock
        {
            SteppedClock clock{true};
            StillClock() { setAppClock(&clock); }
            ~StillClock() { setAppClock(nullptr); }
        } still;
        const DebtsApi debts(b.client);
        const PaymentsApi payments(b.client);
        DemoEarthlinkState& w = DemoEarthlinkState::instance();
        DemoSubscriber& s = freshDebtor(15);
        for (qint64 amount : {5000, 7000})
            QVERIFY(QCoro::waitFor(debts.applyPartialPayment(kRouter, s.userId, amount, u"p"_s, {}, {})).isSuccess());
        const PartialPaymentLog log = QCoro::waitFor(payments.fetchPartialLog(kRouter, s.userId)).value();
        QCOMPARE(log.entries.size(), 2);
        QVERIFY(log.entries[0].id != log.entries[1].id);
        QVERIFY(QCoro::waitFor(payments.cancelSinglePartial(kRouter, s.userId, log.entries[0].id)).isSuccess());
        // If both payments had one id, the cancellation would take both and leave 0 here.
        QCOMPARE(partialPaidTotal(w, s.userId), log.entries[1].amountFull);

        // The note also serves as the operation id, so the two additions differ in both.
        for (const QString& note : {u"a"_s, u"b"_s})
            QVERIFY(QCoro::waitFor(debts.addSpecialDebt(kRouter, s.userId, 1000, note, {}, {}, note)).isSuccess());
        // On an empty list value(0) gives a default record, so a failed addition shows up in the
        // checks below, not as a crash here.
        const QString first = w.specialDebts.of(s.userId).value(0).id;
        QVERIFY(QCoro::waitFor(debts.deleteSpecialDebt(kRouter, s.userId, first)).isSuccess());
        QCOMPARE(w.specialDebts.of(s.userId).size(), 1);
        QCOMPARE(b.server.requests().size(), 0);
    }

    void devicesReadBack()
    {
        Backend b;
        const DevicesApi api(b.client);
        const ApiResult<DevicesList> list = QCoro::waitFor(api.listDevices());
        QVERIFY(list.isSuccess());
        QCOMPARE(list.value().towers.size(), 3);
        QCOMPARE(list.value().allDevices().size(), 19);
        // One status for each of the 19 devices.
        QCOMPARE(list.value().statuses.size(), 19);

        const ApiResult<DeviceStatus> sector = QCoro::waitFor(api.deviceDetails(u"dv_001"_s));
        QVERIFY(sector.isSuccess());
        const DemoDevice& first = DemoEarthlinkState::instance().devices.first();
        QCOMPARE(sector.value().clientsCount, first.clients);
        // The count and the list of clients come as separate fields and have to agree.
        QCOMPARE(sector.value().clientsList.size(), first.clients);
        // Checked as a range, since the reading is not expected to be one fixed number.
        QVERIFY(sector.value().latency >= 2 && sector.value().latency <= 12);
        // An id no device has answers the first device.
        QCOMPARE(QCoro::waitFor(api.deviceDetails(u"nope"_s)).value().model, first.model);

        const ApiResult<DeviceHistory> history = QCoro::waitFor(api.deviceHistory(u"dv_004"_s));
        QVERIFY(history.isSuccess());
        QCOMPARE(history.value().rttSeries.size(), 97);
        QCOMPARE(history.value().uptime30d, std::optional<double>(99.81));
        QCOMPARE(history.value().outages.size(), 1);
        QCOMPARE(b.server.requests().size(), 0);
    }

    void sectorToolReadsTheFixtureShiftedToNow()
    {
        Backend b;
        const SectorsApi api(b.client);
        // Taken before the call, so the time in the answer can be held between two readings of the
        // clock.
        const qint64 before = appClock().now().toSecsSinceEpoch();
        const ApiResult<SectorsPage> page = QCoro::waitFor(api.sectors(u"ar"_s));
        QVERIFY(page.isSuccess());
        QCOMPARE(page.value().sectors.size(), 9);
        QVERIFY(page.value().now >= before && page.value().now <= appClock().now().toSecsSinceEpoch());
        // The fixture's times move together with its present moment, so the distance of 4 seconds
        // between them is kept.
        QCOMPARE(page.value().sectors.first().checkedAt, page.value().now - 4);

        const ApiResult<SectorDiagnosis> diagnosis = QCoro::waitFor(api.diagnose(u"11"_s, u"ar"_s, {}));
        QVERIFY(diagnosis.isSuccess());
        QCOMPARE(diagnosis.value().health, 37);
        QCOMPARE(diagnosis.value().findings.size(), 9);
        QCOMPARE(diagnosis.value().clients.size(), 8);
        QCOMPARE(diagnosis.value().fixIds.size(), 4);
        QVERIFY(diagnosis.value().plan && diagnosis.value().plan->steps.size() == 3);
        QCOMPARE(diagnosis.value().history.size(), 4);
        // A time is moved, a zero stays zero, a frequency-keyed map keeps the fixture's time.
        QCOMPARE(diagnosis.value().history.first().at, diagnosis.value().readAt - 19640);
        QCOMPARE(diagnosis.value().history.first().revertedAt, 0);
        QVERIFY(diagnosis.value().lastScan);
        // The same distance of 19640 seconds as in the history above, but taken from a fixed time
        // instead of readAt: this entry is not moved.
        QCOMPARE(diagnosis.value().lastScan->failed.first().second, 1793830350 - 19640);

        // The overview answers with the id of a job, which is then used to ask for the job's
        // progress.
        const ApiResult<QString> job = QCoro::waitFor(api.overview(u"ar"_s));
        QCOMPARE(job.value(), u"promo"_s);
        QCOMPARE(QCoro::waitFor(api.job(u"promo"_s, u"ar"_s)).value().progress, 63);
        QCOMPARE(b.server.requests().size(), 0);
    }

    void locationsRadiosAndWhatsApp()
    {
        Backend b;
        DemoEarthlinkState& w = DemoEarthlinkState::instance();
        const LocationsApi locations(b.client);
        const ApiResult<QHash<QString, SubscriberLocation>> places = QCoro::waitFor(locations.listPlaces(kRouter));
        QVERIFY(places.isSuccess());
        // Counted with the program's own rule over the world as it stands. A fixed number would
        // not do, because the rule depends on debts and earlier tests have changed some.
        int expected = 0;
        for (const auto& s : w.subscribers)
            expected += hasDemoLocation(w, *s) ? 1 : 0;
        QCOMPARE(places.value().size(), expected);
        // The first star takes the element from the iterator, the second the subscriber from its
        // pointer.
        const DemoSubscriber& located = **std::find_if(
            w.subscribers.cbegin(), w.subscribers.cend(), [&w](const auto& s) { return hasDemoLocation(w, *s); });
        // The id is sent in capitals to show that its case does not matter.
        const ApiResult<std::optional<SubscriberLocation>> one
            = QCoro::waitFor(locations.getLocation(kRouter, located.userId.toUpper()));
        QVERIFY(one.isSuccess() && one.value());
        QCOMPARE(one.value()->latitude, located.latitude);
        QVERIFY(one.value()->landmark.startsWith(located.neighbourhood + u"، "_s));

        const NanoApi nano(b.client);
        // The reading is compared with the subscriber's own signal and address and must say
        // "online", so a subscriber who is online is picked.
        const DemoSubscriber& online
            = **std::find_if(w.subscribers.cbegin(), w.subscribers.cend(), [](const auto& s) { return s->online; });
        const ApiResult<NanoReading> reading = QCoro::waitFor(nano.reading(online.ip, kRouter, online.userId));
        // The error is read only when the call failed; the message is empty otherwise.
        QVERIFY2(reading.isSuccess(), qPrintable(reading.isSuccess() ? QString() : reading.error().message));
        QCOMPARE(reading.value().status, u"online"_s);
        QCOMPARE(reading.value().signalDbm, std::optional<double>(online.signal));
        QCOMPARE(reading.value().mac, online.mac);

        const DataApi data(b.client);
        const ApiResult<WhatsAppTemplates> templates = QCoro::waitFor(data.whatsappTemplates(kRouter));
        QVERIFY(templates.isSuccess());
        QVERIFY(templates.value().sendOnClear);
        // The placeholder must arrive unfilled, since the name is put in only when a receipt is
        // written.
        QVERIFY(templates.value().clearTemplate.contains(u"{name}")
            && templates.value().clearTemplate.endsWith(u"شبكة التامق"));
        QCOMPARE(b.server.requests().size(), 0);
    }

    void radioReadingByIndex()
    {
        auto w = DemoEarthlinkState::build(QDateTime(QDate(2026, 12, 10), QTime(12, 0)));
        // A copy, so setting its index leaves the world as it was. The values below follow from
        // the index, which is why it is fixed at 0 and then at 1.
        DemoSubscriber s = *w->subscribers.first();
        s.index = 0;
        JsonObject g = demoRadioReading(*w, s);
        // Compared as written JSON, which also tells a number from a string: -92 would differ from
        // "-92".
        QCOMPARE(writeJson(g.at("nf")), "-92");
        QCOMPARE(writeJson(g.at("ccq")), "88");
        QCOMPARE(writeJson(g.at("tx")), "60");
        QCOMPARE(writeJson(g.at("rx")), "50");
        QCOMPARE(writeJson(g.at("cap")), "70");
        QCOMPARE(writeJson(g.at("age")), "40");
        QCOMPARE(writeJson(g.at("mod")), R"("LiteBeam 5AC Gen2")");
        QCOMPARE(writeJson(g.at("fw")), R"("WA.v8.7.11")");
        s.index = 1;
        QCOMPARE(writeJson(demoRadioReading(*w, s).at("fw")), R"("XW.v6.3.13")");
    }

    // Neither the index nor the debt settles the answer alone: with 5,000 owed, index 19 has a
    // location and index 20 has none, yet index 20 gets one when 30,000 is owed.
    void savedLocationRule_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<qint64>("debt");
        QTest::addColumn<bool>("located");
        QTest::newRow("18, no debt") << 18 << qint64(0) << false;
        QTest::newRow("19, 5,000") << 19 << qint64(5000) << true;
        QTest::newRow("20, 5,000") << 20 << qint64(5000) << false;
        QTest::newRow("20, 30,000") << 20 << qint64(30000) << true;
    }
    void savedLocationRule()
    {
        QFETCH(int, index);
        QFETCH(qint64, debt);
        QFETCH(bool, located);
        auto w = DemoEarthlinkState::build(QDateTime(QDate(2026, 12, 10), QTime(12, 0)));
        // A reference this time, so the index is changed in the world itself; that world belongs
        // to this row alone.
        DemoSubscriber& s = *w->subscribers.first();
        s.index = index;
        // With refills and special debts removed, the subscriber owes exactly what the row says.
        w->refills.removeIf([&s](const DemoRefill& r) { return r.userId == s.userId; });
        w->specialDebts.remove(s.userId);
        // A row without debt adds no record, rather than one of zero.
        if (debt > 0)
            w->specialDebts.of(s.userId).append({u"sp_1"_s, {}, debt, {}, false});
        QCOMPARE(hasDemoLocation(*w, s), located);
    }

    // The functions are called while the rows are built, so the test itself only compares two
    // strings.
    void textsOfTheDeviceData_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const qint64 day = 86400;
        QTest::newRow("rate 50") << demoRate(50) << u"50.0 Mb/s"_s;
        // Units step by 1024: 0.5 Mb/s is 512.0 Kb/s, and 1024 Mb/s already shows as 1.0 Gb/s.
        // There is nothing above Gb, so 1048576 Mb/s stays 1024.0 Gb/s.
        QTest::newRow("rate 0.5") << demoRate(0.5) << u"512.0 Kb/s"_s;
        QTest::newRow("rate 2048") << demoRate(2048) << u"2.0 Gb/s"_s;
        QTest::newRow("rate 1024") << demoRate(1024) << u"1.0 Gb/s"_s;
        QTest::newRow("rate, no larger unit") << demoRate(1048576) << u"1024.0 Gb/s"_s;
        // Once there are days, the minutes are left out: 23d 4h 5m becomes 23d 4h. Anything under
        // a minute gives an empty text.
        QTest::newRow("uptime 23d 4h 5m") << demoUptimeText(23 * day + 4 * 3600 + 300) << u"23d 4h"_s;
        QTest::newRow("uptime 5h 7m") << demoUptimeText(5 * 3600 + 420) << u"5h 7m"_s;
        QTest::newRow("uptime 59 s") << demoUptimeText(59) << QString();
        // The RouterOS form splits off weeks, 23 days = 3w2d, and keeps the minutes. Weeks and
        // days are left out when zero, but hours and minutes are always written, as the two rows
        // below show.
        QTest::newRow("routeros 23d 4h 5m") << demoRouterOsUptime(23 * day + 4 * 3600 + 300) << u"3w2d4h5m"_s;
        QTest::newRow("routeros 59 s") << demoRouterOsUptime(59) << u"0h0m"_s;
        QTest::newRow("routeros 7 weeks") << demoRouterOsUptime(49 * day) << u"7w0h0m"_s;
    }
    void textsOfTheDeviceData()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void trafficStaysInItsBand()
    {
        DemoDevice d;
        d.baseTrafficMbps = 40;
        d.swing = 3;
        d.phase = 1.3;
        const QDateTime start(QDate(2026, 12, 10), QTime(12, 0));
        // 2000 samples 733 ms apart cover about 24 minutes. The odd step makes them fall at
        // different points within the second.
        for (int i = 0; i < 2000; ++i) {
            const auto [down, up] = demoTraffic(d, start.addMSecs(qint64(i) * 733));
            // The band reaches from 14 to 50 around a base of 40, so it is wider below than above.
            QVERIFY(down >= 14 && down <= 50);
            QVERIFY(up > 0 && up < down);
        }
    }

    void switchShowsNoRadioValues()
    {
        auto w = DemoEarthlinkState::build(QDateTime(QDate(2026, 12, 10), QTime(12, 0)));
        // A copy given radio values on purpose: the dashes below must come from the device being a
        // switch, not from the values being absent.
        DemoDevice sw = w->devices.last();
        QCOMPARE(sw.kind, u"switch"_s);
        sw.signal = -50;
        sw.ccq = 90;
        const JsonObject status = demoDeviceStatus(*w, sw, QDateTime(QDate(2026, 12, 10), QTime(12, 0)));
        QCOMPARE(status.at("signal").as_string(), "-");
        QCOMPARE(status.at("ccq").as_string(), "-");
        QCOMPARE(status.at("via").as_string(), "api");
    }

    void historyLossPoints()
    {
        auto w = DemoEarthlinkState::build(QDateTime(QDate(2026, 12, 10), QTime(12, 0)));
        const JsonObject h = demoDeviceHistory(w->devices[3], QDateTime(QDate(2026, 12, 10), QTime(12, 0)));
        const JsonArray& day = h.at("day").as_array();
        // Positions are counted from one, so 27 and 66 stand for the array's elements 26 and 65.
        QList<int> lost;
        for (qsizetype i = 0; i < qsizetype(day.size()); ++i)
            if (day[size_t(i)].at("loss").as_int64() == 1)
                lost << int(i + 1);
        QCOMPARE(lost, (QList<int>{27, 66}));
        // The same device draws the same history.
        QCOMPARE(
            writeJson(demoDeviceHistory(w->devices[3], QDateTime(QDate(2026, 12, 10), QTime(12, 0)))), writeJson(h));
    }

    // A hundredth of a degree of latitude is about 1.11 km, hence 1110 m. Text that is no number
    // reads as 0, so in the last row both ends are the same point and the distance is 0.
    void fallbackRoute_data()
    {
        QTest::addColumn<QString>("fromLat");
        QTest::addColumn<QString>("fromLng");
        QTest::addColumn<QString>("toLat");
        QTest::addColumn<QString>("toLng");
        QTest::addColumn<qint64>("distance");
        QTest::newRow("same point") << u"32.6"_s << u"44.0"_s << u"32.6"_s << u"44.0"_s << qint64(0);
        QTest::newRow("north 0.01") << u"32.6"_s << u"44.0"_s << u"32.61"_s << u"44.0"_s << qint64(1110);
        QTest::newRow("not numbers") << u"x"_s << QString() << u"y"_s << u"z"_s << qint64(0);
    }
    void fallbackRoute()
    {
        QFETCH(QString, fromLat);
        QFETCH(QString, fromLng);
        QFETCH(QString, toLat);
        QFETCH(QString, toLng);
        QFETCH(qint64, distance);
        DemoRequest r;
        r.query = {{u"from_lat"_s, fromLat}, {u"to_lat"_s, toLat}, {u"to_lng"_s, toLng}};
        // An empty column means that the field is missing from the request, not that it is sent
        // empty.
        if (!fromLng.isEmpty())
            r.query.append({u"from_lng"_s, fromLng});
        const JsonObject route = demoFallbackRoute(requestFields(r));
        const JsonArray& points = route.at("points").as_array();
        // The number of points does not depend on the distance; even a route from a point to
        // itself has 25.
        QCOMPARE(points.size(), size_t(25));
        QCOMPARE(route.at("distance_m").as_int64(), distance);
        // Travel is reckoned at 6.5 metres a second, rounded to whole seconds: 1110 / 6.5 = 170.8,
        // so 171.
        QCOMPARE(route.at("duration_s").as_int64(), qint64(std::llround(double(distance) / 6.5)));
        QCOMPARE(writeJson(points.back()), writeJson(JsonArray{toLat.toDouble(), toLng.toDouble()}));
    }
};

// The tests need an event loop for the client's calls but no window, so a core application is
// enough.
QTEST_GUILESS_MAIN(TestDemoAnswers)
#include "tst_demo_answers.moc"
