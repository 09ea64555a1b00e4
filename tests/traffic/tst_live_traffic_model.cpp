// The live card's sampling against a scripted server on 127.0.0.1 with a scaled clock: when it
// samples, one request at a time, late replies of another interface dropped, the link speed asked
// once a minute, the history seed, the host's rebuild rules and the stored choices per router.

#include "app/base/app_foreground.h"
#include "app/net/backend_client.h"
#include "app/traffic/live_traffic_model.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kLive = u"orvex-api/router/traffic.php"_s;
const QString kHistory = u"orvex-api/traffic/history.php"_s;

// Keeps the stored choices in memory so a test can plant them before the model reads them and
// inspect what the model wrote. The two kinds of writes stay apart: keys holds the current value
// of each entry, prefs is a log in call order, so last() is the most recent write.
class MemoryHost final : public LiveTrafficHost
{
public:
    explicit MemoryHost(QString baseUrl) : m_client(BackendClient::configure(baseUrl, [] { return u"t"_s; })) { }
    std::shared_ptr<BackendClient> client() const override { return m_client; }
    QString storedText(const QString& key) const override { return keys.value(key); }
    void storeText(const QString& key, const QString& value) override
    {
        // Empty text deletes the entry, so a test can tell a cleared choice from a stored one with
        // contains().
        if (value.isEmpty())
            keys.remove(key);
        else
            keys.insert(key, value);
    }
    void saveUiPref(const QString& key, const std::optional<QString>& value) override { prefs.append({key, value}); }

    QHash<QString, QString> keys;
    QList<std::pair<QString, std::optional<QString>>> prefs;

private:
    std::shared_ptr<BackendClient> m_client;
};

// The link speed and the figures of f1 are the same in each reply, whether the request asked for
// them or not; rx and tx alone vary. A feeder on f1 with metric tx therefore shows 4.0.
FakeReply sampleReply(double rx, double tx = 1)
{
    return FakeReply::success(JsonObject{{"rx_mbps", rx}, {"tx_mbps", tx}, {"rate_mbps", 1000},
        {"interfaces", JsonArray{JsonObject{{"interface", "f1"}, {"rx_mbps", 3.0}, {"tx_mbps", 4.0}}}}});
}

QList<RouterInterface> interfaces(const QStringList& names)
{
    QList<RouterInterface> out;
    for (const QString& n : names)
        out.append({n, u"ether"_s, true, false});
    return out;
}

// The member order matters: the clock runs before anything reads time, the backend exists before
// its baseUrl() goes to the host, and the model comes last so that it is destroyed first, while
// the host and the backend are still there. At factor 100 a logical second lasts 10 ms.
struct Fixture
{
    ScaledClock clock{100};
    FakeBackend backend;
    std::shared_ptr<MemoryHost> host = std::make_shared<MemoryHost>(backend.baseUrl());
    LiveTrafficModel model{host};

    // An empty history leaves the chart blank at the start, so the points the tests count come
    // from live samples. A test that needs a seed replaces this default.
    Fixture() { backend.setDefault(kHistory, FakeReply::success(JsonObject{{"series", JsonArray{}}})); }
    void show(const QString& router = u"1"_s, const QString& iface = u"e1"_s)
    {
        model.setInputs({router, iface, interfaces({u"e1"_s, u"e2"_s, u"f1"_s})});
        model.setShown(true);
    }
};

} // namespace

class TestLiveTrafficModel : public QObject
{
    Q_OBJECT

private slots:
    // The foreground flag is one per process and outlives a Fixture. A failed check returns from
    // its test early, and a flag left at false would keep the tests after it from sampling.
    void cleanup() { AppForeground::instance().setValue(true); }

    void samplesOnlyWhileShownAndInForeground()
    {
        Fixture f;
        f.backend.setDefault(kLive, sampleReply(10));
        f.model.setInputs({u"1"_s, u"e1"_s, {}});
        QVERIFY(!f.model.isSampling());
        f.model.setShown(true);
        QVERIFY(f.model.isSampling());
        QTRY_VERIFY(f.model.series().rx.size() >= 3);
        AppForeground::instance().setValue(false);
        QVERIFY(!f.model.isSampling());
        QTRY_VERIFY(!f.model.sampleInFlight());
        // Counted with sampling stopped and the last reply in, so a higher count later can only
        // come from a request sent after the return to the foreground.
        const int sent = f.backend.count(kLive);
        AppForeground::instance().setValue(true);
        // Back in the foreground it samples at once, not a second later.
        QVERIFY(f.model.sampleInFlight());
        QTRY_VERIFY(f.backend.count(kLive) > sent);
        f.model.setShown(false);
        QVERIFY(!f.model.isSampling());

        // Without an interface nothing is asked.
        Fixture bare;
        bare.model.setInputs({u"1"_s, QString(), {}});
        bare.model.setShown(true);
        QVERIFY(!bare.model.isSampling());
    }

    void oneSampleAtATimeAndRateOnceAMinute()
    {
        Fixture f;
        f.backend.enqueue(kLive, sampleReply(10).after(5s));
        f.backend.setDefault(kLive, sampleReply(20));
        int sentWhenFirstApplied = -1;
        // Connected before the card is shown, so the first point can't be missed. The request
        // count is taken once, at the moment that point is applied; -1 means not taken yet.
        QObject::connect(&f.model, &LiveTrafficModel::seriesChanged, &f.model, [&] {
            if (sentWhenFirstApplied < 0 && !f.model.series().rx.isEmpty())
                sentWhenFirstApplied = f.backend.count(kLive);
        });
        // Stored before show(), so the feeder is already loaded when the first request is built
        // and its interface travels along as extra.
        f.host->keys.insert(u"live_traffic_feeders:1"_s, feedersToJson({{u"f1"_s, u"Line"_s, u"tx"_s}}));
        f.show();
        QTRY_VERIFY(f.model.series().rx.size() >= 3);
        // Five ticks passed while the first reply was on its way: none of them sent another.
        QCOMPARE(sentWhenFirstApplied, 1);
        const QList<RecordedRequest> sent = f.backend.requestsTo(kLive);
        QCOMPARE(sent[0].queryValue(u"rate"_s), u"1"_s);
        QCOMPARE(sent[0].queryValue(u"extra"_s), u"f1"_s);
        QVERIFY(!sent[1].query.hasQueryItem(u"rate"_s));
        QCOMPARE(f.model.linkSpeed(), std::optional<double>(1000));
        QCOMPARE(f.model.feederRates()->value(0).tx, 4.0);
        // A minute on, a sample asks for the link speed again; none did in between.
        const auto asked = [&f] {
            int n = 0;
            for (const RecordedRequest& r : f.backend.requestsTo(kLive))
                n += r.queryValue(u"rate"_s) == u"1" ? 1 : 0;
            return n;
        };
        // At factor 100 a logical minute lasts 0.6 s of real time; the three points waited for
        // above have to be in before it is over for this count to be 1.
        QCOMPARE(asked(), 1);
        f.clock.advance(61s);
        QTRY_COMPARE(asked(), 2);
    }

    void aLateSampleOfAnotherInterfaceIsDropped()
    {
        Fixture f;
        // Returning nullopt leaves a request to the default replies, here the empty history.
        f.backend.setResponder([](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.path != kLive)
                return std::nullopt;
            // The reply for e1 is held back long enough for the switch to e2 to happen first. The
            // values 100 and 5 tell whose reply was applied.
            return r.queryValue(u"interface_name"_s) == u"e1" ? sampleReply(100).after(3s) : sampleReply(5);
        });
        QList<double> applied;
        QObject::connect(&f.model, &LiveTrafficModel::seriesChanged, &f.model, [&] {
            // The signal also comes without a new point, for instance when the chart is emptied,
            // so a value is noted only when the series has grown past the number already noted.
            if (!f.model.series().rx.isEmpty() && applied.size() < f.model.series().rx.size())
                applied.append(f.model.series().rx.last());
        });
        f.show();
        // The switch must happen with a request for e1 under way, otherwise there would be no late
        // reply to drop.
        QTRY_VERIFY(f.model.sampleInFlight());
        f.model.chooseInterface(u"e2"_s);
        QVERIFY(f.model.series().rx.isEmpty());
        QTRY_VERIFY(applied.size() >= 2);
        QCOMPARE(applied.first(), 5.0);
        QVERIFY(!applied.contains(100.0));
        // The same choice is written twice under different key forms: prefix live_traffic_iface
        // and a colon for the store, traffic_iface and a bar for the preference.
        QCOMPARE(f.host->keys.value(u"live_traffic_iface:1"_s), u"e2"_s);
        QCOMPARE(f.host->prefs.last(), (std::pair<QString, std::optional<QString>>{u"traffic_iface|1"_s, u"e2"_s}));
    }

    void failedSampleMarksAndKeepsPoints()
    {
        Fixture f;
        // The queued replies are used up in order before the default applies: a point of 7, then a
        // 503, then 8 after a delay that keeps the failure mark standing meanwhile.
        f.backend.enqueue(kLive, sampleReply(7));
        f.backend.enqueue(kLive, FakeReply::failure(u"busy"_s, 503));
        f.backend.setDefault(kLive, sampleReply(8).after(2s));
        // The mark lasts only until the next good sample, a few scaled seconds: watch every change
        // rather than poll for it.
        std::optional<QList<qreal>> pointsWhenMarked;
        QObject::connect(&f.model, &LiveTrafficModel::seriesChanged, &f.model, [&] {
            if (f.model.series().sampleFailed && !pointsWhenMarked)
                pointsWhenMarked = f.model.series().rx;
        });
        f.show();
        QTRY_VERIFY(pointsWhenMarked.has_value());
        // The failed sample neither removed the 7 nor added a zero or a repeated point.
        QCOMPARE(*pointsWhenMarked, (QList<qreal>{7}));
        QTRY_VERIFY(!f.model.series().sampleFailed);
        QCOMPARE(f.model.series().rx.last(), 8.0);
    }

    void historySeedsTheChart()
    {
        Fixture f;
        JsonArray series;
        // The history offers 40 points, more than the 28 the model asks for and keeps. Despite the
        // field name the values count as bytes per second: 1,250,000 x 8 / 1,000,000 gives the
        // 10.0 Mbps expected below.
        for (int i = 0; i < 40; ++i)
            series.push_back(JsonObject{{"t", i}, {"rx_bps", 1'250'000}, {"tx_bps", 125'000}});
        f.backend.setDefault(kHistory, FakeReply::success(JsonObject{{"series", series}}));
        // Holds the live reply back for a logical minute, so the points checked come from the
        // history alone.
        f.backend.setDefault(kLive, sampleReply(1).after(60s));
        f.show();
        QTRY_COMPARE(f.model.series().rx.size(), 28);
        QCOMPARE(f.model.series().rxNow, 10.0);
        QCOMPARE(f.backend.requestsTo(kHistory).value(0).queryValue(u"samples"_s), u"28"_s);
    }

    void hostRebuildRules()
    {
        Fixture f;
        // With live replies held back, the feeder signals recorded below come from loading the
        // inputs, not from samples.
        f.backend.setDefault(kLive, sampleReply(1).after(60s));
        f.host->keys.insert(u"live_traffic_feeders:1"_s, feedersToJson({{u"f1"_s, {}, u"rx"_s}}));
        f.host->keys.insert(u"live_traffic_feeders:2"_s, feedersToJson({{u"f2"_s, {}, u"tx"_s}}));
        QList<QStringList> published;
        QObject::connect(&f.model, &LiveTrafficModel::feederRatesChanged, &f.model, [&] {
            QStringList names;
            for (const TrafficFeederRate& r : *f.model.feederRates())
                names.append(r.feeder.name);
            published.append(names);
        });
        f.show(u"1"_s, u"e1"_s);
        QCOMPARE(f.model.feeders().value(0).name, u"f1"_s);
        // Drops what loading router 1 published; the comparison below is for an exact list and
        // must see the change to router 2 alone.
        published.clear();
        f.model.setInputs({u"2"_s, u"e1"_s, {}});
        // The old router's feeders go, and the empty list is told, before the new ones load.
        QCOMPARE(published, (QList<QStringList>{{}, {u"f2"_s}}));

        // A new default replaces the interface while the manager has chosen none.
        f.model.setInputs({u"2"_s, u"e2"_s, {}});
        QCOMPARE(f.model.interfaceName(), u"e2"_s);
        f.model.chooseInterface(u"f1"_s);
        f.model.setInputs({u"2"_s, u"e1"_s, {}});
        QCOMPARE(f.model.interfaceName(), u"f1"_s);

        // A stored interface equal to the default pins it without emptying the chart.
        Fixture g;
        g.backend.setDefault(kLive, sampleReply(4));
        g.host->keys.insert(u"live_traffic_iface:1"_s, u"e1"_s);
        g.show(u"1"_s, u"e1"_s);
        QVERIFY(g.model.interfacePinned());
        // A point has to be on the chart before the reload, or the check that reloading keeps it
        // would prove nothing.
        QTRY_VERIFY(!g.model.series().rx.isEmpty());
        g.model.reloadStored();
        QVERIFY(!g.model.series().rx.isEmpty());
        // The default moves to e2, but the stored e1 is pinned and wins. The list passed here is
        // also what the name gone is missing from below.
        g.model.setInputs({u"1"_s, u"e2"_s, interfaces({u"e1"_s, u"e2"_s})});
        QCOMPARE(g.model.interfaceName(), u"e1"_s);
        // One the router no longer lists is ignored.
        g.host->keys.insert(u"live_traffic_iface:1"_s, u"gone"_s);
        g.model.reloadStored();
        // An ignored choice leaves the current interface in place: it stays e1 and does not fall
        // back to the default, which is e2 by now.
        QCOMPARE(g.model.interfaceName(), u"e1"_s);
    }

    void feedersAreStoredAndMirrored()
    {
        Fixture f;
        f.backend.setDefault(kLive, sampleReply(1).after(60s));
        f.show();
        f.model.setFeeders({{u"f1"_s, u"A"_s, u"tx"_s}, {u"e2"_s, {}, u"tx"_s}});
        f.model.toggleFeederMetric(u"f1"_s);
        // Read back from the stored text, so this covers both the switch from tx to rx and its
        // saving.
        QCOMPARE(parseFeeders(f.host->keys.value(u"live_traffic_feeders:1"_s)).value(0).metric, u"rx"_s);
        f.model.removeFeeder(u"f1"_s);
        f.model.removeFeeder(u"e2"_s);
        // The host drops a key only when given empty text, so removing the last feeder must store
        // that and not an empty JSON list. The preference is cleared with nullopt instead.
        QVERIFY(!f.host->keys.contains(u"live_traffic_feeders:1"_s));
        QCOMPARE(
            f.host->prefs.last(), (std::pair<QString, std::optional<QString>>{u"traffic_feeders|1"_s, std::nullopt}));
        QVERIFY(f.model.feederRates()->isEmpty());
    }
};

// A long run against a backend that answers after 0 to 5 s, with 503s and dropped connections:
// ORVEX_TRAFFIC_STRESS_MINUTES=<logical minutes> (at ten times real time) runs it and prints the
// figures; without it the run is skipped.
class TestLiveTrafficStress : public QObject
{
    Q_OBJECT

private slots:
    void longRunAgainstAFlakyBackend()
    {
        // An unset variable or one that isn't a number reads as 0, which skips the run.
        const int minutes = qEnvironmentVariableIntValue("ORVEX_TRAFFIC_STRESS_MINUTES");
        if (minutes <= 0)
            QSKIP("stress run only on request");
        // Resident memory of this process in kB, or 0 where /proc can't be read. The figures are
        // printed for a person to compare; no check depends on them.
        const auto rss = [] {
            QFile status(u"/proc/self/status"_s);
            if (!status.open(QIODevice::ReadOnly))
                return qint64(0);
            // A line such as "VmRSS:  51234 kB" loses its six-character label, is trimmed and
            // split at the space, which leaves 51234.
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmRSS:"))
                    return line.mid(6).trimmed().split(' ').value(0).toLongLong();
            return qint64(0);
        };
        ScaledClock clock(10);
        FakeBackend backend;
        backend.setDefault(kHistory, FakeReply::success(JsonObject{{"series", JsonArray{}}}));
        // The fixed seed gives the nth live request the same roll and delay in each run.
        QRandomGenerator random(37);
        // Each request's own number is its rate, so the applied series must only grow.
        struct Sent
        {
            qint64 at = 0;
            qint64 until = 0;
        };
        QList<Sent> sent;
        int maxInFlight = 0;
        int failures = 0;
        backend.setResponder([&](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.path != kLive)
                return std::nullopt;
            const qint64 now = nowMs();
            // Starts at 1 for the request just arriving, which joins the list after the loop, and
            // adds each earlier one whose reply is not yet due. A request at 1000 ms with a delay
            // of 3000 is open until 4000, so another at 2500 would make it 2 and fail the test.
            int open = 1;
            for (const Sent& s : sent)
                open += s.until > now ? 1 : 0;
            maxInFlight = std::max(maxInFlight, open);
            // Rolls 0 to 4 drop the connection, 5 to 14 answer 503 and the rest succeed, so about
            // 15 in 100 fail. The delay is drawn even for a drop, which keeps the random sequence
            // in step. A drop ends at once and so counts as open for no time.
            const int roll = int(random.bounded(100));
            const qint64 delay = random.bounded(5001);
            sent.append({now, now + (roll < 5 ? 0 : delay)});
            if (roll < 5) {
                ++failures;
                return FakeReply::drop();
            }
            if (roll < 15) {
                ++failures;
                return FakeReply::failure(u"busy"_s, 503).after(std::chrono::milliseconds(delay));
            }
            // The size already includes this request, so numbering starts at 1. Failures use up
            // numbers too: if the second request is dropped, the applied values go 1, 3.
            return sampleReply(double(sent.size())).after(std::chrono::milliseconds(delay));
        });
        auto host = std::make_shared<MemoryHost>(backend.baseUrl());
        LiveTrafficModel model(host);
        double last = 0;
        int applied = 0;
        int outOfOrder = 0;
        QObject::connect(&model, &LiveTrafficModel::seriesChanged, &model, [&] {
            if (model.series().rx.isEmpty())
                return;
            const double v = model.series().rx.last();
            // A signal that brings no new point repeats the last value and is passed over. A value
            // below the last one means that an older reply was applied after a newer one.
            if (v != last) {
                outOfOrder += v < last ? 1 : 0;
                last = v;
                ++applied;
            }
        });
        model.setInputs({u"1"_s, u"e1"_s, {}});
        model.setShown(true);
        const qint64 before = rss();
        qint64 middle = 0;
        // The limit is in logical milliseconds; at factor 10 each logical minute takes 6 s of real
        // time.
        const qint64 end = nowMs() + qint64(minutes) * 60'000;
        while (nowMs() < end) {
            // Waiting this way keeps the event loop running, which the timers, replies and signals
            // need.
            QTest::qWait(200);
            // Taken once, as soon as the second half begins: for 10 minutes, when fewer than
            // 300,000 logical ms remain.
            if (!middle && nowMs() > end - qint64(minutes) * 30'000)
                middle = rss();
        }
        const qint64 after = rss();
        qInfo("stress: %d logical minutes, %lld samples sent, %d applied, %d failed, at most %d in flight, %d out of "
              "order, RSS %lld kB at start, %lld kB half way, %lld kB at the end",
            minutes, qint64(sent.size()), applied, failures, maxInFlight, outOfOrder, before, middle, after);
        // An exact 1 also fails a run in which no live request reached the backend.
        QCOMPARE(maxInFlight, 1);
        QCOMPARE(outOfOrder, 0);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestLiveTrafficModel model;
    TestLiveTrafficStress stress;
    // The single bar evaluates both sides, so the second class runs even if the first one failed,
    // and the exit code is nonzero if either did. A double bar would stop after a failure.
    return QTest::qExec(&model, argc, argv) | QTest::qExec(&stress, argc, argv);
}

#include "tst_live_traffic_model.moc"
