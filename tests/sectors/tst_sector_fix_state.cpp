// One sector's state without widgets, against a scripted server on 127.0.0.1 that answers by action:
// the first load, the refresh period and its back-off on a clock the test moves, the hold-back while
// scrolling, the following of a job to its outcome toast, the 404 and the other ways a job is let go,
// the actions with their guard, confirmations and what they send, and the history kept or rebuilt.

#include "app/base/app_foreground.h"
#include "app/base/interaction_debouncer.h"
#include "app/net/backend_client.h"
#include "app/sectors/sector_fix_state.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/stepped_clock.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <deque>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

const QString kPath = u"orvex-api/devices/sector_fix.php"_s;

// A null body field falls back to the query, so reads that carry the action in their address and
// actions that send it as a field are told apart by one name. An empty but present field is
// returned as it stands.
QString actionOf(const RecordedRequest& r)
{
    const QString field = r.field(u"action"_s);
    return field.isNull() ? r.queryValue(u"action"_s) : field;
}

// Stored and live readings share the action "diagnose"; the live one is recognised by having no
// `cached` value in its query.
bool isLiveRead(const RecordedRequest& r)
{
    return actionOf(r) == u"diagnose" && r.queryValue(u"cached"_s).isEmpty();
}

// The tests lean on these defaults: health 70 marks the unscripted reading, wlan1 on 5180 MHz is
// the interface shown, and five registered clients are enough for an automatic undo to be offered.
// The brand sets the refresh period, 5 s for "mikrotik" and 10 s for "ubnt".
JsonObject diagnosisJson(const char* brand = "mikrotik", int health = 70)
{
    return JsonObject{{"brand", brand}, {"health", health}, {"read_at", 1764590400},
        {"iface", JsonObject{{"name", "wlan1"}, {"frequency", 5180}, {"frequency_mode", "regulatory-domain"}}},
        {"monitor", JsonObject{{"registered_clients", 5}}}};
}

struct Toast
{
    QString text;
    SectorToast kind;
};

// Joins one state to the scripted server, the stepped clock and recorded confirmations. A test
// scripts replies, calls the state, then checks toasts, requests and the state itself. Members are
// destroyed in reverse order, so the state goes before the client, the server and the clocks it
// works with.
struct Fixture
{
    explicit Fixture(bool timersRun = false) : clock(timersRun)
    {
        // A reply is looked for in the action's queue first and then among its defaults. With one
        // failure queued for "diagnose", the first live read fails and the second gets the default
        // reading.
        backend.setResponder([this](const RecordedRequest& r) -> std::optional<FakeReply> {
            QString action = actionOf(r);
            // The stored reading gets a key of its own, so a reply queued under "diagnose" is kept
            // for a live read and is not used up by the stored one that comes before it.
            if (action == u"diagnose" && r.queryValue(u"cached"_s) == u"1")
                action = u"cached"_s;
            // The subscript creates an empty queue for an action that was never scripted, so the
            // lookup cannot fail.
            auto& queue = replies[action];
            if (!queue.empty()) {
                FakeReply reply = queue.front();
                queue.pop_front();
                return reply;
            }
            if (defaults.contains(action))
                return defaults.value(action);
            // An action that nobody scripted gets an error, so a forgotten reply shows up as a
            // failed request and not as a plausible success.
            return FakeReply::failure(u"unscripted"_s, 500);
        });
        // By default there is no stored reading, so `load()` goes on to one live read; that is why
        // most tests count from one.
        defaults.insert(u"cached"_s, FakeReply::success(JsonObject{{"none", true}}));
        defaults.insert(u"diagnose"_s, FakeReply::success(diagnosisJson()));
        client = BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; });
        makeState(false);
    }
    // Builds the state anew with its toast connection and confirmations, since those belong to the
    // state object. The constructor calls it once; the collector test calls it again before
    // loading, which drops the first state.
    void makeState(bool collector)
    {
        state = std::make_unique<SectorFixScreenState>(
            u"11"_s, u"North"_s, u"10.0.0.1"_s, [this] { return client; }, [] { return u"en"_s; }, collector, clock);
        // The state is also the context object, so the connection ends with it when `makeState`
        // puts another in its place.
        QObject::connect(
            state.get(), &SectorFixScreenState::toast, state.get(), [this](const QString& text, SectorToast kind) {
                toasts.append({text, kind});
            });
        // These coroutines stand in for the sheets and the dialog: each records what it was asked
        // and returns the fixture's current answer. The answer is read when the confirmation runs,
        // so a test can change it after the state is built.
        SectorFixScreenState::Confirmations c;
        c.applySheet = [this](ApplyChangeRequest request) -> QCoro::Task<std::optional<ApplyChangeResult>> {
            applyRequests.append(request);
            co_return applyAnswer;
        };
        c.undoDialog = [this](SectorChangeEntry entry) -> QCoro::Task<bool> {
            undoAsked.append(entry.id);
            co_return undoAnswer;
        };
        c.scanSheet = [this](ScanSheetRequest request) -> QCoro::Task<std::optional<ScanSettings>> {
            scanRequests.append(request);
            co_return scanAnswer;
        };
        state->setConfirmations(std::move(c));
    }
    // Queued replies are used once each, in the order they were added, and go before the action's
    // default.
    void enqueue(const QString& action, const FakeReply& reply) { replies[action].push_back(reply); }
    // Counts from the start of the fixture and includes reads that failed, so tests compare with
    // an earlier count or add up from the first load.
    int liveReads() const
    {
        int n = 0;
        for (const RecordedRequest& r : backend.requests())
            n += isLiveRead(r) ? 1 : 0;
        return n;
    }
    // Matches the action as it was sent, without the responder's "cached" key, so asking for
    // "diagnose" returns stored reads as well as live ones.
    QList<RecordedRequest> requestsOf(const QString& action) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : backend.requests())
            if (actionOf(r) == action)
                out.append(r);
        return out;
    }
    void load() { QCoro::waitFor(state->loadInitial()); }
    // Returns true at once when nothing is in flight and false after five seconds, so callers must
    // check the result.
    bool settled()
    {
        return QTest::qWaitFor([this] { return !state->refreshInFlight(); }, 5000);
    }
    // One tick after `seconds`, and whatever it sent answered.
    void tickAfter(int seconds)
    {
        // The clock has to move before the tick, because the tick is where the state compares the
        // time passed with its period. The tick does not wait for what it sends, hence the wait
        // after it.
        clock.advance(std::chrono::seconds(seconds));
        state->tick();
        // A failed QVERIFY returns from this helper alone; the calling test is marked as failed
        // but runs on.
        QVERIFY(settled());
    }
    void poll()
    {
        // The next line reads the job's id, which must not be done on an empty optional.
        QVERIFY(state->followedJob());
        QCoro::waitFor(state->pollJob(state->followedJob()->id));
        // A poll that ends the job can start a new reading, so that one is waited for as well.
        QVERIFY(settled());
    }

    // Declared first, so it is in place before the state is built and outlives it. The factor of
    // 100 turns a wait of 400 ms into 4 ms of real time.
    ScaledClock appTime{100};
    SteppedClock clock;
    FakeBackend backend;
    QHash<QString, std::deque<FakeReply>> replies;
    QHash<QString, FakeReply> defaults;
    std::shared_ptr<BackendClient> client;
    std::unique_ptr<SectorFixScreenState> state;
    QList<Toast> toasts;
    QList<ApplyChangeRequest> applyRequests;
    // The default answer confirms the sheet; an empty optional is a cancelled one.
    std::optional<ApplyChangeResult> applyAnswer = ApplyChangeResult{true};
    QList<qint64> undoAsked;
    bool undoAnswer = true;
    QList<ScanSheetRequest> scanRequests;
    // The radio "ath0" is filled in on purpose: the scan test checks that it is not sent for a
    // MikroTik sector.
    std::optional<ScanSettings> scanAnswer = ScanSettings{20, true, true, false, u"ath0"_s};
};

// Wraps a job the way the server answers a poll. "applying" keeps the job followed and "done" ends
// it; the kind then decides whether the result is told as a change or shown as a scan.
JsonObject jobJson(const char* id, const char* state, JsonObject result = {}, const char* kind = "fix")
{
    return JsonObject{{"job", JsonObject{{"id", id}, {"kind", kind}, {"state", state}, {"result", result}}}};
}

} // namespace

class TestSectorFixState : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function. The foreground flag is shared by the whole
    // process, so a test that stops while it is false would otherwise hold back the readings of
    // the tests after it.
    void cleanup() { AppForeground::instance().setValue(true); }

    // A job named by the stored reading is followed straight away, and the live read that would
    // normally come next is left out.
    void storedReadingWithARunningJobWaitsForIt()
    {
        Fixture f;
        JsonObject stored = diagnosisJson();
        stored["cached"] = true;
        stored["active_job"] = JsonObject{{"id", "j1"}, {"state", "applying"}};
        f.enqueue(u"cached"_s, FakeReply::success(stored));
        f.load();
        QVERIFY(f.state->diagnosis() && f.state->diagnosis()->cached);
        QCOMPARE(f.state->followedJob()->id, u"j1"_s);
        QVERIFY(f.state->jobTimerRunning());
        QCOMPARE(f.liveReads(), 0);
        // Sixty seconds is twelve MikroTik periods, so a read held back only by its period would
        // have been sent by now.
        f.tickAfter(60);
        QCOMPARE(f.liveReads(), 0); // no reading while a job is followed
    }

    void storedReadingThenLiveOneAndAFailingFirstRead()
    {
        // The stored reading has health 40 and the default live one 70, so the health tells which
        // of them is shown.
        Fixture f;
        JsonObject stored = diagnosisJson("mikrotik", 40);
        stored["cached"] = true;
        f.enqueue(u"cached"_s, FakeReply::success(stored));
        f.load();
        QCOMPARE(f.liveReads(), 1);
        QCOMPARE(f.state->diagnosis()->health, 70); // the live one replaced it
        QCOMPARE(f.state->readIface(), u"wlan1"_s);

        Fixture failing;
        // One failure is queued, so the later retry falls through to the default reading and
        // succeeds.
        failing.enqueue(u"diagnose"_s, FakeReply::failure(u"The sector does not answer."_s, 422));
        failing.load();
        QVERIFY(!failing.state->loading());
        QCOMPARE(failing.state->errorText(), u"The sector does not answer."_s);
        failing.tickAfter(120);
        QCOMPARE(failing.liveReads(), 1); // stays until the user retries
        failing.state->retryFirstRead();
        QVERIFY(failing.settled());
        QCOMPARE(failing.liveReads(), 2);
        QVERIFY(failing.state->diagnosis());
        QVERIFY(failing.state->errorText().isEmpty());
    }

    // Walks the clock to one second before each due time and then onto it, so both a read that
    // comes too early and one that comes too late change the count. The wait is measured from the
    // last read, failed or not.
    void refreshPeriodAndBackOff()
    {
        Fixture f;
        f.load();
        // MikroTik every 5 s.
        f.tickAfter(4);
        QCOMPARE(f.liveReads(), 1);
        f.tickAfter(1);
        QCOMPARE(f.liveReads(), 2);
        // Three failures in a row: 15, 30, then 60 s.
        for (int i = 0; i < 4; ++i)
            f.enqueue(u"diagnose"_s, FakeReply::failure(u"Timed out"_s, 422));
        f.tickAfter(5); // fails: 1
        QCOMPARE(f.liveReads(), 3);
        QCOMPARE(f.state->refreshError(), u"Timed out"_s);
        QVERIFY(f.state->diagnosis()); // the reading stays
        f.tickAfter(14);
        QCOMPARE(f.liveReads(), 3);
        f.tickAfter(1); // fails: 2
        QCOMPARE(f.liveReads(), 4);
        f.tickAfter(29);
        QCOMPARE(f.liveReads(), 4);
        f.tickAfter(1); // fails: 3
        QCOMPARE(f.liveReads(), 5);
        f.tickAfter(59);
        QCOMPARE(f.liveReads(), 5);
        f.tickAfter(1); // fails: 4, still 60 s
        // The count goes on rising after the wait has reached its limit: four failures, yet the
        // last wait was 60 s as after the third.
        QCOMPARE(f.state->failureCount(), 4);
        // A retry goes back to the shortest period at once; a success clears the notice.
        f.state->retryRefresh();
        QVERIFY(f.settled());
        QCOMPARE(f.state->failureCount(), 0);
        QVERIFY(f.state->refreshError().isEmpty());

        // UBNT every 10 s; nothing while hidden or in the background.
        f.defaults.insert(u"diagnose"_s, FakeReply::success(diagnosisJson("ubnt")));
        // The period follows the last reading received. That was still a MikroTik one, so five
        // seconds are enough here, and this read brings the first UBNT answer.
        f.tickAfter(5);
        const int reads = f.liveReads();
        f.tickAfter(5);
        QCOMPARE(f.liveReads(), reads); // the last reading was UBNT: 10 s
        f.state->setShown(false);
        f.tickAfter(30);
        QCOMPARE(f.liveReads(), reads);
        // Shown again before the application goes to the background, so that the background alone
        // holds back the next read.
        f.state->setShown(true);
        AppForeground::instance().setValue(false);
        f.tickAfter(30);
        QCOMPARE(f.liveReads(), reads);
        AppForeground::instance().setValue(true);
        // The reading is long overdue, so a tick without any time passing sends it. The 65 s since
        // the last read bring one read, not one for each missed period.
        f.tickAfter(0);
        QCOMPARE(f.liveReads(), reads + 1);
    }

    void readingsAreHeldBackWhileScrolling()
    {
        // Timers run in this fixture because the last step waits for the hold-back to end by
        // itself, with no end event.
        Fixture f(true);
        f.load();
        // Attached after the load, so the redraws of the first reading are not counted.
        QSignalSpy redraws(f.state.get(), &SectorFixScreenState::changed);
        // The finger keeps moving while the readings come: the hold-back's quiet time (4 ms of real
        // time on the test's clock) never runs out in between, however slow the round trip.
        QTimer moving;
        moving.setInterval(1);
        connect(&moving, &QTimer::timeout, &moving,
            [&] { f.state->debouncer().onScroll(InteractionDebouncer::Scroll::update); });
        f.state->debouncer().onScroll(InteractionDebouncer::Scroll::start);
        moving.start();
        f.enqueue(u"diagnose"_s, FakeReply::success(diagnosisJson("mikrotik", 50)));
        f.enqueue(u"diagnose"_s, FakeReply::success(diagnosisJson("mikrotik", 60)));
        // `refresh()` is called directly, so neither reading waits for the period; both arrive
        // while the scroll goes on, and the second takes the place of the first.
        QCoro::waitFor(f.state->refresh());
        QCoro::waitFor(f.state->refresh());
        moving.stop();
        QVERIFY(f.state->hasHeldDiagnosis());
        QCOMPARE(f.state->diagnosis()->health, 70);
        QCOMPARE(redraws.count(), 0);
        // The end of the scroll lets the held reading through within this call, so the next line
        // can check it without waiting.
        f.state->debouncer().onScroll(InteractionDebouncer::Scroll::end);
        QCOMPARE(f.state->diagnosis()->health, 60); // only the newer one
        QCOMPARE(redraws.count(), 1);

        // A finger that rests without an end: the held reading shows 400 ms after the last event.
        f.state->debouncer().onScroll(InteractionDebouncer::Scroll::update);
        moving.start();
        f.enqueue(u"diagnose"_s, FakeReply::success(diagnosisJson("mikrotik", 90)));
        QCoro::waitFor(f.state->refresh());
        moving.stop();
        QCOMPARE(f.state->diagnosis()->health, 60);
        QVERIFY(QTest::qWaitFor([&] { return f.state->diagnosis()->health == 90; }, 5000));
    }

    // Each row is a finished job's result with the toast it must give. Fewer clients than before,
    // as 3 of 5, makes a warning; all of them back makes a success; with none before there is
    // nothing to count, so the text is just "Applied." An undone change says so in place of a
    // count, and the failed backup is added in brackets. An unchanged one shows the server's own
    // message.
    void aChangeIsFollowedToItsOutcome_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("some clients lost") << QByteArray(R"({"clients_before":5,"clients_after":3})")
                                           << int(SectorToast::warning) << u"Done. 3 of 5 clients are back."_s;
        QTest::newRow("all back") << QByteArray(R"({"clients_before":5,"clients_after":5})")
                                  << int(SectorToast::success) << u"Done. 5 of 5 clients are back."_s;
        QTest::newRow("no clients before")
            << QByteArray(R"({"clients_before":0,"clients_after":0})") << int(SectorToast::success) << u"Applied."_s;
        QTest::newRow("undone by itself, no backup")
            << QByteArray(R"({"auto_reverted":true,"backup_failed":true,"clients_before":5})")
            << int(SectorToast::warning)
            << u"The clients did not come back after the change, so the earlier values were put back by themselves. (The device could not keep a backup.)"_s;
        QTest::newRow("unchanged") << QByteArray(R"({"unchanged":true,"message":"Nothing to change."})")
                                   << int(SectorToast::info) << u"Nothing to change."_s;
    }
    void aChangeIsFollowedToItsOutcome()
    {
        QFETCH(QByteArray, result);
        Fixture f;
        f.load();
        // The start reply carries only an id, so the state "queued" checked below is set by the
        // screen's state until the first poll answers.
        f.enqueue(u"fix"_s, FakeReply::success(JsonObject{{"job_id", "j9"}}));
        QCoro::waitFor(f.state->changeFrequency(5200));
        QCOMPARE(f.state->followedJob()->id, u"j9"_s);
        QCOMPARE(f.state->followedJob()->state, u"queued"_s);
        // Taken before the polls, so the last check proves that the end of the job brings exactly
        // one new reading.
        const int reads = f.liveReads();
        f.enqueue(u"job"_s, FakeReply::success(jobJson("j9", "applying")));
        f.poll();
        QCOMPARE(f.state->followedJob()->state, u"applying"_s);
        QCOMPARE(f.requestsOf(u"job"_s).last().queryValue(u"job_id"_s), u"j9"_s);
        f.enqueue(u"job"_s, FakeReply::success(jobJson("j9", "done", parseJson(result)->as_object())));
        f.poll();
        QVERIFY(!f.state->followedJob());
        QVERIFY(!f.state->jobTimerRunning());
        // One toast in all: neither the start nor the poll that found the job still running gave
        // one.
        QCOMPARE(f.toasts.size(), 1);
        QTEST(int(f.toasts.last().kind), "kind");
        QTEST(f.toasts.last().text, "text");
        QVERIFY(QTest::qWaitFor([&] { return f.liveReads() == reads + 1 && !f.state->refreshInFlight(); }, 5000));
    }

    // The result travels in the job's last poll, not in a reading: the default reading has no
    // scan, so what is shown here can only come from the job.
    void aFinishedScanShowsItselfOnTheFrequencyTab()
    {
        Fixture f;
        f.load();
        QSignalSpy tabs(f.state.get(), &SectorFixScreenState::tabRequested);
        f.enqueue(u"scan"_s, FakeReply::success(JsonObject{{"job_id", "s1"}}));
        QCoro::waitFor(f.state->startScan());
        QCOMPARE(f.scanRequests.size(), 1);
        QVERIFY(!f.scanRequests.first().ubnt);
        // A MikroTik sector never sends a radio, whatever the sheet answered.
        QVERIFY(f.requestsOf(u"scan"_s).last().field(u"radio"_s).isNull());
        QCOMPARE(f.requestsOf(u"scan"_s).last().field(u"iface"_s), u"wlan1"_s);
        f.enqueue(u"job"_s,
            FakeReply::success(jobJson("s1", "done", JsonObject{{"at", 1764590000}, {"scanned_freq", 5180}}, "scan")));
        f.poll();
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(tabs.first().first().toInt(), SectorFixScreenState::kFrequencyTab);
        QCOMPARE(f.state->shownScan()->scannedFreq, 5180);
        QCOMPARE(f.toasts.last().text, u"The frequency scan finished"_s);
        QVERIFY(f.settled());
        QVERIFY(f.state->shownScan()); // the next reading has no scan, the shown one stays
    }

    void jobsThatCannotBeFollowedAreLetGo()
    {
        // A 404: given up, never followed again.
        Fixture f;
        JsonObject withJob = diagnosisJson();
        withJob["active_job"] = JsonObject{{"id", "j1"}, {"state", "reading"}};
        // Set as the default, so the readings go on naming j1 after it was given up. Only the
        // remembered id keeps it from being followed again.
        f.defaults.insert(u"diagnose"_s, FakeReply::success(withJob));
        f.load();
        QCOMPARE(f.state->followedJob()->id, u"j1"_s);
        f.enqueue(u"job"_s, FakeReply::failure(u"No such job."_s, 404));
        f.poll();
        QVERIFY(!f.state->followedJob());
        QCOMPARE(f.state->givenUpJobId(), u"j1"_s);
        QCOMPARE(f.toasts.last().kind, SectorToast::info);
        QVERIFY(f.settled());
        // Five seconds make a new reading due, and it names the same job once more.
        f.tickAfter(5);
        QVERIFY(!f.state->followedJob()); // still named by the readings

        // Polls failing otherwise: asked again for a minute, then given up as for a 404.
        Fixture g;
        g.load();
        g.enqueue(u"fix"_s, FakeReply::success(JsonObject{{"job_id", "j2"}}));
        QCoro::waitFor(g.state->changeFrequency(5200));
        g.defaults.insert(u"job"_s, FakeReply::failure(u"Bad gateway"_s, 502));
        // The first failed poll starts the minute. The second comes 30 s later and the job is
        // kept; the third comes at 61 s and lets it go.
        g.poll();
        g.clock.advance(std::chrono::seconds(30));
        g.poll();
        QCOMPARE(g.state->followedJob()->id, u"j2"_s);
        QVERIFY(g.toasts.isEmpty());
        g.clock.advance(std::chrono::seconds(31));
        g.poll();
        QVERIFY(!g.state->followedJob());
        QCOMPARE(g.state->givenUpJobId(), u"j2"_s);
        QVERIFY(g.state->canStartAction());

        // An empty id is never followed, from a start reply or from a reading.
        Fixture h;
        JsonObject emptyJob = diagnosisJson();
        emptyJob["active_job"] = JsonObject{{"id", ""}, {"state", "reading"}};
        h.defaults.insert(u"diagnose"_s, FakeReply::success(emptyJob));
        h.load();
        QVERIFY(!h.state->followedJob());
        // The start succeeds but names no job. There is nothing to follow, so the user is told and
        // the next action stays possible.
        h.enqueue(u"fix"_s, FakeReply::success(JsonObject{}));
        QCoro::waitFor(h.state->changeFrequency(5200));
        QVERIFY(!h.state->followedJob());
        QCOMPARE(h.toasts.last().kind, SectorToast::info);
        QVERIFY(h.state->canStartAction());
    }

    void oneJobAtATimeAndCollectors()
    {
        Fixture f;
        f.load();
        f.enqueue(u"fix"_s, FakeReply::success(JsonObject{{"job_id", "j3"}}));
        // The first change leaves a job followed. The three calls after it are refused with one
        // toast each, and before their sheet or dialog opens, which is why a single apply request
        // is recorded.
        QCoro::waitFor(f.state->changeFrequency(5200));
        QCoro::waitFor(f.state->changeFrequency(5220));
        QCoro::waitFor(f.state->startScan());
        QCoro::waitFor(f.state->revertChange(SectorChangeEntry{}));
        QCOMPARE(f.requestsOf(u"fix"_s).size(), 1);
        QCOMPARE(f.applyRequests.size(), 1);
        QVERIFY(f.scanRequests.isEmpty() && f.undoAsked.isEmpty());
        QCOMPARE(f.toasts.size(), 3);
        QCOMPARE(f.toasts.last().text, u"Wait for the current operation to finish."_s);

        // A cancelled confirmation sends nothing.
        Fixture g;
        g.load();
        g.applyAnswer.reset();
        g.undoAnswer = false;
        g.scanAnswer.reset();
        QCoro::waitFor(g.state->changeFrequency(5200));
        QCoro::waitFor(g.state->revertChange(SectorChangeEntry{}));
        QCoro::waitFor(g.state->startScan());
        QVERIFY(g.requestsOf(u"fix"_s).isEmpty() && g.requestsOf(u"revert"_s).isEmpty()
            && g.requestsOf(u"scan"_s).isEmpty());
        QVERIFY(g.toasts.isEmpty());

        // A collector who got here is refused: no reading, no action.
        Fixture c;
        // The collector flag is fixed when the state is built, so the state is replaced before
        // anything is loaded.
        c.makeState(true);
        c.load();
        QVERIFY(!c.state->errorText().isEmpty());
        QCOMPARE(c.liveReads(), 0);
        QVERIFY(!c.state->canStartAction());
        QCOMPARE(c.toasts.last().kind, SectorToast::warning);
    }

    void changesAndWhatTheySend()
    {
        SectorDiagnosis ubnt = SectorDiagnosis::fromJson(diagnosisJson("ubnt"));
        // The target equals the current frequency, so the row reads 5180 to 5180; building the
        // change does not filter out a move to the same value.
        SectorChange move = SectorFixScreenState::frequencyChange(ubnt, 5180, u"en"_s);
        QCOMPARE(move.preview, u"radio.1.freq=5180"_s);
        QCOMPARE(move.rows, (QList<SectorChangeRow>{{u"radio.1.freq"_s, u"5180"_s, u"5180"_s}}));
        QCOMPARE(move.title, u"Change the frequency to 5180 MHz"_s);
        SectorDiagnosis mikrotik = SectorDiagnosis::fromJson(diagnosisJson());
        move = SectorFixScreenState::frequencyChange(mikrotik, 5200, u"en"_s);
        QCOMPARE(move.preview, u"/interface wireless set wlan1 frequency=5200"_s);
        QCOMPARE(move.rows.first().prop, u"frequency"_s);
        QCOMPARE(move.fixIds, QStringList{u"frequency"_s});

        // "tx-power" is the property shown in the row, while `txpower` comes from the params, so
        // the two differ here: 24 and 17. "mode" has no earlier value, and its row keeps that as
        // an empty optional, not an empty text.
        const SectorFix fix = SectorFix::fromJson(
            parseJson(std::string_view(
                          R"({"id":"tx","label":"Lower","props":{"tx-power":"24","mode":"ap"},"old":{"tx-power":"27"},
                "params":{"txpower":"17"}})"))
                ->as_object());
        const SectorChange one = SectorFixScreenState::fixChange(fix);
        QCOMPARE(one.txpower, 17);
        QCOMPARE(
            one.rows, (QList<SectorChangeRow>{{u"tx-power"_s, u"27"_s, u"24"_s}, {u"mode"_s, std::nullopt, u"ap"_s}}));
        // A param that is not a number gives 0, the same as no power at all.
        SectorFix notANumber = fix;
        notANumber.params = {{u"txpower"_s, u"high"_s}};
        QCOMPARE(SectorFixScreenState::fixChange(notANumber).txpower, 0);
        // The entry has an old value for "a" but none for "b", so the undo of "b" ends in a dash.
        QCOMPARE(SectorFixScreenState::undoLine(
                     SectorChangeEntry::fromJson(parseJson(std::string_view(R"({"old":{"a":"1"}})"))->as_object()),
                     u"b"_s, u"2"_s),
            u"b: 2 → —"_s);
    }

    // A move needs two clients for the automatic undo: with one it is reported as unavailable,
    // with two it is offered. Without a registered count the length of the client list is used,
    // two in the third row. A MikroTik power fix gets neither flag even with nine clients, while a
    // UBNT fix is offered the undo without a move.
    void automaticUndoIsOfferedByTheClients_data()
    {
        QTest::addColumn<QByteArray>("diagnosis");
        QTest::addColumn<qint64>("frequency");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("unavailable");
        QTest::newRow("move, one client")
            << QByteArray(R"({"monitor":{"registered_clients":1}})") << qint64(5180) << false << true;
        QTest::newRow("move, two clients")
            << QByteArray(R"({"monitor":{"registered_clients":2}})") << qint64(5180) << true << false;
        QTest::newRow("clients counted from the list")
            << QByteArray(R"({"clients":[{},{}]})") << qint64(5180) << true << false;
        QTest::newRow("MikroTik fix without width")
            << QByteArray(R"({"monitor":{"registered_clients":9}})") << qint64(0) << false << false;
        QTest::newRow("UBNT fix") << QByteArray(R"({"brand":"ubnt","monitor":{"registered_clients":9}})") << qint64(0)
                                  << true << false;
    }
    void automaticUndoIsOfferedByTheClients()
    {
        QFETCH(QByteArray, diagnosis);
        QFETCH(qint64, frequency);
        SectorChange change;
        // Zero means that the change is not a frequency move; the tx-power row below keeps it from
        // counting as a width change too.
        change.frequency = frequency;
        change.rows = {{u"tx-power"_s, std::nullopt, u"24"_s}};
        const ApplyChangeRequest r
            = SectorFixScreenState::applyRequest(SectorDiagnosis::fromJson(parseJson(diagnosis)->as_object()), change);
        QTEST(r.autoUndoOffered, "offered");
        QTEST(r.autoUndoUnavailable, "unavailable");
        QCOMPARE(r.isFrequency, frequency > 0);
    }

    void fixAllAndTheSteps()
    {
        Fixture f;
        JsonObject d = diagnosisJson();
        d["monitor"] = JsonObject{{"registered_clients", 1}};
        // Only "a" and "c" carry a fix. The list below also names "fb", which no finding has, so
        // it is dropped: the title counts two problems and "fa,fc" is sent.
        d["findings"] = JsonArray{
            JsonObject{{"id", "a"}, {"fix", JsonObject{{"id", "fa"}, {"props", JsonObject{{"x", "1"}}}}}},
            JsonObject{{"id", "b"}},
            JsonObject{{"id", "c"},
                {"fix",
                    JsonObject{{"id", "fc"}, {"disconnects", true}, {"props", JsonObject{{"channel-width", "40"}}}}}}};
        d["fix_all"] = JsonObject{
            {"fix_ids", JsonArray{"fa", "fb", "fc"}}, {"preview", "all"}, {"params", JsonObject{{"txpower", "20"}}}};
        f.defaults.insert(u"diagnose"_s, FakeReply::success(d));
        f.load();
        // Refusing each fix leaves no job to follow, so the steps further down are not stopped by
        // the one-job guard.
        f.defaults.insert(u"fix"_s, FakeReply::failure(u"The sector is busy"_s, 409));
        QCoro::waitFor(f.state->fixAll());
        QCOMPARE(f.applyRequests.last().title, u"Fix 2 problems at once"_s);
        // One fix that disconnects, "fc", is enough to mark the whole change.
        QVERIFY(f.applyRequests.last().disconnects);
        // A width change with one client: no automatic undo, so none is asked for.
        QVERIFY(f.applyRequests.last().autoUndoUnavailable);
        const RecordedRequest sent = f.requestsOf(u"fix"_s).last();
        QCOMPARE(sent.field(u"fix_ids"_s), u"fa,fc"_s);
        QCOMPARE(sent.field(u"auto_revert"_s), u"0"_s);
        QCOMPARE(sent.field(u"txpower"_s), u"20"_s);
        QCOMPARE(f.toasts.last().text, u"The sector is busy"_s); // the refusal reaches the screen
        QCOMPARE(f.toasts.last().kind, SectorToast::error);

        // A step with one id applies that fix; with two, the fix-all change.
        QCoro::waitFor(f.state->runStep(SectorPlanStep{u"fix"_s, {}, {}, {}, {u"fc"_s}, 0, {}}));
        QCOMPARE(f.requestsOf(u"fix"_s).last().field(u"fix_ids"_s), u"fc"_s);
        // Neither id is known to a finding, yet two ids are enough to choose the fix-all change,
        // so "fa,fc" goes out again.
        QCoro::waitFor(f.state->runStep(SectorPlanStep{u"fix"_s, {}, {}, {}, {u"zz"_s, u"yy"_s}, 0, {}}));
        QCOMPARE(f.requestsOf(u"fix"_s).last().field(u"fix_ids"_s), u"fa,fc"_s);
        const int sent3 = int(f.requestsOf(u"fix"_s).size());
        // A single id that no finding carries has no fix to apply, so the number of requests stays
        // as it was.
        QCoro::waitFor(f.state->runStep(SectorPlanStep{u"fix"_s, {}, {}, {}, {u"zz"_s}, 0, {}}));
        QCOMPARE(f.requestsOf(u"fix"_s).size(), sent3);
        QSignalSpy tabs(f.state.get(), &SectorFixScreenState::tabRequested);
        // A "visit" step sends nothing to the server; it asks the screen to open the clients tab.
        QCoro::waitFor(f.state->runStep(SectorPlanStep{u"visit"_s, {}, {}, {}, {}, 0, {}}));
        QCOMPARE(tabs.first().first().toInt(), SectorFixScreenState::kClientsTab);

        // Fix ids that no finding carries: nothing to confirm or send, and it says so.
        Fixture g;
        JsonObject none = diagnosisJson();
        none["fix_all"] = JsonObject{{"fix_ids", JsonArray{"zz"}}};
        g.defaults.insert(u"diagnose"_s, FakeReply::success(none));
        g.load();
        QCoro::waitFor(g.state->fixAll());
        QVERIFY(g.applyRequests.isEmpty());
        QVERIFY(g.requestsOf(u"fix"_s).isEmpty());
        QCOMPARE(g.toasts.last().kind, SectorToast::info);
        // One fix reads "1 problem".
        SectorDiagnosis single = SectorDiagnosis::fromJson(d);
        // The remaining text of the reading is unchanged; cutting the ids to one is what switches
        // the title to the singular.
        single.fixIds = {u"fa"_s};
        QCOMPARE(SectorFixScreenState::fixAllChange(single, u"en"_s)->title, u"Fix 1 problem at once"_s);
    }

    void undoAndInterfacePick()
    {
        Fixture f;
        f.load();
        f.enqueue(u"revert"_s, FakeReply::success(JsonObject{{"job_id", "r1"}}));
        SectorChangeEntry entry;
        entry.id = 42;
        QCoro::waitFor(f.state->revertChange(entry));
        QCOMPARE(f.undoAsked, QList<qint64>{42});
        QCOMPARE(f.requestsOf(u"revert"_s).last().field(u"log_id"_s), u"42"_s);
        // The reply gave only an id, so the kind comes from the action that started the job.
        QCOMPARE(f.state->followedJob()->kind, u"revert"_s);

        Fixture g;
        g.load();
        g.state->pickInterface(u"wlan1"_s); // the one shown: nothing
        QCOMPARE(g.liveReads(), 1);
        g.state->pickInterface(u"wlan2"_s);
        // Loading starts within the call, before the new interface has been read.
        QVERIFY(g.state->loading());
        QVERIFY(g.settled());
        QCOMPARE(g.requestsOf(u"diagnose"_s).last().queryValue(u"iface"_s), u"wlan2"_s);
        // The server answered the wlan2 read with the default wlan1 data. The reading is changed
        // and fetched again, so that wlan2 is really the interface shown and going back to wlan1
        // is a real change.
        JsonObject second = diagnosisJson();
        second["iface"] = JsonObject{{"name", "wlan2"}};
        g.defaults.insert(u"diagnose"_s, FakeReply::success(second));
        g.state->retryRefresh();
        QVERIFY(g.settled());
        // Back to the interface read by default: no interface is sent.
        g.state->pickInterface(u"wlan1"_s);
        QVERIFY(g.settled());
        QVERIFY(g.requestsOf(u"diagnose"_s).last().queryValue(u"iface"_s).isEmpty());
        QVERIFY(g.state->chosenIface().isEmpty());
    }

    void historyRowsFollowTheWholeHistory()
    {
        Fixture f;
        // Only the older entry differs between the two histories, so a comparison that looked at
        // the newest entry or at the number of entries would miss the change.
        const auto withHistory = [](bool laterCanRevert) {
            JsonObject d = diagnosisJson();
            d["history"] = JsonArray{
                JsonObject{{"id", 2}, {"can_revert", true}}, JsonObject{{"id", 1}, {"can_revert", laterCanRevert}}};
            return d;
        };
        f.defaults.insert(u"diagnose"_s, FakeReply::success(withHistory(true)));
        f.load();
        QCOMPARE(f.state->historyBuilds(), 1);
        QCoro::waitFor(f.state->refresh());
        QCOMPARE(f.state->historyBuilds(), 1); // the same history keeps its rows
        f.defaults.insert(u"diagnose"_s, FakeReply::success(withHistory(false)));
        QCoro::waitFor(f.state->refresh());
        QCOMPARE(f.state->historyBuilds(), 2);
        // The rebuilt row carries the new flag, so the older change no longer offers an undo.
        QVERIFY(!f.state->changeItems()[1].entry.canRevert);
    }
};

// The state needs an event loop for its requests and timers but no widgets, so the test runs
// without a GUI application.
QTEST_GUILESS_MAIN(TestSectorFixState)
#include "tst_sector_fix_state.moc"
