// The device monitor's records, texts and the tab's pages: how odd reply shapes read, how the
// search and the tower narrow the pages and their counts, and the duration and rate texts.

#include "app/base/json_read.h"
#include "app/devices/device_records.h"
#include "app/devices/device_texts.h"
#include "app/devices/devices_view.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// The parse result is a temporary that ends with this statement, so the object is copied out
// before it is returned. A text that is not a JSON object fails here, before the reader under test
// is reached.
JsonObject object(const char* text)
{
    return ownedCopy(parseJson(QByteArray(text)).value().as_object());
}

} // namespace

// Qt Test runs each private slot as a test of its own. A slot ending in _data fills a table first,
// and the slot of the same name then runs once per row, so a row's column names must match the
// ones the test body fetches.
class TestDeviceRecords : public QObject
{
    Q_OBJECT

private slots:
    // Odd values never fail the read of a device: each field falls back to zero, false or an empty
    // string, and the rows pin down which near misses still count.
    void deviceFieldsReadLeniently_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("port");
        QTest::addColumn<bool>("monitored");
        QTest::addColumn<QString>("name");
        QTest::newRow("port as text") << QByteArray(R"({"port":"8728","alert_monitored":true,"name":"A"})")
                                      << qint64(8728) << true << u"A"_s;
        // A JSON real loses its fraction, so 8728.7 reads as 8728. The flag needs a real JSON
        // true, so 1 leaves it false, while a number given as the name turns into its text.
        QTest::newRow("port as real") << QByteArray(R"({"port":8728.7,"alert_monitored":1,"name":5})") << qint64(8728)
                                      << false << u"5"_s;
        // A fraction is dropped only from a JSON number. The text "8728.0" is not a whole number
        // and gives 0, and the text "true" is no boolean either.
        QTest::newRow("port as real text")
            << QByteArray(R"({"port":"8728.0","alert_monitored":"true"})") << qint64(0) << false << QString();
        QTest::newRow("port absent, nulls")
            << QByteArray(R"({"port":null,"name":null})") << qint64(0) << false << QString();
        // The sign survives and no range is applied, so a caller can meet a negative port.
        QTest::newRow("negative text") << QByteArray(R"({"port":"-3"})") << qint64(-3) << false << QString();
    }
    void deviceFieldsReadLeniently()
    {
        QFETCH(QByteArray, json);
        const MonitoredDevice d = MonitoredDevice::fromJson(object(json.constData()));
        QTEST(d.port, "port");
        QTEST(d.alertMonitored, "monitored");
        QTEST(d.name, "name");
    }

    // -1 marks a reading the device never gave, which keeps it apart from a genuine 0.
    void statusDefaultsAndUnstable()
    {
        const DeviceStatus bare = DeviceStatus::fromJson(object(R"({"status":"online"})"));
        QCOMPARE(bare.cpu, -1);
        QCOMPARE(bare.temp, -1);
        QCOMPARE(bare.quality, u"ok"_s);
        QVERIFY(!bare.isUnstable());
        // An explicit null counts as absent and keeps -1.
        QCOMPARE(DeviceStatus::fromJson(object(R"({"cpu":null,"temp":"hot"})")).cpu, -1);
        // A value that is present but unreadable becomes 0, not -1, so the two cases differ for
        // whoever shows the figure.
        QCOMPARE(DeviceStatus::fromJson(object(R"({"cpu":"letters","temp":"hot"})")).cpu, 0);
        QVERIFY(DeviceStatus::fromJson(object(R"({"status":"online","quality":"unstable"})")).isUnstable());
        // The quality word is compared with its case, so the capitalised form does not count.
        QVERIFY(!DeviceStatus::fromJson(object(R"({"status":"online","quality":"Unstable"})")).isUnstable());
        // Unstable describes a device that answers, so the same quality on an offline one is
        // ignored.
        QVERIFY(!DeviceStatus::fromJson(object(R"({"status":"offline","quality":"unstable"})")).isUnstable());

        // The first port leaves out its state and tx, the second gives tx as text and lag as 1,
        // and the client's address is a number, so one document covers the defaults and the
        // conversions.
        const DeviceStatus s = DeviceStatus::fromJson(object(
            R"({"ports":[{"n":"ge1","rx":0},{"n":"ge2","s":"up","tx":"12","lag":1}],"clients_list":[{"ip":7}]})"));
        QCOMPARE(s.ports.size(), 2);
        QCOMPARE(s.ports[0].state, u"down"_s);
        // An rx of 0 is a measured idle port and must stay distinct from no value, which is what
        // the missing tx gives on the next line.
        QCOMPARE(s.ports[0].rx, std::optional<qint64>(0));
        QCOMPARE(s.ports[0].tx, std::nullopt);
        QCOMPARE(s.ports[1].tx, std::optional<qint64>(12));
        QVERIFY(!s.ports[1].lag);
        QCOMPARE(s.clientsList.first().ip, u"7"_s);
    }

    void listShapes()
    {
        // The four links cover a null master, an empty text as slave, a full pair and a missing
        // master. The four statuses cover two good entries, one under an empty id and one that is
        // no object.
        const DevicesList list = DevicesList::fromJson(object(R"({
            "towers":[{"id":1,"name":"T"}],
            "sectors":[{"id":"s1","category":"sector"}],
            "links":[{"master":null,"slave":{"id":"x"}},{"master":{"id":"m1"},"slave":""},
                     {"master":{"id":"m2"},"slave":{"id":"s2"}},{"slave":{"id":"y"}}],
            "statuses":{"s1":{"status":"online"},"":{"status":"offline"},"bad":"text","m1":{"status":"offline"}},
            "next_since":"1717","counts":{"towers":1}})"));
        QCOMPARE(list.towers.first().id, u"1"_s);
        // Links without a master are dropped; a slave that is no object is none.
        QCOMPARE(list.links.size(), 2);
        QCOMPARE(list.links[0].master.id, u"m1"_s);
        QVERIFY(!list.links[0].slave);
        QCOMPARE(list.nextSince, 1717);
        // The entries "" and "bad" are skipped without failing the read, and the other two keep
        // the order of the document.
        QCOMPARE(list.statuses.size(), 2);
        QCOMPARE(list.statuses[0].first, u"s1"_s);
        QCOMPARE(list.statuses[1].first, u"m1"_s);
        // The flattened order is the sectors first, then for each link its master followed by its
        // slave if it has one. The missing slave of m1 leaves no gap.
        QStringList flat;
        for (const MonitoredDevice& d : list.allDevices())
            flat.append(d.id);
        QCOMPARE(flat, (QStringList{u"s1"_s, u"m1"_s, u"m2"_s, u"s2"_s}));

        // A list where an object keyed by id is expected reads as no statuses instead of throwing.
        QVERIFY(DevicesList::fromJson(object(R"({"statuses":[1,2],"next_since":null})")).statuses.isEmpty());
        QCOMPARE(StatusDelta::fromJson(object(R"({"next_since":null})")).nextSince, 0);
        QVERIFY(parseFreshStatuses(object(R"({"statuses":null})")).isEmpty());
    }

    // Leniency ends at the lists: a list of the wrong type, or an element in it that is no object,
    // throws. A status that is itself a text is only skipped, but once it is an object its clients
    // and ports must have the right shape.
    void wrongListShapesThrow_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("links as object") << QByteArray(R"({"links":{"a":1}})");
        QTest::newRow("sector element a text") << QByteArray(R"({"sectors":["x"]})");
        QTest::newRow("clients as text") << QByteArray(R"({"statuses":{"a":{"clients_list":"none"}}})");
        QTest::newRow("port element a number") << QByteArray(R"({"statuses":{"a":{"ports":[3]}}})");
    }
    void wrongListShapesThrow()
    {
        QFETCH(QByteArray, json);
        // The texts are all valid JSON objects, so the exception has to come from fromJson and not
        // from the helper.
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, DevicesList::fromJson(object(json.constData())));
    }

    void muting()
    {
        MonitoredDevice d;
        // The end of a mute is exclusive: at 999 the device is still muted, at 1000 it no longer
        // is.
        d.mutedUntil = 1000;
        QVERIFY(d.isMuted(999));
        QVERIFY(!d.isMuted(1000));
        // Zero means no mute, even when the clock given is also 0.
        d.mutedUntil = 0;
        QVERIFY(!d.isMuted(0));
        QCOMPARE(parseMutedUntil(object(R"({"muted_until":"1500"})")), 1500);
        QCOMPARE(parseMutedUntil(object(R"({"muted_until":1500.9})")), 1500);
    }

    void pagesFollowTowerAndSearch()
    {
        // Devices a, b and d land on the broadcast page and c, by its category, on the switch
        // page. The first link spans both towers, the second has no slave, and only b has a mute.
        const DevicesList list = DevicesList::fromJson(object(R"({
            "towers":[{"id":"1"},{"id":"2"}],
            "sectors":[{"id":"a","name":"Alpha North","ip_address":"10.0.0.1","tower_id":"1"},
                       {"id":"b","name":"Beta","ip_address":"10.0.1.2","tower_id":"2","muted_until":2000},
                       {"id":"c","name":"Core","ip_address":"192.168.1.1","tower_id":"1","category":"switch"},
                       {"id":"d","name":"Delta","ip_address":"10.9.9.9","tower_id":"2"}],
            "links":[{"master":{"id":"m","name":"Hop","tower_id":"1"},"slave":{"id":"s","name":"Far","tower_id":"2"}},
                     {"master":{"id":"n","name":"Lone","tower_id":"1"}}]})"));
        // Statuses are kept apart from the list and joined by id. Device d is left out on purpose,
        // to show what a device without a reading counts as.
        StatusMap statuses;
        const auto put = [&](const char* id, const char* json) {
            statuses.insert(QString::fromLatin1(id), DeviceStatus::fromJson(object(json)));
        };
        put("a", R"({"status":"online"})");
        put("b", R"({"status":"online","quality":"unstable"})");
        put("c", R"({"status":"offline"})");
        put("m", R"({"status":"online"})");
        put("s", R"({"status":"offline"})");
        put("n", R"({"status":"online"})");
        // This lies before b's mute end of 2000, so b is muted throughout.
        const qint64 now = 1000;

        DevicesPages all = devicesPages(list, statuses, u"all"_s, {}, now);
        // The three figures are the total, those online and those offline. They need not add up.
        QCOMPARE(all.broadcastCounts, (CategoryCounts{3, 2, 0})); // d has no status: neither
        QCOMPARE(all.switchCounts, (CategoryCounts{1, 0, 1}));
        // A link counts once, not once per end. The pair with the offline slave is the one down,
        // and the lone online master is the one up.
        QCOMPARE(all.linkCounts, (CategoryCounts{2, 1, 1}));

        // A link shows on the tower of either end.
        DevicesPages tower2 = devicesPages(list, statuses, u"2"_s, {}, now);
        // Tower 2 keeps b and d, and the m–s link through its slave, although its master stands on
        // tower 1.
        QCOMPARE(tower2.broadcast.size(), 2);
        QCOMPARE(tower2.links.size(), 1);

        // A query and chips that are set while the bar is closed filter nothing.
        QCOMPARE(
            devicesPages(list, statuses, u"all"_s, {false, u"zzz"_s, DevicesFilter::down}, now).broadcast.size(), 3);

        struct Case
        {
            DevicesFilterState filter;
            QStringList broadcast;
            int links;
        };
        // Each case gives the bar's open flag, the query and the chip, then the broadcast ids and
        // the number of links expected. The query is trimmed and ignores case. "10.0." finds a and
        // b but not d at 10.9.9.9. Chip "down" leaves out d, which has no status, and keeps the
        // link with one end offline. "far" finds a link by its slave's name.
        const QList<Case> cases{
            {{true, u"  ALPHA "_s, DevicesFilter::all}, {u"a"_s}, 0},
            // Addresses are matched as stored, by the lower-cased query.
            {{true, u"10.0."_s, DevicesFilter::all}, {u"a"_s, u"b"_s}, 0},
            {{true, {}, DevicesFilter::down}, {}, 1},
            {{true, {}, DevicesFilter::unstable}, {u"b"_s}, 0},
            {{true, {}, DevicesFilter::muted}, {u"b"_s}, 0},
            {{true, u"far"_s, DevicesFilter::all}, {}, 1},
        };
        for (const Case& c : cases) {
            const DevicesPages pages = devicesPages(list, statuses, u"all"_s, c.filter, now);
            QStringList ids;
            for (const MonitoredDevice* d : pages.broadcast)
                ids.append(d->id);
            QCOMPARE(ids, c.broadcast);
            QCOMPARE(pages.links.size(), c.links);
            // The counts are taken after filtering, so the total always agrees with the rows
            // shown.
            QCOMPARE(pages.broadcastCounts.count, c.broadcast.size());
        }
        // A query of blanks alone does not count as filtering, even with the bar open.
        QVERIFY(!isFilteringActive({true, u"  "_s, DevicesFilter::all}));
        QVERIFY(isFilteringActive({true, {}, DevicesFilter::muted}));
    }

    void longDownAfterAWeek()
    {
        const qint64 now = 2'000'000;
        DeviceStatus s;
        s.status = u"offline"_s;
        // A week is 604800 seconds. One second less is not yet long down, and the exact week is.
        s.since = now - 604799;
        QVERIFY(!isLongDown(&s, now));
        s.since = now - 604800;
        QVERIFY(isLongDown(&s, now));
        // A zero start means the time is unknown. Taken literally it would be 2,000,000 seconds
        // ago and would pass the limit.
        s.since = 0;
        QVERIFY(!isLongDown(&s, now));
        QVERIFY(!isLongDown(nullptr, now));

        MonitoredDevice a, b, c;
        a.id = u"a"_s;
        b.id = u"b"_s;
        c.id = u"c"_s;
        s.since = now - 700000;
        const StatusMap statuses{{u"b"_s, s}};
        // Devices a and c have no status and stay in the normal part. Only b, down for 700,000
        // seconds, moves over.
        const LongDownSplit split = splitLongDown({&a, &b, &c}, statuses, now);
        QCOMPARE(split.normal.size(), 2);
        QCOMPARE(split.longDown.first()->id, u"b"_s);
    }

    void filterToggleStartsOver()
    {
        DevicesFilterNotifier filter;
        filter.toggleSearch();
        filter.setQuery(u"abc"_s);
        filter.setFilter(DevicesFilter::down);
        // Closing the bar drops the query and the chip, so opening it again starts from an empty
        // search over everything.
        filter.toggleSearch();
        filter.toggleSearch();
        QCOMPARE(filter.state(), (DevicesFilterState{true, QString(), DevicesFilter::all}));
    }

    void durations_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("arabic");
        // Zero has words of its own, as a duration under a minute would otherwise read as nothing.
        QTest::newRow("0") << qint64(0) << u"under a minute"_s << u"أقل من دقيقة"_s;
        QTest::newRow("1") << qint64(1) << u"1 minute"_s << u"1 دقيقة"_s;
        QTest::newRow("61") << qint64(61) << u"1 hour 1 minute"_s << u"1 ساعة و 1 دقيقة"_s;
        QTest::newRow("120") << qint64(120) << u"2 hours"_s << u"2 ساعة"_s;
        // Arabic takes the plural after 5, while 2 and 30 keep the singular beside the number.
        QTest::newRow("300") << qint64(300) << u"5 hours"_s << u"5 ساعات"_s;
        QTest::newRow("1500") << qint64(1500) << u"1 day 1 hour"_s << u"1 يوم و 1 ساعة"_s;
        // 11520 minutes are 8 days, split into a week and a day.
        QTest::newRow("11520") << qint64(11520) << u"1 week 1 day"_s << u"1 أسبوع و 1 يوم"_s;
        // 43200 minutes are 30 days and stay in days instead of becoming 4 weeks 2 days.
        QTest::newRow("43200") << qint64(43200) << u"30 days"_s << u"30 يوم"_s;
    }
    void durations()
    {
        QFETCH(qint64, minutes);
        QTEST(formatMinutesAsWords(minutes, false), "english");
        QTEST(formatMinutesAsWords(minutes, true), "arabic");
    }

    void uptimes_data()
    {
        QTest::addColumn<QString>("uptime");
        QTest::addColumn<QString>("text");
        // Only the two largest units are kept, so the 4 hours are dropped.
        QTest::newRow("weeks days hours") << u"3w 2d 4h"_s << u"3 weeks 2 days"_s;
        QTest::newRow("mikrotik") << u"1w2d3h4m5s"_s << u"1 week 2 days"_s;
        // The day and the clock part are summed: 1440 + 150 = 1590 minutes, which is 1 day 2 hours
        // once the last 30 minutes are cut.
        QTest::newRow("both forms add up") << u"1d 02:30:00"_s << u"1 day 2 hours"_s;
        QTest::newRow("seconds only") << u"45s"_s << u"under a minute"_s;
        QTest::newRow("just now") << u"Just now"_s << u"under a minute"_s;
        // A text holding no duration gives an empty string, unlike a real uptime of zero minutes.
        QTest::newRow("dash") << u"-"_s << QString();
        QTest::newRow("words") << u"unknown"_s << QString();
        // A digit run longer than 64 bits saturates rather than wrapping to a negative duration.
        QTest::newRow("long digit run") << u"99999999999999999999999d"_s << formatMinutesAsWords(LLONG_MAX, false);
        // The digits fit in 64 bits here, but 9·10^15 weeks times 10080 minutes does not, so the
        // multiplication has to saturate as well.
        QTest::newRow("huge weeks") << u"9000000000000000w"_s << formatMinutesAsWords(LLONG_MAX, false);
    }
    void uptimes()
    {
        QFETCH(QString, uptime);
        // Despite its name the function returns the finished words, not a number of minutes.
        QTEST(parseUptimeMinutes(uptime, false), "text");
    }

    void uptimeOnlyWhenOnline()
    {
        DeviceStatus s;
        // The uptime stays set while the status changes, so a stale value on an offline device is
        // shown to be withheld.
        s.status = u"offline"_s;
        s.uptime = u"5m"_s;
        QCOMPARE(uptimeText(s, u"en"_s), QString());
        s.status = u"online"_s;
        QCOMPARE(uptimeText(s, u"en"_s), u"5 minutes"_s);
        QCOMPARE(uptimeText(s, u"ar"_s), u"5 دقائق"_s);
    }

    void rates_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("Mb/s") << u"100Mb/s"_s << u"100 Mbps"_s;
        QTest::newRow("gb/s") << u"1 gb/s"_s << u"1 Gbps"_s;
        QTest::newRow("kb/s") << u"10.5kb/s"_s << u"10.5 Kbps"_s;
        QTest::newRow("already") << u"1000 Mbps"_s << u"1000 Mbps"_s;
        // The space goes in before an unfamiliar unit too, and the unit itself is left as it came.
        QTest::newRow("other unit") << u"1Gbps-FD"_s << u"1 Gbps-FD"_s;
        QTest::newRow("word") << u"auto"_s << u"auto"_s;
        // The text is trimmed before the dash is recognised, and a dash means no rate.
        QTest::newRow("dash") << u" - "_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void rates()
    {
        QFETCH(QString, in);
        QTEST(normalizeRateText(in), "out");
    }

    void smallTexts()
    {
        // When both sides end in the same unit it is written once, at the end. A missing side
        // becomes a dash and the unit stays.
        QCOMPARE(formatRatePair(u"130 Mbps"_s, u"65.5Mbps"_s), u"130 / 65.5 Mbps"_s);
        QCOMPARE(formatRatePair(u"130 Mbps"_s, QString()), u"130 / — Mbps"_s);
        QCOMPARE(formatRatePair(u"MCS7"_s, u"MCS5"_s), u"MCS7 / MCS5"_s);
        // A lower-case unit beside a bare number leaves nothing to share, so both sides are shown
        // whole.
        QCOMPARE(formatRatePair(u"130 mbps"_s, u"1"_s), u"130 mbps / 1"_s);
        QCOMPARE(formatRatePair({}, {}), u"—"_s);
        // The direction marks keep the number and unit in left-to-right order inside Arabic text,
        // and the no-break space keeps them on one line.
        QCOMPARE(
            isolateLtr(u"5180 MHz"_s), QString(QChar(0x2066)) + u"5180"_s + QChar(0xA0) + u"MHz"_s + QChar(0x2069));

        // The forms are for one, two, three to ten, and the rest.
        const QStringList clients{u"مشترك واحد"_s, u"مشتركَين"_s, u"مشتركين"_s, u"مشتركاً"_s};
        const auto count = [&](qint64 n) { return arabicCount(n, clients[0], clients[1], clients[2], clients[3]); };
        QCOMPARE(count(1), clients[0]);
        QCOMPARE(count(2), clients[1]);
        QCOMPARE(count(10), u"10 مشتركين"_s);
        QCOMPARE(count(11), u"11 مشتركاً"_s);
        // The last two digits choose the form: 102 ends in 02 and takes the last form with its
        // number, while 103 ends in 03 and takes the few form. Only a plain 1 or 2 goes without a
        // number.
        QCOMPARE(count(102), u"102 مشتركاً"_s);
        QCOMPARE(count(103), u"103 مشتركين"_s);

        const qint64 now = 1'000'000;
        // Below 60 seconds there is no figure. Exactly 60 is the first minute, and 86400 the first
        // day.
        QCOMPARE(formatTimeAgo(now - 59, now, u"en"_s), u"just now"_s);
        QCOMPARE(formatTimeAgo(now - 60, now, u"en"_s), u"1 min ago"_s);
        QCOMPARE(formatTimeAgo(now - 60, now, u"ar"_s), u"منذ دقيقة"_s);
        QCOMPARE(formatTimeAgo(now - 7200, now, u"ar"_s), u"منذ ساعتين"_s);
        QCOMPARE(formatTimeAgo(now - 86400, now, u"en"_s), u"1 d ago"_s);
        // Zero is an unknown time, so no age is shown.
        QCOMPARE(formatTimeAgo(0, now, u"en"_s), QString());
    }

    void problemTexts()
    {
        DeviceStatus s;
        s.status = u"online"_s;
        s.via = u"ping"_s;
        s.snmpState = u"timeout"_s;
        s.apiState = u"closed"_s;
        // SNMP silence is reported ahead of the closed API when both are set.
        QCOMPARE(deviceProblemText(s, u"en"_s), u"SNMP silent — check the community and the switch ACL"_s);
        s.snmpState.clear();
        QCOMPARE(deviceProblemText(s, u"en"_s), u"API off — enable it for model & clients"_s);
        // A device read through its API has no problem to report, even with apiState still saying
        // closed.
        s.via = u"api"_s;
        QCOMPARE(deviceProblemText(s, u"en"_s), QString());
    }
};

// Nothing here draws, so the tests run on a core application without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDeviceRecords)
#include "tst_device_records.moc"
