// The live Nano tile on subscriber cards and the signal card of the Nano panel.

#include "app/base/app_foreground.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_theme.h"
#include "app/nano/nano_api.h"
#include "app/nano/ui/nano_signal_badge.h"
#include "app/nano/ui/nano_signal_card.h"
#include "app/subscribers/ui/subscriber_card.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

using Line = NanoTileContent::Line;
using Tone = Line::Tone;

// Tests how a reading becomes a tile or a signal card, and when a tile asks for readings at all.
// The first tests feed hand-made readings to nanoTileContent and compare lines, tones and opacity,
// with no widget involved. The tile tests then follow a badge through showing, covering, rebinding
// and deletion while counting its watches in the notifier. The last ones check the rows and
// colours of the panel's card and meter.
NanoReading online(
    double signal, std::optional<double> ccq, std::optional<double> capacity, std::optional<qint64> ether)
{
    NanoReading r;
    r.status = u"online"_s;
    r.signalDbm = signal;
    r.ccqPct = ccq;
    r.capacityMbps = capacity;
    r.etherMbps = ether;
    return r;
}

// The number goes into both the address and the user, so target(1) and target(2) have different
// keys, while two calls with the same number give separate objects with an equal key.
NanoTarget target(int n)
{
    return {u"orvex"_s, u"10.0.0.%1"_s.arg(n), u"1"_s, u"user%1"_s.arg(n)};
}

} // namespace

class TestNanoTiles : public QObject
{
    Q_OBJECT

private slots:
    void metricLines_data()
    {
        QTest::addColumn<NanoReading>("reading");
        QTest::addColumn<QList<Line>>("lines");
        // The text is rounded but the tone is not: 84.6 reads as 85 and is still only fair,
        // because the tone is chosen from the raw value.
        QTest::newRow("colour from the unrounded ccq")
            << online(-65.4, 84.6, std::nullopt, 100)
            << QList<Line>{
                   {u"dBm"_s, u"-65"_s, Tone::good}, {u"CCQ"_s, u"85"_s, Tone::fair}, {u"LAN"_s, u"100"_s, Tone::good}};
        // Capacity takes the middle line only when ccq is missing. If both are missing, the line
        // stays as CCQ with a muted dash, as in the next row.
        QTest::newRow("capacity in place of ccq")
            << online(-80, std::nullopt, 35, 10)
            << QList<Line>{
                   {u"dBm"_s, u"-80"_s, Tone::bad}, {u"CAP"_s, u"35"_s, Tone::bad}, {u"LAN"_s, u"10"_s, Tone::bad}};
        QTest::newRow("gigabit, neither ccq nor capacity")
            << online(-70, std::nullopt, std::nullopt, 1000)
            << QList<Line>{
                   {u"dBm"_s, u"-70"_s, Tone::fair}, {u"CCQ"_s, u"-"_s, Tone::muted}, {u"LAN"_s, u"1G"_s, Tone::good}};
        // Both ccq and capacity are given here, and ccq wins. The link speed is cut to whole
        // gigabits, so 2500 shows as 2G.
        QTest::newRow("2.5 gigabit") << online(-50, 99, 120, 2500)
                                     << QList<Line>{{u"dBm"_s, u"-50"_s, Tone::good}, {u"CCQ"_s, u"99"_s, Tone::good},
                                            {u"LAN"_s, u"2G"_s, Tone::good}};
        // A speed of 0 is a real answer, no link on the port, and is shown as a bad cross. The
        // following row has no value at all and gets a muted dash instead.
        QTest::newRow("unplugged") << online(-76, 70, std::nullopt, 0)
                                   << QList<Line>{{u"dBm"_s, u"-76"_s, Tone::bad}, {u"CCQ"_s, u"70"_s, Tone::fair},
                                          {u"LAN"_s, u"✕"_s, Tone::bad}};
        QTest::newRow("no ether") << online(-60, 60, std::nullopt, std::nullopt)
                                  << QList<Line>{{u"dBm"_s, u"-60"_s, Tone::good}, {u"CCQ"_s, u"60"_s, Tone::bad},
                                         {u"LAN"_s, u"-"_s, Tone::muted}};
    }
    void metricLines()
    {
        QFETCH(NanoReading, reading);
        const NanoTileContent content = nanoTileContent(reading);
        QCOMPARE(content.kind, NanoTileContent::Kind::metrics);
        QTEST(content.lines, "lines");
        // The readings of online() leave the age at its default, so the tile is drawn at full
        // strength.
        QCOMPARE(content.opacity, 1.0);
    }

    void pictureAndFading()
    {
        QCOMPARE(nanoTileContent(std::nullopt), NanoTileContent{});
        NanoReading old = online(-60, 90, std::nullopt, 100);
        // Age alone dims the tile: the values remain, but at 2400 the opacity falls to 0.7.
        old.age = 2400;
        QCOMPARE(nanoTileContent(old).opacity, 0.7);
        NanoReading noSignal = online(-60, 90, std::nullopt, 100);
        noSignal.signalDbm.reset();
        QVERIFY(nanoTileContent(noSignal).faded);
        NanoReading offline;
        // The default status is not online, so the tile falls back on the last good values and
        // draws them at 0.45, fainter than an old but live reading. Without them, below, only the
        // faded offline picture remains.
        offline.lastOk = NanoLastOk{-71, 88, std::nullopt, 100, 9000};
        const NanoTileContent lastGood = nanoTileContent(offline);
        QCOMPARE(lastGood.kind, NanoTileContent::Kind::metrics);
        QCOMPARE(lastGood.opacity, 0.45);
        QCOMPARE(lastGood.lines.first().value, u"-71"_s);
        offline.lastOk.reset();
        const NanoTileContent unknown = nanoTileContent(offline);
        QVERIFY(unknown.faded && unknown.offline && !unknown.authError);
        NanoReading refused;
        refused.status = u"auth_error"_s;
        // Last good values are supplied on purpose: a refused login must show its picture and not
        // hide behind old numbers.
        refused.lastOk = NanoLastOk{-60, std::nullopt, std::nullopt, std::nullopt, 0};
        const NanoTileContent refusal = nanoTileContent(refused);
        QCOMPARE(refusal.kind, NanoTileContent::Kind::picture);
        QVERIFY(refusal.authError && !refusal.faded);
    }

    // A tile watches its key while shown and active, follows a new key, and lets go when it goes.
    void tileWatchesWhileActive()
    {
        // Declared first and so destroyed last; the notifier and the tile live entirely within its
        // lifetime.
        ScaledClock clock(20.0);
        FakeBackend backend;
        backend.setDefault(NanoApi::kPath,
            FakeReply::success(
                JsonObject{{"status", "online"}, {"signal_dbm", -58.0}, {"ccq_pct", 93}, {"ether_mbps", 100}}));
        const auto client = BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; });
        // Must be declared before the page: locals are destroyed in reverse order, so the tile is
        // gone before the notifier it is bound to.
        NanoReadingsNotifier notifier([client] { return client; });
        AppForeground::instance().setValue(true);

        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* tile = new NanoSignalBadge;
        column->addWidget(tile);
        tile->bind(&notifier, target(1));
        // Binding alone starts no watch; the tile has to be shown as well, which avoids requests
        // for cards nobody sees.
        QVERIFY(!tile->watching()); // not shown yet
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(notifier.watcherCount(target(1).key()), 1);
        QVERIFY(QTest::qWaitFor([&] { return tile->content().kind == NanoTileContent::Kind::metrics; }));
        QCOMPARE(tile->content().lines.first().value, u"-58"_s);

        // A page kept but covered watches nothing; back in view it watches again.
        setSubtreeAnimationsEnabled(&page, false);
        // Checked without a wait, so the watch must be released within the call itself. With its
        // last watcher gone, the notifier must also stop ticking.
        QVERIFY(!notifier.isWatched(target(1).key()));
        QVERIFY(!notifier.isTicking());
        setSubtreeAnimationsEnabled(&page, true);
        QCOMPARE(notifier.watcherCount(target(1).key()), 1);

        // The same key in a new object changes nothing; another key moves the watch.
        tile->bind(&notifier, target(1));
        // Still 1 and not 2: binding an equal key again must not add a second watch, which a
        // single release would leave behind.
        QCOMPARE(notifier.watcherCount(target(1).key()), 1);
        tile->bind(&notifier, target(2));
        // One bind call both drops the old key and takes the new one; otherwise the old address
        // would go on being polled.
        QVERIFY(!notifier.isWatched(target(1).key()));
        QCOMPARE(notifier.watcherCount(target(2).key()), 1);

        QSignalSpy tapped(tile, &NanoSignalBadge::tapped);
        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(tapped.size(), 1);

        // Waits for a reading to arrive, since clearing an empty notifier would prove nothing
        // about the tile returning to its default content.
        QVERIFY(QTest::qWaitFor([&] { return notifier.readingFor(target(2).key()).has_value(); }));
        notifier.reset();
        QCOMPARE(tile->content(), NanoTileContent{});
        // Deleting a child widget by hand is allowed in Qt, as its destructor takes it out of the
        // parent. The tile must give up its watch on the way.
        delete tile;
        QVERIFY(!notifier.isWatched(target(2).key()));
    }

    // The card's tile takes the tap for itself: the card's own tap does not fire.
    void cardCarriesTheTile()
    {
        // The source returns a null client, as this test is about taps and needs no readings.
        NanoReadingsNotifier notifier([] { return std::shared_ptr<BackendClient>(); });
        Subscriber s;
        s.username = u"ali"_s;
        SubscriberCard card(s);
        QVERIFY(!card.nanoBadge());
        // The badge exists only after this call. Without a target it is still made, but shows the
        // faded picture.
        card.bindNano(&notifier, std::nullopt);
        QVERIFY(card.nanoBadge());
        QVERIFY(card.nanoBadge()->content().faded);
        QSignalSpy nano(&card, &SubscriberCard::nanoTapped);
        QSignalSpy tapped(&card, &SubscriberCard::tapped);
        card.resize(400, 160);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QTest::mouseClick(card.nanoBadge(), Qt::LeftButton);
        QCOMPARE(nano.size(), 1);
        // Zero is the point of the test: a click that travelled on to the card would fire both
        // actions.
        QCOMPARE(tapped.size(), 0);
    }

    void signalCardRows()
    {
        NanoReading r = online(-61, std::nullopt, 180.4, 100);
        r.signal = u"-61"_s;
        r.ccq = u"-"_s;
        r.ssid = u"قطاع الجنوب"_s;
        r.mac = u"f4:92:bf:01:02:03"_s;
        r.latency = 4;
        const NanoSignalCard withCapacity(r, u"4C:5E:0C:AA:BB:CC"_s, false);
        // The labels are compared as text keys, not as translated words. With no ccq, the capacity
        // row stands where the second card has its ccq row.
        QCOMPARE(withCapacity.rowLabels(),
            (QStringList{u"nano_ssid"_s, u"signal_strength"_s, u"noise_floor"_s, u"nano_capacity"_s, u"tx_rx_rate"_s,
                u"eth"_s, u"latency"_s}));
        QVERIFY(withCapacity.showsMacWarning());
        auto* ssid = withCapacity.findChild<QWidget*>(u"ssid"_s);
        // The direction follows the network name itself, so an Arabic one is laid out right to
        // left whatever the app's language.
        QCOMPARE(ssid->layoutDirection(), Qt::RightToLeft);

        r.capacityMbps.reset();
        r.ssid.clear();
        r.latency = 0;
        r.model = u"LiteBeam"_s;
        // This reading has a blank SSID, no capacity, a latency of 0 and a model, and the expected
        // rows follow that. Its caller id is the Nano's own MAC in another writing, so no warning
        // appears.
        const NanoSignalCard neither(r, u"F4-92-BF-01-02-03"_s, true);
        QCOMPARE(neither.rowLabels(),
            (QStringList{u"signal_strength"_s, u"noise_floor"_s, u"transmit_ccq"_s, u"tx_rx_rate"_s, u"eth"_s,
                u"nano_device"_s}));
        QVERIFY(!neither.showsMacWarning());
    }

    void meterColours()
    {
        const AppColors& c = appColors();
        QCOMPARE(NanoSignalMeter(u"-"_s).valueColor(), c.secondaryText);
        QCOMPARE(NanoSignalMeter(u"-"_s).valueText(), u"-"_s);
        QCOMPARE(NanoSignalMeter(u"-72"_s).valueColor(), c.success);
        // The meter has its own colour limits: -80 is amber here, while the tile rates the same
        // value as bad. Changing one scale does not change the other.
        QCOMPARE(NanoSignalMeter(u"-80"_s).valueColor(), c.amber);
        QCOMPARE(NanoSignalMeter(u"-86"_s).valueColor(), c.error);
        // The number is rounded to a whole one and the unit is kept, so -72.6 reads as -73.
        QCOMPARE(NanoSignalMeter(u"-72.6 dBm"_s).valueText(), u"-73 dBm"_s);
    }
};

QTEST_MAIN(TestNanoTiles)
#include "tst_nano_tiles.moc"
