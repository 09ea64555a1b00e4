// The devices tab's state without widgets, against a scripted server on 127.0.0.1: the list load and
// the fresh read's fast window, the poll cadence on a clock the test moves, the pauses (hidden tab,
// background, scrolling), the merge rules, the watchers and the live panel, the mute, and replies
// that come too late.

#include "app/base/app_foreground.h"
#include "app/devices/devices_screen_state.h"
#include "app/net/backend_client.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/stepped_clock.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

const QString kList = u"orvex-api/devices/list.php"_s;
const QString kCached = u"orvex-api/devices/cached_statuses.php"_s;
const QString kFresh = u"orvex-api/devices/statuses.php"_s;
const QString kStatus = u"orvex-api/devices/status.php"_s;
const QString kMute = u"orvex-api/devices/mute.php"_s;

JsonObject statusJson(const char* status, const char* tx = "", const char* model = "")
{
    return JsonObject{{"status", status}, {"tx", tx}, {"rx", tx}, {"model", model}};
}

JsonObject listJson(QStringList ids, qint64 nextSince = 500)
{
    JsonArray sectors;
    JsonObject statuses;
    for (const QString& id : ids) {
        sectors.push_back(JsonObject{{"id", id.toStdString()}, {"name", QString(u"Dev "_s + id).toStdString()}});
        statuses[id.toStdString()] = statusJson("online");
    }
    return JsonObject{{"towers", JsonArray{JsonObject{{"id", "1"}}}}, {"sectors", sectors}, {"links", JsonArray{}},
        {"statuses", statuses}, {"next_since", nextSince}};
}

struct Fixture
{
    explicit Fixture(bool timersRun = false) : clock(timersRun)
    {
        backend.setDefault(kList, FakeReply::success(listJson({u"a"_s, u"b"_s})));
        backend.setDefault(kFresh, FakeReply::success(JsonObject{{"statuses", JsonObject{}}}));
        backend.setDefault(kCached, FakeReply::success(JsonObject{{"statuses", JsonObject{}}, {"next_since", 0}}));
        backend.setDefault(kStatus, FakeReply::success(statusJson("online", "50 Mbps")));
        client = BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; });
        state = std::make_unique<DevicesScreenState>([this] { return client; }, clock);
    }
    // Loads the list and lets the fresh read and its poll end.
    bool loaded()
    {
        auto loading = state->loadList();
        QCoro::waitFor(loading);
        return QTest::qWaitFor([this] { return state->fastPollUntil() && !state->isPolling(); }, 5000);
    }
    bool pollsSettle()
    {
        return QTest::qWaitFor([this] { return !state->isPolling(); }, 5000);
    }

    ScaledClock appTime{100};
    SteppedClock clock;
    FakeBackend backend;
    std::shared_ptr<BackendClient> client;
    std::unique_ptr<DevicesScreenState> state;
};

} // namespace

class TestDevicesScreenState : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { AppForeground::instance().setValue(true); }

    void listLoadThenFreshReadOpensTheFastWindow()
    {
        Fixture f;
        f.backend.enqueue(
            kFresh, FakeReply::success(JsonObject{{"statuses", JsonObject{{"b", statusJson("offline")}}}}));
        QSignalSpy redraws(f.state.get(), &DevicesScreenState::changed);
        QVERIFY(f.state->loading());
        QVERIFY(f.loaded());
        QVERIFY(!f.state->loading());
        QCOMPARE(f.state->devicesList()->sectors.size(), 2);
        QCOMPARE(f.state->statusOf(u"b"_s)->status, u"offline"_s);
        QCOMPARE(f.state->sinceCursor(), 500);
        QVERIFY(f.state->tickersRunning());
        QVERIFY(f.state->detailTickerRunning());
        QCOMPARE(*f.state->fastPollUntil(), f.clock.now().addSecs(20));
        QCOMPARE(f.backend.requestsTo(kFresh).first().field(u"force"_s), QString());
        // The fresh read polls at once with the list's cursor; its empty reply draws nothing.
        QCOMPARE(f.backend.requestsTo(kCached).last().queryValue(u"since"_s), u"500"_s);
        QCOMPARE(redraws.count(), 3); // loading, list, fresh statuses

        // Pull to refresh: the list, then a forced read.
        auto refreshing = f.state->refresh();
        QCoro::waitFor(refreshing);
        QCOMPARE(f.backend.requestsTo(kFresh).last().field(u"force"_s), u"1"_s);
    }

    void failedLoadKeepsWhatWasShown()
    {
        Fixture f;
        QVERIFY(f.loaded());
        f.backend.enqueue(kList, FakeReply::failure(u"Backend down"_s, 503));
        f.backend.enqueue(kList, FakeReply::failure(u"Backend down"_s, 503));
        f.backend.enqueue(kList, FakeReply::failure(u"Backend down"_s, 503));
        f.backend.enqueue(kList, FakeReply::failure(u"Backend down"_s, 503));
        f.backend.enqueue(kList, FakeReply::failure(u"Backend down"_s, 503));
        f.backend.enqueue(kList, FakeReply::failure(u"Backend down"_s, 503));
        auto loading = f.state->loadList();
        QCoro::waitFor(loading);
        QCOMPARE(f.state->error(), u"Backend down"_s);
        QCOMPARE(f.state->devicesList()->sectors.size(), 2);
        QVERIFY(f.state->tickersRunning());
    }

    void pollCadence()
    {
        Fixture f;
        QVERIFY(f.loaded());
        const auto polls = [&] { return f.backend.count(kCached); };
        const auto tick = [&](int seconds) {
            f.clock.advance(std::chrono::seconds(seconds));
            f.state->pollTick();
            return f.pollsSettle();
        };
        // Inside the 20 s window: every tick polls.
        int before = polls();
        for (int i = 0; i < 5; ++i)
            QVERIFY(tick(1));
        QCOMPARE(polls(), before + 5);
        QVERIFY(tick(15)); // now 20 s after the fresh read: the window is closed, 15 s since the last poll
        before = polls();
        QVERIFY(tick(1));
        QVERIFY(tick(1));
        QCOMPARE(polls(), before); // 2 s since the last poll
        QVERIFY(tick(1));
        QCOMPARE(polls(), before + 1); // 3 s

        // A cursor of 0 keeps the old one; a list load sets it even to 0, and the poll then sends none.
        QCOMPARE(f.state->sinceCursor(), 500);
        f.backend.enqueue(kList, FakeReply::success(listJson({u"a"_s}, 0)));
        before = polls();
        auto loading = f.state->loadList();
        QCoro::waitFor(loading);
        QCOMPARE(f.state->sinceCursor(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(polls(), before + 1, 5000); // after the fresh read
        QCOMPARE(f.backend.requestsTo(kCached).last().queryValue(u"since"_s), QString());

        // A poll in flight is never doubled.
        f.backend.enqueue(kCached, FakeReply::stall());
        f.clock.advance(std::chrono::seconds(30));
        f.state->pollTick();
        QVERIFY(f.state->isPolling());
        before = polls();
        f.clock.advance(std::chrono::seconds(30));
        f.state->pollTick();
        QCOMPARE(polls(), before);
    }

    void pollsPauseWhileUnseen()
    {
        Fixture f;
        QVERIFY(f.loaded());
        int before = f.backend.count(kCached);
        f.state->setActive(false);
        QVERIFY(!f.state->tickersRunning());
        QVERIFY(!f.state->detailTickerRunning());
        f.state->setActive(true);
        QVERIFY(f.state->tickersRunning());
        QVERIFY(f.pollsSettle());
        QCOMPARE(f.backend.count(kCached), before + 1); // shown again: a poll at once

        before = f.backend.count(kCached);
        AppForeground::instance().setValue(false);
        QVERIFY(!f.state->tickersRunning());
        AppForeground::instance().setValue(true);
        QVERIFY(f.state->tickersRunning());
        QVERIFY(f.pollsSettle());
        QCOMPARE(f.backend.count(kCached), before + 1);
    }

    void scrollingHoldsPollingBack()
    {
        Fixture f(true);
        auto loading = f.state->loadList();
        QCoro::waitFor(loading);
        QVERIFY(f.state->tickersRunning());
        f.state->noteScroll();
        QVERIFY(f.state->scrollPaused());
        QVERIFY(!f.state->tickersRunning());
        f.state->setActive(false);
        f.state->setActive(true); // shown again while still scrolling: nothing starts
        QVERIFY(!f.state->tickersRunning());
        const int before = f.backend.count(kCached);
        // 400 ms after the last scroll: the tickers are back with a poll at once.
        QTRY_VERIFY_WITH_TIMEOUT(f.state->tickersRunning(), 5000);
        QVERIFY(!f.state->scrollPaused());
        QTRY_VERIFY_WITH_TIMEOUT(f.backend.count(kCached) > before, 5000);
    }

    void mergeKeepsDetailedFields()
    {
        Fixture f;
        DeviceStatus detailed;
        detailed.status = u"online"_s;
        detailed.tx = u"40 Mbps"_s;
        detailed.rx = u"90 Mbps"_s;
        detailed.model = u"RB4011"_s;
        detailed.modelLong = u"MikroTik RB4011"_s;
        detailed.clientsList = {ConnectedClient{u"c"_s, {}, {}, {}, {}, {}, {}}};
        detailed.ports = {SwitchPort{}};
        DeviceStatus light;
        light.status = u"offline"_s;
        light.tx = u"1 Mbps"_s;

        f.state->mergeStatus(u"x"_s, detailed);
        f.state->mergeStatus(u"x"_s, light);
        const DeviceStatus closed = *f.state->statusOf(u"x"_s);
        QCOMPARE(closed.status, u"offline"_s);
        QCOMPARE(closed.model, u"RB4011"_s); // a light reading without model keeps the model
        QCOMPARE(closed.modelLong, u"MikroTik RB4011"_s);
        QCOMPARE(closed.tx, u"1 Mbps"_s); // a closed card takes the light rates
        QCOMPARE(closed.clientsList.size(), 1); // and keeps clients a light reading lacks
        QVERIFY(closed.ports.isEmpty());

        // An open panel keeps the detail fetch's rates, clients and ports whatever comes in.
        f.state->mergeStatus(u"y"_s, detailed);
        const quint64 watch = f.state->watchDevice(u"y"_s, [](const DeviceStatus&) {});
        DeviceStatus other = light;
        other.model = u"hAP"_s;
        other.clientsList = {ConnectedClient{}, ConnectedClient{}};
        f.state->mergeStatus(u"y"_s, other);
        const DeviceStatus watched = *f.state->statusOf(u"y"_s);
        QCOMPARE(watched.status, u"offline"_s);
        QCOMPARE(watched.model, u"hAP"_s);
        QCOMPARE(watched.tx, u"40 Mbps"_s);
        QCOMPARE(watched.clientsList.size(), 1);
        QCOMPARE(watched.ports.size(), 1);
        f.state->unwatchDevice(u"y"_s, watch);
    }

    void watchersAndTheirRelease()
    {
        Fixture f;
        QList<QString> first, second;
        const quint64 older = f.state->watchDevice(u"d"_s, [&](const DeviceStatus& s) { first.append(s.tx); });
        QTRY_COMPARE_WITH_TIMEOUT(first.size(), 1, 5000); // fetched at once
        const quint64 newer = f.state->watchDevice(u"d"_s, [&](const DeviceStatus& s) { second.append(s.tx); });
        QTRY_COMPARE_WITH_TIMEOUT(second.size(), 1, 5000);
        // The older view closes late: the newer view stays fed.
        f.state->unwatchDevice(u"d"_s, older);
        QVERIFY(f.state->isWatched(u"d"_s));
        f.state->detailTick();
        QTRY_COMPARE_WITH_TIMEOUT(second.size(), 2, 5000);
        QCOMPARE(first.size(), 1);
        f.state->unwatchDevice(u"d"_s, newer);
        QVERIFY(!f.state->isWatched(u"d"_s));

        // One fetch per device at a time.
        f.backend.enqueue(kStatus, FakeReply::stall());
        const int before = f.backend.count(kStatus);
        auto one = f.state->fetchDetails(u"e"_s);
        QVERIFY(f.backend.waitForRequests(int(f.backend.requests().size()) + 1));
        auto two = f.state->fetchDetails(u"e"_s);
        QCOMPARE(f.backend.count(kStatus), before + 1);
    }

    void livePanel()
    {
        Fixture f;
        QVERIFY(f.loaded());
        MonitoredDevice device = f.state->devicesList()->sectors.first();
        f.backend.enqueue(kStatus, FakeReply::success(statusJson("online", "77 Mbps")).after(std::chrono::seconds(2)));
        auto opening = f.state->toggleLiveTraffic(device);
        QVERIFY(f.state->expandedIds().contains(device.id));
        QVERIFY(f.state->expandLoadingIds().contains(device.id));
        // Closed again before the answer: the answer still lands in the statuses.
        auto closing = f.state->toggleLiveTraffic(device);
        QVERIFY(!f.state->expandedIds().contains(device.id));
        QCoro::waitFor(opening);
        QVERIFY(f.state->expandLoadingIds().isEmpty());
        QCOMPARE(f.state->statusOf(device.id)->tx, u"77 Mbps"_s);

        // An open panel is refreshed by the detail ticker; a failed fetch leaves the panel as it was.
        f.backend.enqueue(kStatus, FakeReply::success(statusJson("online", "12 Mbps")));
        auto reopening = f.state->toggleLiveTraffic(device);
        QCoro::waitFor(reopening);
        QCOMPARE(f.state->statusOf(device.id)->tx, u"12 Mbps"_s);
        f.backend.enqueue(kStatus, FakeReply::failure(u"no"_s, 500));
        const int before = f.backend.count(kStatus);
        f.state->detailTick();
        QTRY_COMPARE_WITH_TIMEOUT(f.backend.count(kStatus), before + 1, 5000);
        QVERIFY(f.pollsSettle());
        QCOMPARE(f.state->statusOf(device.id)->tx, u"12 Mbps"_s);
    }

    void olderListReplyIsDropped()
    {
        Fixture f;
        // The first load's reply comes after the second's: it would bring back a deleted device.
        f.backend.enqueue(kList, FakeReply::success(listJson({u"a"_s, u"gone"_s})).after(std::chrono::seconds(2)));
        f.backend.enqueue(kList, FakeReply::success(listJson({u"a"_s})));
        auto older = f.state->loadList();
        QVERIFY(f.backend.waitForRequests(1));
        auto newer = f.state->loadList();
        QCoro::waitFor(newer);
        QCoro::waitFor(older);
        QCOMPARE(f.state->devicesList()->sectors.size(), 1);
        QVERIFY(!f.state->statusOf(u"gone"_s));
        QVERIFY(!f.state->loading());
    }

    void repliesForAnotherSessionAreDropped()
    {
        Fixture f;
        f.backend.enqueue(kList, FakeReply::success(listJson({u"a"_s})).after(std::chrono::seconds(2)));
        auto loading = f.state->loadList();
        f.client = BackendClient::configure(f.backend.baseUrl(), [] { return u"other"_s; });
        QCoro::waitFor(loading);
        QVERIFY(!f.state->devicesList());
    }

    void mute()
    {
        Fixture f;
        QVERIFY(f.loaded());
        QSignalSpy finished(f.state.get(), &DevicesScreenState::muteFinished);
        const MonitoredDevice device = f.state->devicesList()->sectors.first();
        const int lists = f.backend.count(kList);

        f.backend.enqueue(kMute, FakeReply::failure(u"Monitor is busy"_s, 422));
        auto failing = f.state->setMute(device, 60);
        QCoro::waitFor(failing);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.last().at(0).toBool(), false);
        QCOMPARE(finished.last().at(2).toString(), u"Monitor is busy"_s);
        QCOMPARE(f.backend.count(kList), lists); // no reload

        f.backend.enqueue(kMute, FakeReply::success(JsonObject{{"muted_until", 99}}));
        auto muting = f.state->setMute(device, 10080);
        QCoro::waitFor(muting);
        QCOMPARE(finished.last().at(0).toBool(), true);
        QCOMPARE(finished.last().at(1).toLongLong(), 10080);
        QCOMPARE(f.backend.requestsTo(kMute).last().field(u"minutes"_s), u"10080"_s);
        QCOMPARE(f.backend.count(kList), lists + 1);
    }

    void lateRepliesAfterReleaseChangeNothing()
    {
        Fixture f;
        f.backend.enqueue(kList, FakeReply::success(listJson({u"a"_s})).after(std::chrono::seconds(2)));
        f.backend.enqueue(kCached, FakeReply::success(JsonObject{}).after(std::chrono::seconds(2)));
        auto loading = f.state->loadList();
        auto polling = f.state->pollStatuses();
        f.state.reset();
        QCoro::waitFor(loading);
        QCoro::waitFor(polling);
        QCOMPARE(f.backend.count(kFresh), 0);
    }
};

QTEST_GUILESS_MAIN(TestDevicesScreenState)
#include "tst_devices_screen_state.moc"
