// The sector tool's endpoint over real HTTP on 127.0.0.1: what each of the eight actions sends (a
// scripted server), and the sample backend's sectors: the list, the read of all sectors, stored and
// live readings, the jobs stage by stage, and the refusals.

#include "app/sectors/sectors_api.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/signed_in_session.h"

#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

template <typename T> ApiResult<T> wait(QCoro::Task<ApiResult<T>>&& task)
{
    // Runs the event loop until the coroutine has finished, which lets the tests below read as
    // plain sequential code although each call goes over HTTP.
    return QCoro::waitFor(std::move(task));
}

const SectorFixEntry* entryOf(const SectorsPage& page, const QString& id)
{
    // Iterates by reference because the address of the element is returned. The pointer is valid
    // only while the page lives and its list is unchanged; an unknown id gives nullptr.
    for (const SectorFixEntry& e : page.sectors)
        if (e.id == id)
            return &e;
    return nullptr;
}

// Polls a job until it ends; the stages it went through.
QStringList followToEnd(const SectorsApi& api, const QString& jobId, SectorFixJob* last)
{
    QStringList steps;
    // The limit keeps a job that never ends from hanging the test. The caller then gets 20 steps
    // and a job that is still running, so it has to check the state itself.
    for (int i = 0; i < 20; ++i) {
        const ApiResult<SectorFixJob> polled = wait(api.job(jobId, u"en"_s));
        // A failed poll returns the steps so far and leaves the job as the previous poll filled
        // it.
        if (polled.isFailure())
            return steps;
        *last = polled.value();
        // Added before the check for the end, so the step reported by the finishing poll is part
        // of the list too.
        steps.append(last->step);
        if (!last->isRunning())
            break;
    }
    return steps;
}

// The sample backend on a clock the test moves, and a manager signed in at it.
struct SampleSectors
{
    SampleSectors()
    {
        // Reads the member at each call, so a test moves the backend's time by changing now. The
        // lambda holds this, so the object has to stay where it was built.
        options.clock = [this] { return now; };
        sample = std::make_unique<sample::SampleBackend>(options);
        // Without a listening server the sign-in below cannot work, so the whole run is stopped
        // here.
        if (sample->start() == 0)
            qFatal("the sample backend does not listen");
        // Comes last because signing in needs the server's address and a server that already
        // answers.
        api = SectorsApi(signedInSession(sample->baseUrl(), u"manager"_s, u"manager123"_s).client);
    }

    ScaledClock clock{100};
    // Declared before the sample backend and thus destroyed after it, so the time that the
    // backend's clock reads outlives the backend.
    QDateTime now = QDateTime(QDate(2026, 12, 1), QTime(12, 0));
    sample::SampleBackend::Options options;
    std::unique_ptr<sample::SampleBackend> sample;
    SectorsApi api{nullptr};
};

} // namespace

// The first two tests use a scripted server: one looks at the requests that go out, the other at
// how single replies are read. The remaining tests talk to the sample backend, whose state carries
// over from call to call, so the order of calls within such a test matters.
class TestSectorsApi : public QObject
{
    Q_OBJECT

private slots:
    void eachActionSendsItsFields()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        const SectorsApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        // One reply serves all actions in this test: the lenient readers accept it even where a
        // list or a diagnosis is expected, and overview and the other job starters find their id
        // in it.
        backend.setFallback(FakeReply::success(JsonObject{{"job_id", "j1"}}));
        const QString path = u"orvex-api/devices/sector_fix.php"_s;

        // An empty interface name is left out of the query altogether; the second call shows where
        // a given one goes.
        QVERIFY(wait(api.diagnose(u"7"_s, u"ar"_s, QString())).isSuccess());
        QCOMPARE(backend.last().method, QByteArray("GET"));
        QCOMPARE(backend.last().path, path);
        QCOMPARE(backend.last().query.toString(), u"action=diagnose&id=7&lang=ar"_s);
        QVERIFY(wait(api.diagnose(u"7"_s, u"en"_s, u"wlan2"_s)).isSuccess());
        QCOMPARE(backend.last().query.toString(), u"action=diagnose&id=7&lang=en&iface=wlan2"_s);

        // The stored reading uses the same action as the live one and differs by cached=1.
        QVERIFY(wait(api.diagnoseCached(u"7"_s, u"en"_s)).isSuccess());
        QCOMPARE(backend.last().query.toString(), u"action=diagnose&id=7&lang=en&cached=1"_s);
        // The space in the id shows that it survives the encoding into the URL and back.
        QVERIFY(wait(api.job(u"j 1"_s, u"en"_s)).isSuccess());
        QCOMPARE(backend.last().queryValue(u"job_id"_s), u"j 1"_s);
        QCOMPARE(backend.last().query.queryItems().size(), 3);
        QVERIFY(wait(api.sectors(u"en"_s)).isSuccess());
        QCOMPARE(backend.last().query.toString(), u"action=sectors&lang=en"_s);

        QCOMPARE(wait(api.overview(u"en"_s)).value(), u"j1"_s);
        QCOMPARE(backend.last().method, QByteArray("POST"));
        QCOMPARE(backend.last().fields(), (QStringList{u"action=overview"_s, u"lang=en"_s}));

        // Zero for frequency and transmit power and an empty interface mean "not given" and send
        // no field. auto_revert is sent in either case, as 0 or 1. The list comparison covers the
        // order of the fields and rules out extra ones.
        QVERIFY(wait(api.fix(u"7"_s, u"en"_s, {u"a"_s, u"b"_s}, false, 0, QString(), 0)).isSuccess());
        QCOMPARE(backend.last().fields(),
            (QStringList{u"action=fix"_s, u"id=7"_s, u"lang=en"_s, u"fix_ids=a,b"_s, u"auto_revert=0"_s}));
        QVERIFY(wait(api.fix(u"7"_s, u"en"_s, {u"frequency"_s}, true, 5180, u"wlan1"_s, 17)).isSuccess());
        QCOMPARE(backend.last().fields(),
            (QStringList{u"action=fix"_s, u"id=7"_s, u"lang=en"_s, u"fix_ids=frequency"_s, u"frequency=5180"_s,
                u"txpower=17"_s, u"auto_revert=1"_s, u"iface=wlan1"_s}));

        QVERIFY(wait(api.revert(u"7"_s, u"ar"_s, 42)).isSuccess());
        QCOMPARE(backend.last().fields(), (QStringList{u"action=revert"_s, u"id=7"_s, u"lang=ar"_s, u"log_id=42"_s}));

        // Switched-off options go out as 0 instead of being left out, while the empty radio name
        // is dropped. The second scan turns this round: all flags 1, a radio, and no interface.
        QVERIFY(
            wait(api.scan(u"7"_s, u"en"_s, ScanSettings{20, false, false, false, QString()}, u"wlan1"_s)).isSuccess());
        QCOMPARE(backend.last().fields(),
            (QStringList{u"action=scan"_s, u"id=7"_s, u"lang=en"_s, u"seconds=20"_s, u"networks=0"_s, u"usage=0"_s,
                u"background=0"_s, u"iface=wlan1"_s}));
        QVERIFY(wait(api.scan(u"7"_s, u"en"_s, ScanSettings{60, true, true, true, u"ath0"_s}, QString())).isSuccess());
        QCOMPARE(backend.last().fields(),
            (QStringList{u"action=scan"_s, u"id=7"_s, u"lang=en"_s, u"seconds=60"_s, u"networks=1"_s, u"usage=1"_s,
                u"background=1"_s, u"radio=ath0"_s}));
    }

    void repliesAndFailures()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        const SectorsApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));
        const QString path = u"orvex-api/devices/sector_fix.php"_s;
        // "Nothing stored" is a successful call with an empty value, so callers have to check both
        // the result and the optional inside it.
        backend.enqueue(path, FakeReply::success(JsonObject{{"none", true}}));
        const auto none = wait(api.diagnoseCached(u"1"_s, u"en"_s));
        QVERIFY(none.isSuccess());
        QVERIFY(!none.value());
        // A reply without any job fields still gives a job, and one that counts as running.
        backend.enqueue(path, FakeReply::success(JsonObject{{"foo", 1}}));
        QVERIFY(wait(api.job(u"x"_s, u"en"_s)).value().isRunning());
        // A success without a job id gives an empty string, not a failure.
        backend.enqueue(path, FakeReply::success(JsonObject{}));
        QVERIFY(wait(api.fix(u"1"_s, u"en"_s, {u"a"_s}, true, 0, QString(), 0)).value().isEmpty());
        // The HTTP status reaches the caller as the error's code, which the refusal checks below
        // rely on.
        backend.enqueue(path, FakeReply::failure(u"No such job."_s, 404));
        const auto gone = wait(api.job(u"x"_s, u"en"_s));
        QCOMPARE(gone.error().code, 404);
    }

    void sampleSectorsAndTheirRead()
    {
        SampleSectors f;
        QDateTime& now = f.now;
        const SectorsApi& api = f.api;

        const SectorsPage first = wait(api.sectors(u"en"_s)).value();
        QVERIFY(first.sectors.size() >= 6);
        QCOMPARE(first.now, now.toSecsSinceEpoch());
        QVERIFY(!first.overview->running);
        // Collects which kinds of sector the sample offers; one entry may set several flags. The
        // check after the loop fails as soon as the sample loses one of these cases.
        bool ubnt = false, mikrotik = false, withoutTower = false, offline = false, readError = false,
             neverRead = false;
        for (const SectorFixEntry& e : first.sectors) {
            ubnt = ubnt || e.isUbnt();
            mikrotik = mikrotik || !e.isUbnt();
            withoutTower = withoutTower || e.towerId.isEmpty();
            offline = offline || !e.answers();
            readError = readError || !e.readError.isEmpty();
            neverRead = neverRead || e.checkedAt == 0;
        }
        QVERIFY(ubnt && mikrotik && withoutTower && offline && readError && neverRead);

        // The read of all sectors moves one sector per list call, then stops.
        QCOMPARE(wait(api.overview(u"en"_s)).value(), u"overview"_s);
        // Moves the time on so that the first sector's checkedAt can be told from a reading made
        // at the start time.
        now = now.addSecs(5);
        const SectorsPage reading = wait(api.sectors(u"en"_s)).value();
        QVERIFY(reading.overview->running);
        // Starting the read gives no progress by itself; this first list call after it has read
        // one sector, hence 1 of the total.
        QCOMPARE(reading.overview->done, 1);
        QCOMPARE(reading.overview->total, first.sectors.size());
        QCOMPARE(reading.sectors.first().checkedAt, now.toSecsSinceEpoch());
        SectorsPage last = reading;
        // Each list call pushes the read further, so the loop needs no waiting. Ten more calls are
        // the limit, which a much larger sample would exceed.
        for (int i = 0; i < 10 && last.overview->running; ++i)
            last = wait(api.sectors(u"en"_s)).value();
        QVERIFY(!last.overview->running);
        QCOMPARE(last.overview->done, last.overview->total);
        // A checkedAt of 0 stands for a sector that has not been read, so after the full read it
        // has to be above 0.
        QVERIFY(entryOf(last, u"44"_s)->checkedAt > 0);

        // Stored and live readings, rich enough for every tab.
        const auto stored = wait(api.diagnoseCached(u"11"_s, u"en"_s)).value();
        QVERIFY(stored && stored->cached);
        const SectorDiagnosis live = wait(api.diagnose(u"11"_s, u"en"_s, QString())).value();
        // The same sector asked live must not carry the cached mark that the stored reading has.
        QVERIFY(!live.cached);
        QCOMPARE(live.iface.name, u"wlan1"_s);
        QVERIFY(live.ifaces.size() >= 2);
        QVERIFY(!live.findings.isEmpty() && live.findings[1].fix);
        QVERIFY(live.plan && live.plan->cause && !live.plan->steps.isEmpty());
        QVERIFY(live.clients.size() > 5);
        QVERIFY(live.lastScan && !live.lastScan->ranking.isEmpty() && !live.lastScan->usage.isEmpty());
        QVERIFY(!live.tower.isEmpty());
        QVERIFY(live.history.size() >= 3);
        // The requested interface is the one reported back. A name that the sector does not have
        // is refused with 422, whereas an unknown sector id further down gives 404.
        QCOMPARE(wait(api.diagnose(u"11"_s, u"en"_s, u"wlan2"_s)).value().iface.name, u"wlan2"_s);
        QCOMPARE(wait(api.diagnose(u"11"_s, u"en"_s, u"nope"_s)).error().code, 422);
        const SectorDiagnosis ubntLive = wait(api.diagnose(u"12"_s, u"ar"_s, QString())).value();
        QVERIFY(ubntLive.isUbnt());
        QVERIFY(ubntLive.clients.first().downCapacity);
        QCOMPARE(wait(api.diagnose(u"43"_s, u"en"_s, QString())).error().code, 422); // offline
        QCOMPARE(wait(api.diagnose(u"99"_s, u"en"_s, QString())).error().code, 404);
    }

    void sampleJobsStepThroughTheirStages()
    {
        SampleSectors f;
        const SectorsApi& api = f.api;

        // A fix that drops the clients: 3 of 5 come back.
        const QString fixJob = wait(api.fix(u"42"_s, u"en"_s, {u"width"_s}, true, 0, u"ath0"_s, 0)).value();
        QVERIFY(!fixJob.isEmpty());
        // Has to come before the job is followed to its end: the 409 depends on the first fix
        // still being open on this sector.
        QCOMPARE(wait(api.fix(u"42"_s, u"en"_s, {u"width"_s}, true, 0, QString(), 0)).error().code, 409);
        // The open job also shows up in a diagnosis. Asking for it does not use up a stage, as the
        // list below still begins with "reading".
        QVERIFY(wait(api.diagnose(u"42"_s, u"en"_s, QString())).value().activeJob);
        SectorFixJob job;
        // Five polls give five steps. "watching" appears twice because the job is still running at
        // the first one and done at the second.
        QCOMPARE(followToEnd(api, fixJob, &job),
            (QStringList{u"reading"_s, u"backup"_s, u"applying"_s, u"watching"_s, u"watching"_s}));
        QCOMPARE(job.state, u"done"_s);
        QCOMPARE(sectorjson::intOr(job.result, "clients_before"), 5);
        QCOMPARE(sectorjson::intOr(job.result, "clients_after"), 3);
        const SectorDiagnosis fixed = wait(api.diagnose(u"42"_s, u"en"_s, QString())).value();
        QVERIFY(fixed.findings.isEmpty());
        QVERIFY(!fixed.activeJob);
        // The history has its newest entry first, so this is the fix just made, and its id is what
        // the undo below sends.
        QVERIFY(fixed.history.first().canRevert);

        // Its undo.
        const QString undoJob = wait(api.revert(u"42"_s, u"en"_s, fixed.history.first().id)).value();
        QCOMPARE(followToEnd(api, undoJob, &job).last(), u"watching"_s);
        QCOMPARE(job.state, u"done"_s);
        const SectorDiagnosis undone = wait(api.diagnose(u"42"_s, u"en"_s, QString())).value();
        // The undo is itself recorded at the front, which moves the fix to index 1, where it is
        // now marked as reverted.
        QVERIFY(undone.history[1].revertedAt > 0);
        QCOMPARE(undone.history.first().kind, u"revert"_s);
        // Uses the id from the earlier diagnosis again: an entry that was already undone is
        // refused with 422.
        QCOMPARE(wait(api.revert(u"42"_s, u"en"_s, fixed.history.first().id)).error().code, 422);

        // A scan ends with its scan; a move to the sample's unlucky frequency undoes itself.
        const QString scanJob
            = wait(api.scan(u"11"_s, u"en"_s, ScanSettings{20, true, true, false, QString()}, u"wlan1"_s)).value();
        // The steps are ignored here; the call serves to bring the job to its end, so that its
        // result holds the scan.
        followToEnd(api, scanJob, &job);
        const SectorScan scan = SectorScan::fromJson(job.result);
        QCOMPARE(scan.scannedFreq, 5180);
        QVERIFY(!scan.ranking.isEmpty());
        QCOMPARE(
            wait(api.scan(u"11"_s, u"en"_s, ScanSettings{20, true, true, false, u"ath0"_s}, QString())).error().code,
            400); // "radio" is for UBNT only
        const QString moveJob = wait(api.fix(u"11"_s, u"en"_s, {u"frequency"_s}, true, 5260, QString(), 0)).value();
        followToEnd(api, moveJob, &job);
        // The move to 5260 was requested with the automatic undo switched on, and the job's result
        // reports that it took effect.
        QVERIFY(sectorjson::flag(job.result, "auto_reverted"));

        // Refusals without a job: an empty list of fixes gives 422, while an unknown job id and an
        // empty one both give 404.
        QCOMPARE(wait(api.fix(u"11"_s, u"en"_s, {}, true, 0, QString(), 0)).error().code, 422);
        QCOMPARE(wait(api.job(u"job-999"_s, u"en"_s)).error().code, 404);
        QCOMPARE(wait(api.job(QString(), u"en"_s)).error().code, 404);
    }

    void collectorsAreRefused()
    {
        ScaledClock clock(100);
        sample::SampleBackend sample(sample::SampleBackend::Options{});
        QVERIFY(sample.start() != 0);
        // The sign-in itself succeeds; it is the role that is refused, with 403 for reading the
        // list as well as for starting work. Sector 11 exists in the sample, so the refusal of the
        // fix is not about the id.
        const SectorsApi collector(signedInSession(sample.baseUrl(), u"collector"_s, u"collector123"_s).client);
        QCOMPARE(wait(collector.sectors(u"en"_s)).error().code, 403);
        QCOMPARE(wait(collector.overview(u"en"_s)).error().code, 403);
        QCOMPARE(wait(collector.fix(u"11"_s, u"en"_s, {u"txpower"_s}, false, 0, QString(), 0)).error().code, 403);
    }
};

// Even without a GUI this sets up the application object, whose event loop the waiting helper and
// the network calls need.
QTEST_GUILESS_MAIN(TestSectorsApi)
#include "tst_sectors_api.moc"
