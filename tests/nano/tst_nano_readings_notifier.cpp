// The readings notifier against a scripted backend on 127.0.0.1, on a scaled clock: its queue and
// limit, staleness and retries, the foreground rule, the throttles, the snapshot merge and reset.

#include "app/base/app_foreground.h"
#include "app/nano/nano_readings_notifier.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

NanoTarget byIp(int n)
{
    return {u"orvex"_s, u"10.0.0.%1"_s.arg(n), u"1"_s, u"user%1"_s.arg(n)};
}

// The age is in seconds before the reply, so 300 describes a reading taken five minutes ago.
JsonObject readingJson(const char* status, int age, double signal = -60)
{
    return JsonObject{{"status", status}, {"age", age}, {"signal_dbm", signal}};
}

// An empty address is allowed: the setup then says where the subscriber dials but not where his
// radio is.
NanoConfig routerSetup(const QString& ip)
{
    NanoConfig config;
    config.placement = u"router"_s;
    config.nanoIp = ip;
    return config;
}

QString actionOf(const RecordedRequest& r)
{
    const QString field = r.field(u"action"_s);
    return field.isNull() ? r.queryValue(u"action"_s) : field;
}

} // namespace

// Each test gets a new clock, backend and notifier from init(). Tests script replies by action,
// move the clock and call tick() directly, then compare the requests that reached the backend with
// what the notifier holds.
class TestNanoReadingsNotifier : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScaledClock> clock;
    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<NanoReadingsNotifier> notifier;
    // Replies by action; "reading" falls back to an online reading taken now.
    QHash<QString, std::deque<FakeReply>> replies;

    // Counts requests that have arrived at the backend. A read that is queued, or started but not
    // yet received, is not in the number, which is why most checks wait first.
    int countOf(const QString& action) const
    {
        int n = 0;
        for (const RecordedRequest& r : backend->requests())
            n += actionOf(r) == action;
        return n;
    }
    // Covers reads under way and snapshot loads. Queued keys and reports of targets are not part
    // of it, so tests about those wait on queuedCount() or countOf() instead.
    bool settled() const { return notifier->inFlightCount() == 0 && !notifier->isFocusLoading(); }

private slots:
    void init()
    {
        // Time runs twenty times faster: a reply delayed by 2 seconds comes after about 100 ms.
        clock = std::make_unique<ScaledClock>(20.0);
        backend = std::make_unique<FakeBackend>();
        replies.clear();
        backend->setResponder([this](const RecordedRequest& r) -> std::optional<FakeReply> {
            // Each scripted reply is used once, first in, first out. An action without a script
            // gets an empty queue here and falls through to the defaults.
            auto& queue = replies[actionOf(r)];
            if (!queue.empty()) {
                FakeReply reply = queue.front();
                queue.pop_front();
                return reply;
            }
            if (actionOf(r) == u"reading"_s)
                return FakeReply::success(readingJson("online", 0));
            // For a snapshot an empty object means success with nothing to merge, so tests that do
            // not care about snapshots need no script.
            return FakeReply::success(JsonObject{});
        });
        const auto client = BackendClient::configure(backend->baseUrl(), [] { return u"t"_s; });
        notifier = std::make_unique<NanoReadingsNotifier>([client] { return client; });
        // The foreground flag is shared by the whole process. A test that left it off would make
        // the next one hold back its reads.
        AppForeground::instance().setValue(true);
    }
    void cleanup()
    {
        // The notifier goes first because it still uses the backend and the clock; the clock goes
        // last.
        notifier.reset();
        backend.reset();
        clock.reset();
        AppForeground::instance().setValue(true);
    }

    // Six stale targets: four reads start in the order watched, the fifth when one of them ends.
    void queueKeepsOrderAndLimit()
    {
        // The delay keeps the first four reads open long enough for the limit to show. The fifth
        // and sixth use the immediate default.
        replies[u"reading"_s].assign(4, FakeReply::success(readingJson("online", 0)).after(2s));
        int most = 0;
        QStringList order;
        connect(backend.get(), &FakeBackend::requestReceived, this, [&](const RecordedRequest& r) {
            // Sampled whenever a request arrives, so a fifth read running beside the other four
            // would raise the maximum above 4.
            most = std::max(most, notifier->inFlightCount());
            order.append(r.field(u"ip"_s));
        });
        for (int i = 1; i <= 6; ++i)
            notifier->watch(byIp(i));
        // These counts hold without any wait: watch() starts a read in the same call while a place
        // is free and queues the key otherwise.
        QCOMPARE(notifier->inFlightCount(), 4);
        QCOMPARE(notifier->queuedCount(), 2);
        QVERIFY(backend->waitForRequests(6));
        QVERIFY(QTest::qWaitFor([&] { return settled(); }));
        QCOMPARE(most, 4);
        // The first four travel side by side and may arrive in any order, so they are compared as
        // a set; the two that had to queue are compared in sequence.
        QCOMPARE(QSet<QString>(order.begin(), order.begin() + 4),
            (QSet<QString>{u"10.0.0.1"_s, u"10.0.0.2"_s, u"10.0.0.3"_s, u"10.0.0.4"_s}));
        QCOMPARE(order.mid(4), (QStringList{u"10.0.0.5"_s, u"10.0.0.6"_s}));
        for (int i = 1; i <= 6; ++i)
            QVERIFY(notifier->readingFor(byIp(i).key()));
    }

    void staleReadingsAreReadAgain()
    {
        // Real time here: the margins below must not be eaten by a slow machine.
        clock.reset();
        // The old clock was released first, because a plain assignment would build the new one
        // while the old one still exists.
        clock = std::make_unique<ScaledClock>(1.0);
        const QString key = byIp(1).key();
        // Taken 300 s ago by the backend: stale 300 s from now.
        replies[u"reading"_s].push_back(FakeReply::success(readingJson("online", 300)));
        notifier->watch(byIp(1));
        QVERIFY(QTest::qWaitFor([&] { return notifier->readingFor(key).has_value() && settled(); }));
        // The limit is ten minutes of age: 300 + 280 = 580 seconds is still fresh, and the 30
        // seconds added below make 610, which is stale.
        clock->advance(280s);
        notifier->tick();
        QCOMPARE(countOf(u"reading"_s), 1);
        clock->advance(30s);
        notifier->tick();
        QVERIFY(QTest::qWaitFor([&] { return countOf(u"reading"_s) == 2 && settled(); }));

        // A failure keeps the reading on show and tries again a minute later.
        replies[u"reading"_s].push_back(FakeReply::failure(u"radio busy"_s, 500));
        // Eleven minutes make the last good reading stale, so this tick meets the scripted
        // failure.
        clock->advance(11min);
        notifier->tick();
        QVERIFY(QTest::qWaitFor([&] { return countOf(u"reading"_s) == 3 && settled(); }));
        QVERIFY(notifier->readingFor(key).has_value());
        // 45 seconds after the failure is too early for another try; with the 20 added below it is
        // 65, past the minute.
        clock->advance(45s);
        notifier->tick();
        QCOMPARE(countOf(u"reading"_s), 3);
        clock->advance(20s);
        notifier->tick();
        QVERIFY(QTest::qWaitFor([&] { return countOf(u"reading"_s) == 4 && settled(); }));

        // A reading ten minutes old or more leaves the key stale at once.
        replies[u"reading"_s].push_back(FakeReply::success(readingJson("online", 700)));
        clock->advance(11min);
        notifier->tick();
        QVERIFY(QTest::qWaitFor([&] { return countOf(u"reading"_s) == 5 && settled(); }));
        // The clock has not moved since the last read. The new one was already 700 seconds old on
        // arrival, over the 600 allowed, so this tick reads again.
        notifier->tick();
        QVERIFY(QTest::qWaitFor([&] { return countOf(u"reading"_s) == 6 && settled(); }));
    }

    void watchersCountAndTheTickFollows()
    {
        // Two tiles may show the same radio. Watches are counted for each key, so the first
        // unwatch leaves the key watched and the tick running, and the second ends both.
        notifier->watch(byIp(1));
        notifier->watch(byIp(1));
        QCOMPARE(notifier->watcherCount(byIp(1).key()), 2);
        QVERIFY(notifier->isTicking());
        notifier->unwatch(byIp(1));
        QVERIFY(notifier->isWatched(byIp(1).key()));
        notifier->unwatch(byIp(1));
        QVERIFY(!notifier->isWatched(byIp(1).key()));
        QVERIFY(!notifier->isTicking());
        // The read begun by the first watch is not cancelled when the last watcher goes. Waiting
        // for it here frees its place, so the next four keys start at once.
        QVERIFY(QTest::qWaitFor([&] { return settled(); }));

        // A key queued behind four others is dropped when its last tile goes.
        for (int i = 2; i <= 6; ++i)
            notifier->watch(byIp(i));
        QCOMPARE(notifier->inFlightCount(), 4);
        // Keys 2 to 5 hold the four places, so key 6 has not been sent yet and can still be
        // dropped without a request.
        notifier->unwatch(byIp(6));
        QVERIFY(QTest::qWaitFor([&] { return settled() && notifier->queuedCount() == 0; }));
        QCOMPARE(backend->requests().size(), 5); // 1 before, 2 to 5 now
        QVERIFY(!notifier->readingFor(byIp(6).key()));
    }

    // In the background targets queue but nothing is read and the tick is off; the return resumes.
    void backgroundHoldsReads()
    {
        AppForeground::instance().setValue(false);
        notifier->watch(byIp(1));
        // The timer is off in the background, but a direct call must not start a read either.
        notifier->tick();
        QVERIFY(!notifier->isTicking());
        // 20 ms of real time, 400 ms on this clock, give a stray request the chance to arrive
        // before the count is checked.
        QTest::qWait(20);
        QCOMPARE(backend->requests().size(), 0);
        AppForeground::instance().setValue(true);
        // The key stayed watched while the app was in the background, so the tick comes back
        // without another watch().
        QVERIFY(notifier->isTicking());
        notifier->tick();
        QVERIFY(backend->waitForRequests(1));
    }

    void scrollingHoldsReadsBriefly()
    {
        notifier->holdWhileScrolling();
        notifier->watch(byIp(1));
        QVERIFY(notifier->isPaused());
        QCOMPARE(notifier->inFlightCount(), 0);
        // Nothing here releases the hold: it runs out by itself and the queued key is then read
        // without a new watch().
        QVERIFY(backend->waitForRequests(1));
        QVERIFY(!notifier->isPaused());
    }

    void focusLoadsAreThrottled()
    {
        notifier->setFocus(u"1"_s, u"orvex"_s);
        QVERIFY(QTest::qWaitFor([&] { return countOf(u"cached"_s) == 1 && settled(); }));
        QCOMPARE(backend->last().queryValue(u"router_id"_s), u"1"_s);
        // 60 seconds after a load neither the same focus nor a tick loads again, while 125 seconds
        // further down is enough.
        clock->advance(60s);
        notifier->setFocus(u"1"_s, u"orvex"_s);
        notifier->tick();
        QCOMPARE(countOf(u"cached"_s), 1);
        // Another router is loaded at once, whatever time has passed since the last load.
        notifier->setFocus(u"2"_s, u"orvex"_s);
        QVERIFY(QTest::qWaitFor([&] { return countOf(u"cached"_s) == 2 && settled(); }));
        // The focus survives a reset and its snapshot is fetched again without a new setFocus().
        notifier->reset();
        QVERIFY(QTest::qWaitFor([&] { return countOf(u"cached"_s) == 3 && settled(); }));
        clock->advance(125s);
        notifier->tick();
        QVERIFY(QTest::qWaitFor([&] { return countOf(u"cached"_s) == 4 && settled(); }));
    }

    // Reads wait for every snapshot load, not only the newest: the older one ending first does not
    // let them start while the newer one runs.
    void readsWaitForEverySnapshotLoad()
    {
        // On this clock the delays are about 0.2 and 2 seconds of real time, so the check at 400
        // ms falls between the ends of the two loads.
        replies[u"cached"_s].push_back(FakeReply::success(JsonObject{}).after(4s));
        replies[u"cached"_s].push_back(FakeReply::success(JsonObject{}).after(40s));
        notifier->setFocus(u"1"_s, u"orvex"_s);
        notifier->setFocus(u"2"_s, u"orvex"_s);
        notifier->watch(byIp(1));
        QVERIFY(backend->waitForRequests(2));
        QTest::qWait(400); // 8 s on this clock: the first load is over
        QVERIFY(notifier->isFocusLoading());
        QCOMPARE(countOf(u"reading"_s), 0);
        // The watched key waited in the queue and is read once the second load ends, with no
        // tick() called by the test.
        QVERIFY(QTest::qWaitFor([&] { return countOf(u"reading"_s) == 1; }));
        QVERIFY(!notifier->isFocusLoading());
    }

    void snapshotMergesAndDropsLateReplies()
    {
        // Fresh on the device: the snapshot's older copy must not replace it.
        NanoReading mine;
        mine.status = u"online"_s;
        mine.signal = u"-50"_s;
        notifier->storeReading(u"orvex|ip|10.0.0.3"_s, mine);
        // Each entry tests one rule: one reading is new and one competes with the device's own,
        // ali has a saved address, omar a router setup without an address, and sara a router setup
        // with one.
        const auto snapshot = parseJson(std::string_view(
            R"({"by_ip":{"10.0.0.2":{"s":"online","sig":-61,"age":30},"10.0.0.3":{"s":"online","sig":-70,"age":100}},)"
            R"("saved":{"ali":"10.0.0.2"},"cfg":{"omar":{"p":"r","ip":""},"sara":{"p":"r","ip":"10.0.0.3"}},)"
            R"("det":{"10.0.0.2":{"b":"airos"}},"logins":{"tplink":{"set":true}}})"));
        replies[u"cached"_s].push_back(FakeReply::success(snapshot->get_object()));
        QSignalSpy version(notifier.get(), &NanoReadingsNotifier::versionChanged);
        notifier->setFocus(u"1"_s, u"orvex"_s);
        // The signal marks the end of the merge, so the checks below need no further wait.
        QVERIFY(version.wait());
        QCOMPARE(notifier->readingFor(u"orvex|ip|10.0.0.2"_s)->signal, u"-61"_s);
        QCOMPARE(notifier->readingFor(u"orvex|sub|1|ali"_s)->signal, u"-61"_s);
        QCOMPARE(notifier->readingFor(u"orvex|ip|10.0.0.3"_s)->signal, u"-50"_s);
        QCOMPARE(notifier->savedIpFor(u"orvex"_s, u"1"_s, u"ali"_s), u"10.0.0.2"_s);
        QVERIFY(notifier->configFor(u"orvex"_s, u"1"_s, u"omar"_s)->onRouter());
        // An empty address in a setup yields no saved address, while sara's setup supplies hers
        // although she is not in the saved list.
        QCOMPARE(notifier->savedIpFor(u"orvex"_s, u"1"_s, u"omar"_s), QString());
        QCOMPARE(notifier->savedIpFor(u"orvex"_s, u"1"_s, u"sara"_s), u"10.0.0.3"_s);
        QVERIFY(notifier->logins().tplink.set);

        // The same snapshot again changes no version; a reply for an old focus is dropped.
        replies[u"cached"_s].push_back(FakeReply::success(snapshot->get_object()));
        // Three minutes is past the limit on snapshot loads, so the tick asks again. The spy still
        // holds one signal afterwards because the merge changed nothing.
        clock->advance(3min);
        notifier->tick();
        QVERIFY(QTest::qWaitFor([&] { return countOf(u"cached"_s) == 2 && settled(); }));
        QCOMPARE(version.size(), 1);
        replies[u"cached"_s].push_back(
            FakeReply::success(JsonObject{{"saved", JsonObject{{"late", "10.9.9.9"}}}}).after(4s));
        clock->advance(3min);
        notifier->tick();
        // The slow request must have reached the backend before the focus moves, otherwise no
        // reply for the old focus would be on its way.
        QVERIFY(backend->waitForRequests(3));
        notifier->setFocus(u"9"_s, u"el"_s);
        // This waits for both loads, the slow one included, so the late address has had its chance
        // to be stored when the next check looks for it.
        QVERIFY(QTest::qWaitFor([&] { return countOf(u"cached"_s) == 4 && settled(); }));
        QCOMPARE(notifier->savedIpFor(u"orvex"_s, u"1"_s, u"late"_s), QString());

        // Removing a setup keeps its saved address; reset forgets readings and addresses.
        notifier->applySubscriberConfig(u"orvex"_s, u"1"_s, u"sara"_s, std::nullopt, QString());
        QVERIFY(!notifier->configFor(u"orvex"_s, u"1"_s, u"sara"_s));
        QCOMPARE(notifier->savedIpFor(u"orvex"_s, u"1"_s, u"sara"_s), u"10.0.0.3"_s);
        // The reverse case: the setup is kept and can be looked up, but with both addresses empty
        // there is no saved one.
        notifier->applySubscriberConfig(u"orvex"_s, u"1"_s, u"nadia"_s, routerSetup(QString()), QString());
        QCOMPARE(notifier->savedIpFor(u"orvex"_s, u"1"_s, u"nadia"_s), QString());
        QVERIFY(notifier->configFor(u"orvex"_s, u"1"_s, u"nadia"_s));
        notifier->reset();
        QVERIFY(!notifier->readingFor(u"orvex|ip|10.0.0.2"_s));
        QCOMPARE(notifier->savedIpFor(u"orvex"_s, u"1"_s, u"ali"_s), QString());
    }

    void targetsAreReportedAtMostEveryFiveMinutes()
    {
        const QList<NanoAddressOf> first{{u"ali"_s, u"10.0.0.2"_s}};
        const QList<NanoAddressOf> second{{u"ali"_s, u"10.0.0.2"_s}, {u"omar"_s, u"10.0.0.3"_s}};
        notifier->reportTargets(first);
        notifier->reportTargets(first);
        QVERIFY(QTest::qWaitFor([&] { return countOf(u"targets"_s) == 1; }));
        // At 100 seconds even a changed list is held back; 100 + 201 = 301 seconds passes the five
        // minutes, so the same call now posts.
        clock->advance(100s);
        notifier->reportTargets(second);
        clock->advance(201s);
        notifier->reportTargets(second);
        QVERIFY(QTest::qWaitFor([&] { return countOf(u"targets"_s) == 2; }));
        QCOMPARE(backend->last().field(u"targets"_s),
            u"[{\"u\":\"ali\",\"ip\":\"10.0.0.2\"},{\"u\":\"omar\",\"ip\":\"10.0.0.3\"}]"_s);
        notifier->reportTargets({});
        QTest::qWait(20);
        QCOMPARE(countOf(u"targets"_s), 2);
    }

    void targetsInAnotherOrderAreTheSameReport()
    {
        const NanoAddressOf ali{u"ali"_s, u"10.0.0.2"_s};
        const NanoAddressOf omar{u"omar"_s, u"10.0.0.3"_s};
        const NanoAddressOf zaid{u"zaid"_s, u"10.0.0.4"_s};
        // The list goes out sorted by username and without repeats: omar, ali, omar becomes ali,
        // omar. Comparing reports in this form makes the order of reading irrelevant.
        notifier->reportTargets({omar, ali, omar});
        QVERIFY(QTest::qWaitFor([&] { return countOf(u"targets"_s) == 1; }));
        const QString sorted = u"[{\"u\":\"ali\",\"ip\":\"10.0.0.2\"},{\"u\":\"omar\",\"ip\":\"10.0.0.3\"}]"_s;
        QCOMPARE(backend->last().field(u"targets"_s), sorted);
        // Past the throttle the same set, read in another order, posts nothing; a new set does.
        clock->advance(301s);
        notifier->reportTargets({ali, omar});
        // Posts straight after the skipped call, which shows that an unchanged set does not use up
        // the five minutes.
        notifier->reportTargets({zaid, ali});
        QVERIFY(QTest::qWaitFor([&] { return countOf(u"targets"_s) == 2; }));
        QCOMPARE(backend->last().field(u"targets"_s),
            u"[{\"u\":\"ali\",\"ip\":\"10.0.0.2\"},{\"u\":\"zaid\",\"ip\":\"10.0.0.4\"}]"_s);
    }

    void targetRules()
    {
        const auto target = [&](const QString& address, std::optional<NanoSettings> settings, const QString& user) {
            return nanoTargetFor(address, *notifier, u"1"_s, u"orvex"_s, settings, user);
        };
        const NanoSettings onNano{u"ubnt"_s, u"pw"_s, u"nano"_s};
        const NanoSettings onRouter{u"ubnt"_s, u"pw"_s, u"router"_s};
        // With the common login set for the radio itself, the address is what identifies the
        // target, so without one there is nothing to read.
        QCOMPARE(target(u"10.0.0.2"_s, onNano, u"ali"_s)->key(), u"orvex|ip|10.0.0.2"_s);
        QVERIFY(!target(QString(), onNano, u"ali"_s));
        // With the login set for the router the subscriber is identified by router and username,
        // and no address is needed.
        QCOMPARE(target(QString(), onRouter, u"ali"_s)->key(), u"orvex|sub|1|ali"_s);
        // Having an address is not enough: a login that is not loaded yet, or an empty one, gives
        // no target.
        QVERIFY(!target(u"10.0.0.2"_s, std::nullopt, u"ali"_s));
        QVERIFY(!target(u"10.0.0.2"_s, NanoSettings{}, u"ali"_s));
        // A setup decides whatever the common login says.
        notifier->applySubscriberConfig(u"orvex"_s, u"1"_s, u"ali"_s, routerSetup(u"192.168.1.2"_s), {});
        QCOMPARE(target(QString(), std::nullopt, u"ali"_s)->key(), u"orvex|sub|1|ali"_s);
        // A default setup is not a router setup, and it outweighs the common login set for the
        // router. The address is empty too, so no target remains.
        notifier->applySubscriberConfig(u"orvex"_s, u"1"_s, u"ali"_s, NanoConfig{}, {});
        QVERIFY(!target(QString(), onRouter, u"ali"_s));
    }

    void disposeStopsEverything()
    {
        notifier->watch(byIp(1));
        QVERIFY(QTest::qWaitFor([&] { return settled(); }));
        notifier->dispose();
        QVERIFY(!notifier->isTicking());
        // Twenty minutes would make the stored reading stale, yet neither this tick nor a new
        // watch may send anything; the single request is the one made before dispose(). The calls
        // themselves remain allowed until cleanup() destroys the object.
        clock->advance(20min);
        notifier->tick();
        notifier->watch(byIp(2));
        QTest::qWait(20);
        QCOMPARE(backend->requests().size(), 1);
    }
};

// Timers and network access need an event loop but no window, so the test runs on a
// QCoreApplication.
QTEST_GUILESS_MAIN(TestNanoReadingsNotifier)
#include "tst_nano_readings_notifier.moc"
