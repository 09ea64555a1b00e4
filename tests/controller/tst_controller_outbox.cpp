/*
 * Drives a controller against a scripted backend, connectivity probe and clock and a stored
 * outbox, and checks how queued operations survive failed sends, a change of account and loss of
 * the network. The usual path is to script the replies and fill the stored outbox, start the
 * controller, which loads that outbox and replays it, wait for the replay to end, and then compare
 * the requests sent, the outbox in the state, its stored copy and the posted notices. Scripts and
 * stored operations must be in place before the start, because the start-up replay works with what
 * it finds then. A new fixture in each test keeps reply scripts and request counts apart. The last
 * tests cover operation ids, the timers tied to the application lifecycle, and delayed work after
 * disposal.
 */
#include "controller_fixture.h"

#include "app/base/app_foreground.h"
#include "app/base/in_app_banner.h"
#include "app/session/app_lifecycle.h"
#include "app/store/prefs_store.h"
#include "tests/support/app_controller_test.h"

using namespace orvex;
using namespace orvex::test;

namespace {

// The id 15 matters to the ownership test, where operations owned by 15 go out in this session and
// those owned by 16 are held back.
SessionUser manager()
{
    return SessionUser::fromJson(userJson(u"15"_s, u"admin"_s).get_object());
}

// The path is both the key under which replies are scripted and the key under which requests are
// counted, so both uses have to share one spelling.
const QString kMarkPaid = u"orvex-api/debts/mark_month_paid.php"_s;
const QString kDebts = u"orvex-api/debts/list.php"_s;

} // namespace

// Connectivity and the offline outbox: when the application counts as offline,
// and what a replay keeps, drops and reports.
class TestControllerOutbox : public QObject
{
    Q_OBJECT
private slots:
    void offlineAfterThreeFailedCyclesOnlineAfterOneGood()
    {
        ControllerFixture f;
        f.probe.answer = false;
        // A 500 is not a refusal of the token, so the session goes on with the user and token
        // given to start.
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(kDebts, FakeReply::success(debtsJson(u"7"_s, {})));
        // Stored before the start, so that the start-up replay finds it.
        f.store->saveOutbox({operation(u"op-1"_s)});
        // A queued reply serves one request. This 503 answers the start-up replay, and the success
        // queued further down answers the replay after the return online.
        f.backend.enqueue(kMarkPaid, FakeReply::failure(u"down"_s, 503));
        auto& c = f.start(u"tok"_s, u"7"_s, manager());
        // A probe at once, then one every 6 s; each failed cycle is two look-ups 250 ms apart.
        QTRY_VERIFY(f.probe.calls >= 2);
        // The clock records the delays asked of it, so the intervals can be checked from the
        // record instead of by measuring time.
        QVERIFY(f.clock.waits().contains(std::chrono::milliseconds(6000)));
        QVERIFY(f.clock.waits().contains(std::chrono::milliseconds(250)));
        QTRY_COMPARE(f.backend.count(kMarkPaid), 1); // the start-up replay: 503 keeps it
        QTRY_VERIFY(!AppControllerTest::replayRunning(c));

        // The cycles are driven by hand from here on, once the last timed one has ended.
        c.onPaused();
        // Lets a look-up already under way finish, so that it cannot change the counters read
        // below.
        QTest::qWait(20);
        f.probe.answer = true;
        // One good cycle sets the failure count back to 0 whatever the timed cycles left behind,
        // which gives the counting below a known start.
        await(AppControllerTest::checkConnectivity(c));
        QVERIFY(c.state().online);
        QCOMPARE(AppControllerTest::failedProbes(c), 0);

        f.probe.answer = false;
        f.probe.calls = 0;
        // Cycles 1 and 2 raise the count to 1 and 2 while the state stays online; the third, after
        // the loop, turns it offline.
        for (int cycle = 1; cycle <= 2; ++cycle) {
            await(AppControllerTest::checkConnectivity(c));
            QCOMPARE(AppControllerTest::failedProbes(c), cycle);
            QVERIFY(c.state().online);
        }
        QCOMPARE(f.probe.calls, 4); // each failed cycle looks up twice
        await(AppControllerTest::checkConnectivity(c));
        QVERIFY(!c.state().online);

        // Has to be queued before the probe succeeds, because the switch to online itself starts
        // the replay that uses it.
        f.backend.enqueue(kMarkPaid, FakeReply::success());
        f.probe.answer = true;
        await(AppControllerTest::checkConnectivity(c));
        QVERIFY(c.state().online);
        QCOMPARE(AppControllerTest::failedProbes(c), 0);
        QTRY_VERIFY(c.state().outbox.isEmpty()); // going online replayed it
        // One request from the start-up replay that got the 503 and one from the replay after the
        // return online.
        QCOMPARE(f.backend.count(kMarkPaid), 2);
        const RecordedRequest sent = f.backend.requestsTo(kMarkPaid).last();
        // The retry carries the id the operation was stored with, not a new one for each try.
        QCOMPARE(sent.field(u"client_op_id"_s), u"op-1"_s);
        QCOMPARE(sent.field(u"router_id"_s), u"7"_s);
        QCOMPARE(sent.field(u"month_key"_s), u"2026-11"_s);
        QVERIFY(f.store->readOutbox().isEmpty());
        QTRY_VERIFY(f.backend.count(kDebts) >= 1); // reloaded after the success
    }

    // The limit on a retryable answer is twelve tries, counted with the current one: 10 before
    // makes 11 and the operation stays, 11 before makes 12 and it is dropped. For 400 and 422 the
    // count plays no part, as they drop the operation on its first try.
    void replayClassification_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("attemptsBefore");
        QTest::addColumn<bool>("kept");
        QTest::newRow("409 kept, attempts 10") << 409 << qint64(10) << true;
        QTest::newRow("409 dropped at the twelfth") << 409 << qint64(11) << false;
        QTest::newRow("500 kept") << 500 << qint64(0) << true;
        QTest::newRow("423 kept") << 423 << qint64(3) << true;
        QTest::newRow("400 dropped at once") << 400 << qint64(0) << false;
        QTest::newRow("422 dropped at once") << 422 << qint64(0) << false;
    }
    void replayClassification()
    {
        QFETCH(int, status);
        QFETCH(qint64, attemptsBefore);
        QFETCH(bool, kept);
        ControllerFixture f;
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(kDebts, FakeReply::success(debtsJson(u"7"_s, {})));
        // The message is the same for all statuses, so the rows differ only in status and earlier
        // tries.
        f.backend.setDefault(kMarkPaid, FakeReply::failure(u"Month already paid"_s, status));
        // The third argument, true here, lets the automatic replay send the operation; with false
        // it would wait for a forced replay or for a direct send.
        f.store->saveOutbox({operation(u"op-1"_s, attemptsBefore, true, u"Ali Hasan"_s)});
        auto& c = f.start(u"tok"_s, u"7"_s, manager());
        QTRY_COMPARE(f.backend.count(kMarkPaid), 1);
        QTRY_VERIFY(!AppControllerTest::replayRunning(c));

        if (kept) {
            QCOMPARE(c.state().outbox.size(), 1);
            QCOMPARE(c.state().outbox.first().attempts, attemptsBefore + 1);
            // The new count must reach the stored copy as well, or a restart would give the
            // operation its earlier tries back.
            QCOMPARE(f.store->readOutbox().value(0).attempts, attemptsBefore + 1);
            QVERIFY(f.postedNotices().isEmpty());
            // That something does not happen cannot be polled for, so a short fixed wait gives an
            // unwanted reload time to show up.
            QTest::qWait(30);
            QCOMPARE(f.backend.count(kDebts), 0);
            return;
        }
        QVERIFY(c.state().outbox.isEmpty());
        QVERIFY(f.store->readOutbox().isEmpty());
        // The user sees that the payment did not go through, and the debts show the
        // truth again.
        const QList<Notice> posted = f.postedNotices();
        QCOMPARE(posted.size(), 1);
        // The text joins the operation's label and the server's message, so the user can tell
        // whose payment was refused and why.
        QCOMPARE(posted.first().text, std::make_optional(u"Ali Hasan: Month already paid"_s));
        QCOMPARE(posted.first().kind, NoticeKind::error);
        QVERIFY(posted.first().shown());
        QTRY_COMPARE(f.backend.count(kDebts), 1);
    }

    // "Send now" on one queued operation: whatever the answer, the user is told where he looks;
    // answers that may change by themselves keep the operation, however often it was tried.
    void sendNowClassification_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("kept");
        QTest::newRow("400 refused for good") << 400 << false;
        QTest::newRow("422 refused for good") << 422 << false;
        QTest::newRow("401 kept") << 401 << true;
        QTest::newRow("403 kept") << 403 << true;
        QTest::newRow("404 kept") << 404 << true;
        QTest::newRow("408 kept") << 408 << true;
        QTest::newRow("429 kept") << 429 << true;
        QTest::newRow("503 kept") << 503 << true;
    }
    void sendNowClassification()
    {
        QFETCH(int, status);
        QFETCH(bool, kept);
        ControllerFixture f;
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(kDebts, FakeReply::success(debtsJson(u"7"_s, {})));
        f.backend.setDefault(kMarkPaid, FakeReply::failure(u"Refused"_s, status));
        // A manual operation tried 15 times: the automatic replay leaves it alone.
        f.store->saveOutbox({operation(u"op-1"_s, 15, false, u"Ali Hasan"_s)});
        auto& c = f.start(u"tok"_s, u"7"_s, manager());
        QTRY_VERIFY(!AppControllerTest::replayRunning(c));
        // Drops whatever the start posted, so that the single notice counted below can only come
        // from the direct send.
        f.notices->clear();

        await(c.sendPendingOperationNow(u"op-1"_s));
        // A count of exactly one also shows that the start-up replay did not send the operation.
        QCOMPARE(f.backend.count(kMarkPaid), 1);
        // The id has to leave the in-flight set after a failure too, because a replay skips the
        // operations listed there and a kept one would never go out again.
        QVERIFY(!AppControllerTest::inFlightOperationIds(c).contains(u"op-1"_s));
        const QList<Notice> posted = f.postedNotices();
        QCOMPARE(posted.size(), 1);
        QVERIFY(posted.first().shown());
        // A direct send reports a warning even when the operation is dropped, while a drop during
        // the replay is reported as an error.
        QCOMPARE(posted.first().kind, NoticeKind::warning);
        QVERIFY(posted.first().text->startsWith(u"Ali Hasan: "_s));
        if (kept) {
            QCOMPARE(c.state().outbox.size(), 1);
            // The count goes from 15 to 16, well past the twelve tries at which a replay gives up,
            // so that limit does not apply to a direct send.
            QCOMPARE(c.state().outbox.first().attempts, qint64(16));
            QCOMPARE(f.store->readOutbox().value(0).attempts, qint64(16));
        } else {
            QVERIFY(c.state().outbox.isEmpty());
            QVERIFY(f.store->readOutbox().isEmpty());
            QTRY_VERIFY(f.backend.count(kDebts) >= 1);
        }
    }

    void sendNowSuccessAndDelete()
    {
        ControllerFixture f;
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(kDebts, FakeReply::success(debtsJson(u"7"_s, {})));
        f.backend.setDefault(kMarkPaid, FakeReply::success());
        // Both carry false as third argument, so the start-up replay leaves them in place and the
        // request counts below belong to the direct sends alone.
        f.store->saveOutbox({operation(u"op-1"_s, 0, false, u"Ali"_s), operation(u"op-2"_s, 0, false, u"Zaid"_s)});
        auto& c = f.start(u"tok"_s, u"7"_s, manager());
        QTRY_VERIFY(!AppControllerTest::replayRunning(c));
        f.notices->clear();

        await(c.sendPendingOperationNow(u"op-1"_s));
        QCOMPARE(c.state().outbox.size(), 1);
        QVERIFY(f.postedNotices().contains(Notice{u"Done: Ali"_s, false, false, NoticeKind::success}));
        // An operation that left the outbox is not sent again.
        await(c.sendPendingOperationNow(u"op-1"_s));
        QCOMPARE(f.backend.count(kMarkPaid), 1);

        // Deleting takes the operation out of the state and the stored copy without a request; the
        // count below stays at the one send of op-1.
        c.deletePendingOperation(u"op-2"_s);
        QVERIFY(c.state().outbox.isEmpty());
        QVERIFY(f.store->readOutbox().isEmpty());
        QCOMPARE(f.backend.count(kMarkPaid), 1);
    }

    void unsafeOperationsOnlyOnForcedReplay()
    {
        ControllerFixture f;
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(kDebts, FakeReply::success(debtsJson(u"7"_s, {})));
        f.backend.setDefault(kMarkPaid, FakeReply::success());
        // The false marks an operation that must not be repeated unasked. The steps below try both
        // unforced ways to a replay, a direct call and a return online.
        f.store->saveOutbox({operation(u"unsafe"_s, 0, false)});
        auto& c = f.start(u"tok"_s, u"7"_s, manager());
        await(c.replayOutbox(false));
        // Going offline first is what makes the next line a change of state, and it is the change
        // to online that starts a replay.
        AppControllerTest::setOnline(c, false);
        AppControllerTest::setOnline(c, true);
        QTest::qWait(30);
        QCOMPARE(f.backend.count(kMarkPaid), 0);
        QCOMPARE(c.state().outbox.size(), 1);

        // The argument true forces the round, which takes in the operation that the unforced ones
        // passed over.
        await(c.replayOutbox(true));
        QCOMPARE(f.backend.count(kMarkPaid), 1);
        QVERIFY(c.state().outbox.isEmpty());
    }

    // An operation this version cannot send (unknown or empty kind) stays queued and is reported
    // once; the others go out as usual.
    void unknownKindsKeptAndReported()
    {
        ControllerFixture f;
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(kDebts, FakeReply::success(debtsJson(u"7"_s, {})));
        f.backend.setDefault(kMarkPaid, FakeReply::success());
        PendingOperation future = operation(u"future"_s, 0, true, u"Ali Hasan"_s);
        future.kind = u"refundMonth"_s;
        PendingOperation empty = operation(u"empty"_s);
        empty.kind.clear();
        auto& c = f.start(u"tok"_s, u"7"_s, manager());
        QTRY_VERIFY(!AppControllerTest::replayRunning(c));
        // The two operations that cannot be sent come before the known one, so its request shows
        // that a round goes on past them instead of stopping at the first.
        for (const PendingOperation& op : {future, empty, operation(u"known"_s)})
            QVERIFY(await(c.enqueueOperation(op)));
        await(c.replayOutbox(true));
        await(c.replayOutbox(true)); // reported once, not on every round
        QCOMPARE(f.backend.count(kMarkPaid), 1);
        QCOMPARE(c.state().outbox.size(), 2);
        QCOMPARE(f.store->readOutbox().size(), 2);
        const QList<Notice> posted = f.postedNotices();
        // One notice for each of the two kept operations, although two rounds have met them.
        QCOMPARE(posted.size(), 2);
        QVERIFY(posted.first().text->startsWith(u"Ali Hasan: "_s));
        QCOMPARE(posted.first().kind, NoticeKind::warning);
    }

    // A queued operation joins the state once it is on disk; when the disk refuses it, it is kept
    // in memory, the user is told, and the store writes it once the disk takes writes again.
    void enqueueWaitsForTheDiskAndNeverDrops()
    {
        ControllerFixture f;
        auto& c = f.start();
        const auto prefs = f.store->prefs();
        QVERIFY(await(c.enqueueOperation(operation(u"a"_s))));
        QCOMPARE(c.state().outbox.size(), 1);
        // The write sequence names the latest write, so this asks whether everything handed to the
        // store so far has reached the disk.
        QVERIFY(prefs->isWritten(prefs->writeSequence()));

        prefs->setFailWritesForTests(true);
        // The result false means not yet on disk, not rejected: the operation is in the state all
        // the same, and a caller that queued it again would have it twice.
        QVERIFY(!await(c.enqueueOperation(operation(u"b"_s, 0, true, u"Ali Hasan"_s))));
        QCOMPARE(c.state().outbox.size(), 2);
        // Reading back gives both operations although the write failed, so a read does not prove
        // that data is on disk; only the sequence check on the next line tells.
        QCOMPARE(f.store->readOutbox().size(), 2);
        QVERIFY(!prefs->isWritten(prefs->writeSequence()));
        QTRY_VERIFY(f.postedNotices().size() >= 1);
        QVERIFY(f.postedNotices().first().text->startsWith(u"Ali Hasan: "_s));
        QCOMPARE(f.postedNotices().first().kind, NoticeKind::warning);

        prefs->setFailWritesForTests(false);
        // The flush writes what the failed attempt left pending, with no need to queue the
        // operation again.
        QVERIFY(prefs->flush());
        QVERIFY(prefs->isWritten(prefs->writeSequence()));
    }

    void replaySkipsOperationsInFlightAndNeverOverlaps()
    {
        ControllerFixture f;
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(kDebts, FakeReply::success(debtsJson(u"7"_s, {})));
        // The delayed answer keeps the first round's request open, so that the second round starts
        // while the first is still running.
        f.backend.setDefault(kMarkPaid, FakeReply::success().after(std::chrono::seconds(2)));
        auto& c = f.start(u"tok"_s, u"7"_s, manager());
        QVERIFY(await(c.enqueueOperation(operation(u"live"_s))));
        QVERIFY(await(c.enqueueOperation(operation(u"queued"_s))));
        // Entered by hand to stand for a direct send under way; nothing here takes the id out
        // again, so the replay has to leave this operation alone.
        AppControllerTest::inFlightOperationIds(c).insert(u"live"_s);
        // Not awaited yet, so that the second call below meets a running round. The task is kept
        // and awaited later, before the results are compared.
        auto first = c.replayOutbox(true);
        await(c.replayOutbox(true)); // a second round while one runs does nothing
        await(std::move(first));
        // Overlapping rounds would have sent the queued operation twice and given 2.
        QCOMPARE(f.backend.count(kMarkPaid), 1);
        QCOMPARE(f.backend.requestsTo(kMarkPaid).first().field(u"client_op_id"_s), u"queued"_s);
        QCOMPARE(c.state().outbox.size(), 1);
        QCOMPARE(c.state().outbox.first().opId, u"live"_s);
    }

    // Each account's operations go out only with its own token: the others wait, kept on disk, until
    // their account signs in again; entries written before owners were recorded join the account
    // that reads them first.
    void operationsGoOutOnlyWithTheirOwnAccount()
    {
        ControllerFixture f;
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(kDebts, FakeReply::success(debtsJson(u"7"_s, {})));
        f.backend.setDefault(kMarkPaid, FakeReply::success());
        PendingOperation mine = operation(u"mine"_s);
        mine.owner = u"15"_s;
        PendingOperation theirs = operation(u"theirs"_s);
        theirs.owner = u"16"_s;
        // The foreign operation comes first, so the test also shows that it does not block those
        // behind it. The entry named legacy is given no owner here.
        f.store->saveOutbox({theirs, operation(u"legacy"_s), mine});
        auto& c = f.start(u"tok-a"_s, u"7"_s, manager());
        QTRY_COMPARE(f.backend.count(kMarkPaid), 2);
        QTRY_VERIFY(!AppControllerTest::replayRunning(c));
        QStringList sent;
        for (const RecordedRequest& r : f.backend.requestsTo(kMarkPaid)) {
            sent << r.field(u"client_op_id"_s);
            QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-a"));
        }
        // The two go out in their stored order, with the foreign one left out.
        QCOMPARE(sent, (QStringList{u"legacy"_s, u"mine"_s}));
        QVERIFY(c.state().outbox.isEmpty());
        // Operations of other accounts are kept apart from the state's outbox but are still part
        // of what is stored.
        QCOMPARE(AppControllerTest::heldOperations(c).size(), 1);
        QCOMPARE(f.store->readOutbox().size(), 1);
        QCOMPARE(f.store->readOutbox().first().owner, u"16"_s);

        // A new operation while 16's waits: both stay on disk, only 15's is the state's.
        f.backend.setDefault(kMarkPaid, FakeReply::failure(u"down"_s, 503));
        QVERIFY(await(c.enqueueOperation(operation(u"new"_s))));
        QCOMPARE(c.state().outbox.size(), 1);
        // The owner was not set by this test; it is filled in from the signed-in account when the
        // operation is queued.
        QCOMPARE(c.state().outbox.first().owner, u"15"_s);
        // Saving has to write the held operations along with the state's own, or queueing a new
        // one would erase those of 16 from the store.
        QCOMPARE(f.store->readOutbox().size(), 2);

        // The session of 15 ends; 16 signs in on this device: only 16's operation goes, with 16's
        // token, and 15's waits in turn.
        await(c.expireSession(ApiError{401, u"expired"_s, false, {}, {}}));
        QVERIFY(c.state().outbox.isEmpty());
        QCOMPARE(f.store->readOutbox().size(), 2);
        f.backend.setDefault(kMarkPaid, FakeReply::success());
        // The count is taken now because the 503 phase may have added requests; only the increase
        // after the sign-in matters.
        const int before = f.backend.count(kMarkPaid);
        JsonObject data;
        data["token"] = "tok-b";
        data["user"] = userJson(u"16"_s, u"admin"_s);
        data["routers"] = JsonArray{routerJson(u"7"_s, u"Tower"_s)};
        f.backend.enqueue(u"orvex-api/auth/login.php"_s, FakeReply::success(data));
        await(c.signIn(u"user16"_s, u"pass"_s, false));
        // One more request, not two: the operation of 15 is stored as well but must not go out
        // with the token of 16.
        QTRY_COMPARE(f.backend.count(kMarkPaid), before + 1);
        QTRY_VERIFY(!AppControllerTest::replayRunning(c));
        const RecordedRequest last = f.backend.requestsTo(kMarkPaid).last();
        QCOMPARE(last.field(u"client_op_id"_s), u"theirs"_s);
        QCOMPARE(last.header("Authorization"), QByteArray("Bearer tok-b"));
        QCOMPARE(f.store->readOutbox().size(), 1);
        QCOMPARE(f.store->readOutbox().first().opId, u"new"_s);
        QVERIFY(c.state().outbox.isEmpty());
    }

    // Offline failures never reach the backend, so they never use up an operation's tries.
    void offlineFailuresAreNotCounted()
    {
        ControllerFixture f;
        // With 11 earlier tries a single counted failure would make 12 and drop the operation, so
        // one wrong count is enough to fail the test.
        f.store->saveOutbox({operation(u"op-1"_s, 11)});
        f.backend.stopListening(); // every round fails offline
        auto& c = f.start(u"tok"_s, u"7"_s, manager());
        QTRY_VERIFY(!AppControllerTest::replayRunning(c));
        for (int round = 0; round < 3; ++round)
            await(c.replayOutbox(true));
        QCOMPARE(c.state().outbox.size(), 1);
        QCOMPARE(c.state().outbox.first().attempts, qint64(11));
        QVERIFY(f.postedNotices().isEmpty());
    }

    void operationIdIsVersionFour()
    {
        ControllerFixture f;
        auto& c = f.start();
        // The third group must start with 4, the version digit, and the fourth with 8, 9, a or b,
        // the variant bits of a random UUID. Only lower-case hex digits pass.
        const QRegularExpression uuid(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const QString id = c.newOperationId();
            QVERIFY2(uuid.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        // The set swallows duplicates, so any repeated id would leave it with fewer than 50
        // entries.
        QCOMPARE(seen.size(), 50);
    }

    void lifecyclePausesAndResumesTheTimers()
    {
        ControllerFixture f;
        auto& c = f.start();
        // A QPointer turns null when its object is destroyed, so the lifecycle handler can be
        // given a controller that may be gone.
        QPointer<AppController> controller(&c);
        QVERIFY(AppControllerTest::connectivityTimerActive(c));

        // Inactive still counts as foreground, so the connectivity timer keeps running; only
        // hidden and paused stop the work.
        onAppLifecycleChanged(controller, AppLifecycleState::inactive);
        QVERIFY(AppForeground::instance().value());
        QVERIFY(AppControllerTest::connectivityTimerActive(c));

        // Leaving the screen removes the banner (its callback runs once) and stops
        // both timers.
        int dismissed = 0;
        // Records its removal in a flag. The entry and the counter live on this stack frame and
        // the banner's callbacks refer to them, so the banner has to be gone before the function
        // returns.
        struct Entry final : InAppBannerEntry
        {
            bool isInserted() const override { return inserted; }
            void remove() override { inserted = false; }
            bool inserted = true;
        } entry;
        InAppBanner::instance().show(
            u"k"_s, [&] { return &entry; }, nullptr, [&] { ++dismissed; });
        onAppLifecycleChanged(controller, AppLifecycleState::hidden);
        onAppLifecycleChanged(controller, AppLifecycleState::paused);
        // Hidden and paused both arrive on the way out, yet the callback must run once, not once
        // for each.
        QCOMPARE(dismissed, 1);
        QVERIFY(!entry.inserted);
        QVERIFY(!AppForeground::instance().value());
        QVERIFY(!AppControllerTest::connectivityTimerActive(c));
        QVERIFY(!AppControllerTest::refreshTimerActive(c));

        // Taken before the resume, so that the probe it starts at once is seen as an increase.
        const int before = f.probe.calls;
        onAppLifecycleChanged(controller, AppLifecycleState::resumed);
        // The foreground flag is a process-wide instance, so ending in the resumed state also
        // leaves it set for the tests that follow.
        QVERIFY(AppForeground::instance().value());
        QVERIFY(AppControllerTest::connectivityTimerActive(c));
        QVERIFY(AppControllerTest::refreshTimerActive(c));
        QTRY_VERIFY(f.probe.calls > before); // a probe at once
    }

    void delayedWorkIsSkippedAfterDisposal()
    {
        ControllerFixture f;
        auto& c = f.start();
        int ran = 0;
        AppControllerTest::runLater(
            c, [&] { ++ran; }, std::chrono::milliseconds(400));
        // Disposal comes while the work is still pending, so the counter stays at 0 only if the
        // callback is dropped, neither run early nor left to fire.
        c.dispose();
        QTest::qWait(20);
        QCOMPARE(ran, 0);
    }
};

// Provides a main with an application object that needs no display. The moc output is included
// below it because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestControllerOutbox)
#include "tst_controller_outbox.moc"
