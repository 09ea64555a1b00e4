// The traffic records as the backend writes them (odd shapes included), the stored feeder list,
// and the rules the screens draw from: rates as text, the chart's scale, the rate stamp, the
// counters' periods, averages and shares, acknowledged alerts.

#include "app/base/json_read.h"
#include "app/traffic/live_traffic.h"
#include "app/traffic/network_alerts.h"
#include "app/traffic/traffic_usage.h"

#include <QTest>
#include <QTimeZone>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// The parse result is used unchecked, so the text must be well-formed JSON with an object at the
// top. Odd shapes belong inside that object.
JsonObject obj(const char* text)
{
    return parseJson(QByteArray(text))->get_object();
}

// Joins both ends into one text, so a data row can hold a range in a single column and a failure
// prints both dates.
QString wire(const DateRange& r)
{
    return usageWireDate(r.from) + u' ' + usageWireDate(r.to);
}

} // namespace

// Everything here works on values in memory: JSON text goes in, records come out, and the clock is
// passed as an argument, so no server or waiting is needed.
class TestTrafficRecords : public QObject
{
    Q_OBJECT

private slots:
    // The two speeds may come as numeric text, and unreadable text counts as 0. The link rate is
    // stricter: "1000" in quotes gives no rate at all. Entries that aren't objects are skipped, so
    // three entries leave two, and a numeric name becomes text.
    void liveSampleReadsLeniently()
    {
        const LiveTrafficSample s
            = LiveTrafficSample::fromJson(obj(R"({"rx_mbps":"12.5","tx_mbps":"fast","rate_mbps":"1000",
                "interfaces":[{"interface":7,"rx_mbps":1.5},"junk",{"tx_mbps":"2"}]})"));
        QCOMPARE(s.rxMbps, 12.5);
        QCOMPARE(s.txMbps, 0.0);
        QVERIFY(!s.rateMbps);
        QCOMPARE(s.interfaces.size(), 2);
        QCOMPARE(s.interfaces[0].interface, u"7"_s);
        QCOMPARE(s.interfaces[0].rxMbps, 1.5);
        QCOMPARE(s.interfaces[1].interface, QString());
        QCOMPARE(s.interfaces[1].txMbps, 2.0);

        const LiveTrafficSample bare = LiveTrafficSample::fromJson(obj(R"({"rate_mbps":1000})"));
        QCOMPARE(bare.rateMbps, std::optional<double>(1000));
        QVERIFY(bare.interfaces.isEmpty());
        QCOMPARE(bare.rxMbps, 0.0);

        // The history is stricter than the live sample: a number in quotes reads as 0, and a
        // fraction is cut off, not rounded, so 1250000.7 becomes 1250000.
        const TrafficHistory h
            = TrafficHistory::fromJson(obj(R"({"series":[{"t":1,"rx_bps":"99","tx_bps":1250000.7}]})"));
        QCOMPARE(h.series.size(), 1);
        QCOMPARE(h.series[0].rxBps, 0);
        QCOMPARE(h.series[0].txBps, 1250000);
    }

    void feederListRoundTripsAndReadsOldLists()
    {
        const QList<TrafficFeeder> feeders{{u"ether1"_s, u"Line A"_s, u"rx"_s}, {u"sfp1"_s, QString(), u"tx"_s}};
        const QString text = feedersToJson(feeders);
        // The version has to be written, or the first feeder would come back as "tx" by the rule
        // for old lists below, and the round trip would fail.
        QVERIFY(text.contains(u"\"v\":2"_s));
        QCOMPARE(parseFeeders(text), feeders);

        // Before the version key every list counted the transmit rate.
        QCOMPARE(parseFeeders(uR"([{"name":"e1","label":"","metric":"rx"}])"_s).value(0).metric, u"tx"_s);
        // With the version present "rx" is kept, while a metric that is neither "rx" nor "tx"
        // falls back to "tx".
        QCOMPARE(parseFeeders(uR"([{"name":"e1","metric":"rx","v":2}])"_s).value(0).metric, u"rx"_s);
        QCOMPARE(parseFeeders(uR"([{"name":"e1","metric":"up","v":2}])"_s).value(0).metric, u"tx"_s);
        // An entry with an empty or missing name is dropped by itself, which leaves only e2.
        QCOMPARE(parseFeeders(uR"([{"name":""},{"label":"x"},{"name":"e2"}])"_s).size(), 1);
        // An element that isn't an object spoils the whole list, even with a good entry beside it.
        // This differs from the interfaces of a live sample, where junk is just skipped.
        for (const QString& damaged : {u"not json"_s, uR"({"name":"e1"})"_s, QString(), uR"([1,{"name":"e"}])"_s})
            QVERIFY2(parseFeeders(damaged).isEmpty(), qPrintable(damaged));

        // Only the named feeder flips; the others stay equal in every field.
        const QList<TrafficFeeder> toggled = withMetricToggled(feeders, u"ether1"_s);
        QCOMPARE(toggled[0].metric, u"tx"_s);
        QCOMPARE(toggled[1], feeders[1]);
        QCOMPARE(feederKey(feeders), u"ether1|sfp1"_s);
        // A label is trimmed before use. One that is blank after trimming gives way to the
        // interface name, which is returned exactly as it is, leading space included.
        QCOMPARE(displayNameOf(u"e1"_s, u"  Sector A "_s), u"Sector A"_s);
        QCOMPARE(displayNameOf(u" e1"_s, u"   "_s), u" e1"_s);
    }

    // The decimals shrink as the value grows: 0.25 has two, 5.0 one and 999 none. Below the Mbps
    // range the number is multiplied by 1000, so 0.05 reads as 50 Kbps.
    void ratesAsText_data()
    {
        QTest::addColumn<double>("mbps");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::newRow("gbps") << 1250.0 << u"1.25"_s << u"Gbps"_s;
        QTest::newRow("999.4") << 999.4 << u"999"_s << u"Mbps"_s;
        // The unit is chosen before rounding: 999.6 is still under 1000, so it reads "1000 Mbps"
        // and not "1.00 Gbps".
        QTest::newRow("999.6") << 999.6 << u"1000"_s << u"Mbps"_s;
        QTest::newRow("5") << 5.0 << u"5.0"_s << u"Mbps"_s;
        QTest::newRow("0.25") << 0.25 << u"0.25"_s << u"Mbps"_s;
        QTest::newRow("kbps") << 0.05 << u"50"_s << u"Kbps"_s;
        QTest::newRow("zero") << 0.0 << u"0"_s << u"Mbps"_s;
        QTest::newRow("negative") << -3.0 << u"0"_s << u"Mbps"_s;
        // NaN compares false with everything, so it has to be caught on purpose to end up with
        // zero and the negatives.
        QTest::newRow("nan") << qQNaN() << u"0"_s << u"Mbps"_s;
    }
    void ratesAsText()
    {
        QFETCH(double, mbps);
        QFETCH(QString, text);
        QFETCH(QString, unit);
        QCOMPARE(formatMbps(mbps), (SpeedText{text, unit}));
    }

    // The flag of formatFeederRate takes one decimal away where there is one to lose: 45.67 gives
    // 45.7 or 46, and 3.456 gives 3.46 or 3.5.
    void feederTexts()
    {
        QCOMPARE(formatFeederRate(123.4, false), u"123"_s);
        QCOMPARE(formatFeederRate(45.67, false), u"45.7"_s);
        QCOMPARE(formatFeederRate(45.67, true), u"46"_s);
        QCOMPARE(formatFeederRate(3.456, false), u"3.46"_s);
        QCOMPARE(formatFeederRate(3.456, true), u"3.5"_s);
        QCOMPARE(formatFeederRowRate(12.34), u"12.3"_s);
        QCOMPARE(formatFeederRowRate(5.678), u"5.68"_s);
        // This label shortens to the first letters of its first two words plus the closing number;
        // "Sector" is left out. The next two, one with three words and one without a closing
        // number, fall back to their first word.
        QCOMPARE(abbreviateLabel(u"Tower North Sector 12"_s), u"TN12"_s);
        QCOMPARE(abbreviateLabel(u"North Sector 12"_s), u"North"_s);
        QCOMPARE(abbreviateLabel(u"Tower North Sector A"_s), u"Tower"_s);
        QCOMPARE(abbreviateLabel(u"   "_s), u"   "_s);
        QVERIFY(isRtlText(u"برج 2"_s));
        QVERIFY(!isRtlText(u"ether1"_s));
    }

    // Covers the two rules of the series: it holds the newest 28 samples, and its scale comes down
    // in steps once a peak has left that window.
    void scaleFollowsPeaksAndDecays()
    {
        LiveTrafficSeries s;
        // Thirty samples, 0 to 29, go into a window of 28, so 0 and 1 drop out and 2 becomes the
        // oldest.
        for (int i = 0; i < 30; ++i)
            s.apply(i, i);
        QCOMPARE(s.rx.size(), 28);
        QCOMPARE(s.rx.first(), 2.0);
        QCOMPARE(s.tx.last(), 29.0);

        s.reset();
        for (int i = 0; i < 28; ++i)
            s.apply(100, 100);
        // After 27 low samples one 100 is still in the window, so the scale may not move yet.
        for (int i = 0; i < 27; ++i)
            s.apply(10, 10);
        QCOMPARE(s.scaleMax, 100.0);
        QList<double> seen;
        // The first of these pushes out the last 100. From then on each sample multiplies the
        // scale by 0.6: 60, 36, 21.6, 12.96. The next step would be 7.776, below the peak of 10
        // still on show, so it stops at 10.
        for (int i = 0; i < 5; ++i) {
            s.apply(10, 10);
            seen.append(s.scaleMax);
        }
        const QList<double> expected{60, 36, 21.6, 12.96, 10};
        for (int i = 0; i < 5; ++i)
            QVERIFY2(qFuzzyCompare(seen[i], expected[i]), qPrintable(QString::number(seen[i])));

        s.reset();
        // With nothing but zeros there is no peak to stop the decay, so the floor does.
        for (int i = 0; i < 40; ++i)
            s.apply(0, 0);
        QCOMPARE(s.scaleMax, LiveTrafficSeries::kScaleFloor);
    }

    void historySeedsTheNewest28()
    {
        TrafficHistory h;
        // The history counts bytes per second: bpsToMbps makes 1 out of 125,000, which is
        // 1,000,000 bits. Point i is therefore i Mbps received, against a steady 10 Mbps sent.
        for (int i = 0; i < 40; ++i)
            h.series.append({qint64(i) * 125'000, 1'250'000});
        LiveTrafficSeries s;
        // State left over from before the seed. The scale of 500 must be replaced by the new peak,
        // while the failure mark must survive, as old points say nothing about the latest sample.
        s.sampleFailed = true;
        s.scaleMax = 500;
        s.seed(h);
        QCOMPARE(s.rx.size(), 28);
        // Of 40 points the oldest 12 are dropped, so the window starts at index 12 and the current
        // value is the last point, 39.
        QCOMPARE(s.rx.first(), bpsToMbps(12 * 125'000));
        QCOMPARE(s.rxNow, 39.0);
        QCOMPARE(s.txNow, 10.0);
        QCOMPARE(s.scaleMax, 39.0); // no decay from the old scale
        QVERIFY(s.sampleFailed);
    }

    // A granted take stores the time under that name; a refused one leaves the stamp alone.
    // Otherwise the refusals at 1 s and 60 s would push the next grant further away.
    void rateIsAskedOnceAMinute()
    {
        RateStamps stamps;
        const qint64 t0 = 1'700'000'000'000;
        QVERIFY(stamps.take(u"e1"_s, t0));
        QVERIFY(!stamps.take(u"e1"_s, t0 + 1000));
        // Exactly 60,000 ms is still refused; the wait must be longer than a minute, so 60,001
        // passes.
        QVERIFY(!stamps.take(u"e1"_s, t0 + 60'000));
        QVERIFY(stamps.take(u"e2"_s, t0 + 1000));
        QVERIFY(stamps.take(u"e1"_s, t0 + 60'001));
        // Counted from the second grant, only 999 ms have gone by.
        QVERIFY(!stamps.take(u"e1"_s, t0 + 61'000));
    }

    // Counters are whole numbers: "9" in quotes is read, "12.5" in quotes gives 0, and a bare 7.9
    // is cut to 7. Watching has to be a real JSON true, and a total that isn't an object counts as
    // zero.
    void usageRecordsReadLeniently()
    {
        const TrafficUsageTotals t = TrafficUsageTotals::fromJson(obj(R"({"watching":"true","total":5,"since":"0",
            "ifaces":[{"name":"e1","down":"12.5","up":7.9},"x",{"name":"e0","role":"main","since":9}]})"));
        QVERIFY(!t.watching);
        QCOMPARE(t.down, 0);
        // A start time of 0 or below means that none is known; it must not turn into a date in
        // 1970.
        QVERIFY(!t.since);
        QCOMPARE(t.ifaces.size(), 2);
        // An interface without a role is taken as a feeder.
        QCOMPARE(t.ifaces[0].role, u"feeder"_s);
        QCOMPARE(t.ifaces[0].down, 0);
        QCOMPARE(t.ifaces[0].up, 7);
        QVERIFY(t.ifaces[1].isMain());
        QVERIFY(t.hasMain());
        const TrafficUsageTotals w = TrafficUsageTotals::fromJson(
            obj(R"({"watching":true,"total":{"down":"9","up":3},"since":"1700000000"})"));
        QVERIFY(w.watching);
        QCOMPARE(w.down, 9);
        QCOMPARE(w.since, QDateTime::fromSecsSinceEpoch(1700000000));
        QVERIFY(!TrafficUsageTotals::fromJson(obj(R"({"since":-5})")).since);

        const TrafficUsageSeries s = TrafficUsageSeries::fromJson(
            obj(R"({"points":[{"down":1},{"t":0},{"t":"x"},{"t":"1700000000","down":"lots","up":4}]})"));
        // A missing bucket reads as "day". Points with no time, a time of 0 or an unreadable one
        // are dropped, as they have no place on the chart; a bad counter only becomes 0, and its
        // point stays.
        QCOMPARE(s.bucket, u"day"_s);
        QCOMPARE(s.points.size(), 1);
        QCOMPARE(s.points[0].down, 0);
        QCOMPARE(s.points[0].up, 4);
    }

    // Both ends of a range count: 27 February to 5 March 2026 is 2 + 5 = 7 days, and 4 February to
    // 5 March is 25 + 5 = 30.
    void periodRanges_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("range");
        const auto at = [](int y, int m, int d, int hh = 10) { return QDateTime(QDate(y, m, d), QTime(hh, 0)); };
        QTest::newRow("last month in January")
            << at(2027, 1, 15) << int(UsagePeriod::lastMonth) << u"2026-12-01 2026-12-31"_s;
        // March 31 has no counterpart in February, so the range must come from the month itself
        // and not from the same day a month earlier.
        QTest::newRow("last month leap") << at(2028, 3, 31) << int(UsagePeriod::lastMonth)
                                         << u"2028-02-01 2028-02-29"_s;
        QTest::newRow("yesterday over month end")
            << at(2026, 3, 1) << int(UsagePeriod::yesterday) << u"2026-02-28 2026-02-28"_s;
        QTest::newRow("7 days") << at(2026, 3, 5) << int(UsagePeriod::d7) << u"2026-02-27 2026-03-05"_s;
        QTest::newRow("30 days") << at(2026, 3, 5) << int(UsagePeriod::d30) << u"2026-02-04 2026-03-05"_s;
        // The current month ends today, not on its last day.
        QTest::newRow("this month") << at(2026, 3, 5) << int(UsagePeriod::month) << u"2026-03-01 2026-03-05"_s;
        QTest::newRow("custom unset") << at(2026, 3, 5) << int(UsagePeriod::custom) << u"2026-03-05 2026-03-05"_s;
        // Just after midnight on the day after clocks went forward, 24 h back lands two days
        // back; counting days does not.
        const QTimeZone beirut("Asia/Beirut");
        QTest::newRow("across a clock change") << QDateTime(QDate(2026, 3, 30), QTime(0, 30), beirut)
                                               << int(UsagePeriod::d7) << u"2026-03-24 2026-03-30"_s;
        // Clocks in Beirut go forward as 29 March begins, so that day has 23 hours. Taking 24
        // hours from 00:30 on the 30th gives 23:30 on the 28th, and yesterday would be skipped.
        QTest::newRow("yesterday after a clock change") << QDateTime(QDate(2026, 3, 30), QTime(0, 30), beirut)
                                                        << int(UsagePeriod::yesterday) << u"2026-03-29 2026-03-29"_s;
    }
    void periodRanges()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, period);
        QFETCH(QString, range);
        QCOMPARE(wire(usagePeriodRange(UsagePeriod(period), std::nullopt, now)), range);
    }

    void customRangeAndDays()
    {
        const DateRange picked{QDate(2026, 1, 3), QDate(2026, 1, 9)};
        // A picked range is returned untouched, so the real clock can be passed here without
        // making the result depend on the day of the run.
        QCOMPARE(usagePeriodRange(UsagePeriod::custom, picked, QDateTime::currentDateTime()), picked);
        QCOMPARE(usagePeriodDays(picked), 7);
        // The wire form pads the year to four digits and the month and day to two. The text for
        // the screen puts the day first and pads nothing.
        QCOMPARE(usageWireDate(QDate(987, 3, 7)), u"0987-03-07"_s);
        QCOMPARE(usageDateText(QDate(2026, 3, 7)), u"7/3/2026"_s);
        const QDateTime t(QDate(2026, 3, 7), QTime(9, 0));
        QCOMPARE(chartTimeLabel(u"hour"_s, t), u"09:00"_s);
        QCOMPARE(chartTimeLabel(u"month"_s, t), u"3/2026"_s);
        QCOMPARE(chartTimeLabel(u"day"_s, t), u"7/3"_s);
    }

    // An average needs more than one day and some traffic; otherwise there is none, instead of one
    // that repeats the total or shows zero.
    void averagesAndShares()
    {
        TrafficUsageTotals t;
        t.down = 7'000'000;
        t.up = 700;
        const QDate day(2026, 3, 5);
        const std::optional<DailyAverage> avg = dailyAverage(t, {day.addDays(-6), day});
        QVERIFY(avg);
        QCOMPARE(avg->down, 1'000'000);
        QCOMPARE(avg->up, 100);
        QVERIFY(!dailyAverage(t, {day, day}));
        QVERIFY(!dailyAverage(TrafficUsageTotals{}, {day.addDays(-6), day}));

        // The main interface is left out, as is its 900, while the unknown role "x" counts as a
        // feeder. Shares are measured against the largest feeder, 300/300 and 100/300, but
        // percentages against the feeders' sum of 400: 75 and 25. The largest comes first,
        // whatever the order in the record.
        t.ifaces = {{u"a"_s, {}, u"feeder"_s, 100, 0}, {u"m"_s, {}, u"main"_s, 900, 0}, {u"b"_s, {}, u"x"_s, 300, 0}};
        const QList<FeederShare> shares = feederShares(t);
        QCOMPARE(shares.size(), 2);
        QCOMPARE(shares[0].iface.name, u"b"_s);
        QCOMPARE(shares[0].share, 1.0);
        QCOMPARE(shares[0].percent, 75);
        QVERIFY(qAbs(shares[1].share - 1.0 / 3) < 1e-9);
        QCOMPARE(shares[1].percent, 25);
        // Only download counts for the shares. With no download at all the largest and the sum are
        // both 0, so the result must be 0 and not a division by zero.
        t.ifaces = {{u"a"_s, {}, u"feeder"_s, 0, 5}, {u"b"_s, {}, u"feeder"_s, 0, 0}};
        for (const FeederShare& f : feederShares(t)) {
            QCOMPARE(f.share, 0.0);
            QCOMPARE(f.percent, 0);
        }
    }

    // Two things must hold: the counting began a short while ago and nothing has been counted yet.
    // Ten minutes is recent and thirty is not; one byte sent is enough to end the state, even
    // after a minute.
    void countingJustStarted()
    {
        const QDateTime now(QDate(2026, 3, 5), QTime(12, 0));
        TrafficUsageTotals t;
        t.since = now.addSecs(-10 * 60);
        QVERIFY(isCountingJustStarted(t, now));
        t.since = now.addSecs(-30 * 60);
        QVERIFY(!isCountingJustStarted(t, now));
        t.since = now.addSecs(-60);
        t.up = 1;
        QVERIFY(!isCountingJustStarted(t, now));
    }

    // Flags are read strictly and in opposite directions: an alert is acknowledged only by a JSON
    // true, not by 1 or "true", and the router is down only by a JSON false, not by 0. Counts
    // accept "2" in quotes but not 2.0, which gives 0.
    void alertsReadAndAcknowledge()
    {
        const NetworkAlerts a = NetworkAlerts::fromJson(obj(R"({"unacked":"2","alerts":[
            {"key":"a1","kind":"sig","acked":1},{"key":"b7","kind":"deth","acked":true},5,
            {"key":"c3","acked":"true"}],"facts":{"router_ok":0,"read":"4","devices":2.0}})"));
        QCOMPARE(a.unacked, 2);
        QCOMPARE(a.alerts.size(), 3);
        QVERIFY(!a.alerts[0].acked);
        QVERIFY(a.alerts[1].acked);
        QCOMPARE(a.alerts[2].kind, QString());
        QVERIFY(a.routerOk);
        QCOMPARE(a.read, 4);
        QCOMPARE(a.devices, 0);
        QVERIFY(!NetworkAlerts::fromJson(obj(R"({"facts":{"router_ok":false}})")).routerOk);
        QCOMPARE(NetworkAlerts::fromJson(obj(R"({"unacked":2.0})")).unacked, 0);
        const NetworkAlerts bare = NetworkAlerts::fromJson(obj("{}"));
        QVERIFY(bare.routerOk);
        QCOMPARE(bare.subscribers, 0);

        // The unknown key changes nothing, so the count falls by one, for a1 alone. The facts are
        // carried over from the original.
        const NetworkAlerts marked = markAlertsAcked(a, {u"a1"_s, u"zz"_s});
        QCOMPARE(marked.unacked, 1);
        QVERIFY(marked.alerts[0].acked);
        QCOMPARE(marked.alerts[1], a.alerts[1]);
        QVERIFY(!marked.alerts[2].acked);
        QCOMPARE(marked.read, a.read);
        // The list follows the acked flags: b7 is left out, and c3 is in although its kind is
        // missing.
        QCOMPARE(unackedKeys(a), (QStringList{u"a1"_s, u"c3"_s}));
        // A failed acknowledgement puts back only what it marked.
        const NetworkAlerts back = restoreAlertsUnacked(markAlertsAcked(a, {u"a1"_s, u"b7"_s}), a, {u"a1"_s, u"b7"_s});
        // In the original a1 was open and b7 already acknowledged. Marking both takes the count
        // from 2 to 1, and restoring reopens only a1, which brings it back to 2.
        QVERIFY(!back.alerts[0].acked);
        QVERIFY(back.alerts[1].acked);
        QCOMPARE(back.unacked, 2);
        QCOMPARE(alertKeysJson({u"a1"_s, u"b7"_s}), uR"(["a1","b7"])"_s);
    }
};

QTEST_GUILESS_MAIN(TestTrafficRecords)
#include "tst_traffic_records.moc"
