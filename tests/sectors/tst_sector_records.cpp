// The sector tool's records from the backend's JSON: defaults of an empty reply, the lenient
// readers' cases, the maps in the reply's order and the scan comparison.

#include "app/sectors/sector_records.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Every literal handed to this helper has to be a valid JSON object: the parse result is
// dereferenced and taken as an object without a check.
JsonObject parsed(const char* text)
{
    return parseJson(std::string_view(text))->as_object();
}

} // namespace

class TestSectorRecords : public QObject
{
    Q_OBJECT

private slots:
    void emptyDiagnosisTakesItsDefaults()
    {
        // Missing plain fields fall back to a value, such as health 0, while missing readings like
        // the noise floor stay empty optionals. A caller can therefore tell "not reported" from a
        // real figure.
        const SectorDiagnosis d = SectorDiagnosis::fromJson(JsonObject{});
        QCOMPARE(d.health, 0);
        QCOMPARE(d.brand, u"mikrotik"_s);
        QVERIFY(d.iface.name.isEmpty());
        QCOMPARE(d.iface.frequency, 0);
        QVERIFY(d.findings.isEmpty() && d.clients.isEmpty() && d.history.isEmpty() && d.tower.isEmpty());
        QVERIFY(!d.lastScan && !d.activeJob && !d.plan);
        QVERIFY(d.nfReal);
        QVERIFY(!d.noiseFloor);
        QVERIFY(!d.registeredClients);
    }

    // Each row gives one reply and the four values expected from it. Fields that a row's JSON
    // leaves out still get compared, against their defaults: health 0, brand mikrotik, nfReal
    // true, cached false.
    void readersFollowTheirRules_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("health");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<bool>("nfReal");
        QTest::addColumn<bool>("cached");
        QTest::newRow("health as text") << QByteArray(R"({"health":"87"})") << qint64(87) << u"mikrotik"_s << true
                                        << false;
        // Fractions are cut off, not rounded: 87.9 gives 87, where rounding would give 88.
        QTest::newRow("health truncated")
            << QByteArray(R"({"health":87.9})") << qint64(87) << u"mikrotik"_s << true << false;
        QTest::newRow("health not a number")
            << QByteArray(R"({"health":"n/a"})") << qint64(0) << u"mikrotik"_s << true << false;
        QTest::newRow("negative text") << QByteArray(R"({"health":"-3"})") << qint64(-3) << u"mikrotik"_s << true
                                       << false;
        // The brand is matched with its case, so only the lower-case spelling in the next row
        // counts as ubnt.
        QTest::newRow("UBNT in capitals is MikroTik")
            << QByteArray(R"({"brand":"UBNT"})") << qint64(0) << u"mikrotik"_s << true << false;
        QTest::newRow("ubnt") << QByteArray(R"({"brand":"ubnt","cached":"1"})") << qint64(0) << u"ubnt"_s << true
                              << true;
        // The two flags follow opposite rules. nf_real is true unless the reply holds the JSON
        // false, while cached is false unless it holds an accepted form of true, here the text
        // "true".
        QTest::newRow("nf_real false only for false")
            << QByteArray(R"({"suspicion":{"nf_real":false},"cached":"true"})") << qint64(0) << u"mikrotik"_s << false
            << true;
        // The number 0 is not the JSON false, so nfReal stays true; the number 2 is no accepted
        // form of true, so cached stays false.
        QTest::newRow("nf_real 0 stays true")
            << QByteArray(R"({"suspicion":{"nf_real":0},"cached":2})") << qint64(0) << u"mikrotik"_s << true << false;
        // A value of the wrong type is treated like a missing one, so the other fields remain
        // readable and nothing fails.
        QTest::newRow("objects of the wrong shape")
            << QByteArray(R"({"suspicion":[1],"iface":"wlan1","findings":{"a":1},"monitor":7})") << qint64(0)
            << u"mikrotik"_s << true << false;
    }
    void readersFollowTheirRules()
    {
        QFETCH(QByteArray, json);
        const SectorDiagnosis d = SectorDiagnosis::fromJson(parsed(json.constData()));
        // QTEST looks up the expected value by column name, so these strings have to match the
        // columns added in the data function.
        QTEST(d.health, "health");
        QTEST(d.brand, "brand");
        QTEST(d.nfReal, "nfReal");
        QTEST(d.cached, "cached");
    }

    void nestedRecordsAndTheirEdges()
    {
        const SectorDiagnosis d = SectorDiagnosis::fromJson(parsed(R"({
            "monitor": {"noise_floor": -96, "down_capacity": "87.5"},
            "clients": [{"name": "a"}, {"name": "b", "diag": {"sev": null}}, {"diag": {"sev": "warning",
                "notes": ["weak", null]}}, 5],
            "findings": [{"id": "f1", "fix": {"id": "x", "props": {"z": 1, "a": "2", "m": null},
                "old": {"z": null, "a": "1"}, "params": {"txpower": "17"}}}, {"id": "f2", "fix": "no"}],
            "fix_all": {"fix_ids": ["x", 7], "params": {"txpower": "x"}},
            "active_job": {"id": "j"},
            "history": [{"id": "4", "props": {"b": "1", "a": "2"}, "can_revert": "1"}]
        })"));
        // Both figures sit under "monitor" in the reply but directly on the diagnosis here; the
        // capacity also shows that decimal text is read as a number.
        QCOMPARE(*d.noiseFloor, -96);
        QCOMPARE(*d.downCapacity, 87.5);
        QCOMPARE(d.clients.size(), 3); // the number is no object
        // A client without "diag" and one whose "sev" is null both end up as "ok".
        QCOMPARE(d.clients[0].sev, u"ok"_s);
        QCOMPARE(d.clients[1].sev, u"ok"_s);
        QCOMPARE(d.clients[2].sev, u"warning"_s);
        // A null note becomes an empty string instead of being dropped, so the list keeps its
        // length and positions.
        QCOMPARE(d.clients[2].notes, (QStringList{u"weak"_s, QString()}));
        QVERIFY(!d.clients[0].snr);
        const SectorFix& fix = *d.findings[0].fix;
        // The reply's order, not the keys' order.
        QCOMPARE(fix.props, (TextMap{{u"z"_s, u"1"_s}, {u"a"_s, u"2"_s}, {u"m"_s, QString()}}));
        // The old values keep null as nullopt, whereas the new ones above turn it into an empty
        // string. Code that merges the two map types would lose that difference.
        QCOMPARE(fix.old, (OptionalTextMap{{u"z"_s, std::nullopt}, {u"a"_s, u"1"_s}}));
        // Parameters stay text until asked for: "17" gives 17, and the unreadable "x" on the next
        // line gives 0.
        QCOMPARE(sectorjson::wholeNumberIn(fix.params, u"txpower"_s), 17);
        QCOMPARE(sectorjson::wholeNumberIn(d.params, u"txpower"_s), 0);
        QVERIFY(!d.findings[1].fix);
        // Ids are kept as text, so the number 7 in the reply becomes "7".
        QCOMPARE(d.fixIds, (QStringList{u"x"_s, u"7"_s}));
        QVERIFY(d.activeJob->isRunning()); // no state: running
        QVERIFY(d.activeJob->errorMessage.isEmpty());
        QVERIFY(d.activeJob->applied);
        QCOMPARE(d.history[0].id, 4);
        QVERIFY(d.history[0].canRevert);
        QCOMPARE(d.history[0].props.first().first, u"b"_s);
    }

    void jobsAndScans()
    {
        const SectorFixJob job = SectorFixJob::fromJson(
            parsed(R"({"state":"error","applied":"false","error":{"message":"No route"},"result":{"k":1}})"));
        QVERIFY(job.isFailed());
        QVERIFY(!job.isRunning());
        QVERIFY(job.applied); // only the JSON false
        QCOMPARE(job.errorMessage, u"No route"_s);
        // Counterpart to the text "false" above, which leaves applied true: the bare JSON false is
        // what clears it.
        QVERIFY(!SectorFixJob::fromJson(parsed(R"({"state":"done","applied":false})")).applied);
        QVERIFY(SectorFixJob::fromJson(parsed(R"({"state":"applying"})")).isRunning());
        // An array in place of the job object gives a default record. Its empty state counts as
        // running, so isRunning alone does not prove that the backend knows the job.
        const SectorFixJob missing = parseJobReply(parsed(R"({"job":[]})"));
        QVERIFY(missing.id.isEmpty() && missing.state.isEmpty() && missing.isRunning());

        const SectorScan scan = SectorScan::fromJson(parsed(R"({
            "tower_free": [5180, "5200", "x", 5220.7], "failed": {"5180": "1700", "x": 5},
            "scope": "", "aps": [{"lo": 5170}],
            "ranking": [{"freq": 5180, "hits": [{"lo": 5170, "hi": 5190, "signal": -60}], "use": null}],
            "recommendation": {"change": 1, "freq": "5200"}})"));
        // Unreadable entries stay in the list as 0, so four inputs give four results; 5220.7 is
        // cut to 5220.
        QCOMPARE(scan.towerFree, (QList<qint64>{5180, 5200, 0, 5220}));
        // Here an unreadable entry is dropped instead: the key "x" is no frequency, which leaves
        // only the pair 5180 and 1700.
        QCOMPARE(scan.failed, (QList<std::pair<qint64, qint64>>{{5180, 1700}}));
        QCOMPARE(scan.scope, u"full"_s);
        // A missing signal reads as -100, not 0.
        QCOMPARE(scan.aps[0].signal, -100);
        // The reply gives 5170 and 5190 for this hit, yet both edges stay at 0; of the three
        // figures only the signal is taken over.
        QCOMPARE(scan.ranking[0].hits[0].lo, 0.0);
        QCOMPARE(scan.ranking[0].hits[0].hi, 0.0);
        QCOMPARE(scan.ranking[0].hits[0].signal, -60);
        QVERIFY(!scan.ranking[0].use);
        QVERIFY(scan.change);
        QCOMPARE(*scan.freq, 5200);

        // Compared by what the screen shows of it, not by every figure.
        SectorScan other = scan;
        // The score takes no part in the comparison, so a change from its old value to 99 still
        // counts as the same scan.
        other.ranking[0].score = 99;
        QVERIFY(scan.sameAs(other));
        other.ranking[0].towerClash = true;
        QVERIFY(!scan.sameAs(other));
        // Starting again from the original matters: the tower clash set above would already make
        // the scans differ and hide whether towerFree is compared.
        other = scan;
        other.towerFree.append(5300);
        QVERIFY(!scan.sameAs(other));
    }

    void repliesOfTheActions()
    {
        QVERIFY(!parseCachedDiagnosis(parsed(R"({"none":true})")));
        // Only the JSON true under "none" means that nothing is stored. The text "1" does not,
        // although other flags accept it, and even an empty object gives a diagnosis.
        QVERIFY(parseCachedDiagnosis(parsed(R"({"none":"1","health":5})")));
        QVERIFY(parseCachedDiagnosis(parsed(R"({})")));
        QCOMPARE(parseJobId(parsed(R"({"job_id":42})")), u"42"_s);
        QVERIFY(parseJobId(parsed(R"({})")).isEmpty());
    }

    void sectorsPage()
    {
        const SectorsPage page = SectorsPage::fromJson(parsed(R"({
            "sectors": [{"id": 7, "brand": "ubnt", "capacity": "87.5", "health": "90", "busy": "1",
                "clients": "12"}, 3, {"brand": "Ubnt", "busy": "yes", "health": null}],
            "overview": {"running": "1", "done": "2", "total": 5, "started_at": 100}, "now": "x"})"));
        // The array has three entries, but the bare 3 is no object and is skipped, so index 1 is
        // the "Ubnt" sector.
        QCOMPARE(page.sectors.size(), 2);
        QCOMPARE(page.sectors[0].id, u"7"_s);
        QVERIFY(page.sectors[0].isUbnt());
        QCOMPARE(*page.sectors[0].capacity, 87.5);
        QCOMPARE(*page.sectors[0].health, 90);
        QCOMPARE(page.sectors[0].clients, 12);
        QVERIFY(page.sectors[0].busy);
        QVERIFY(!page.sectors[1].isUbnt());
        // "yes" is no accepted form of true, unlike the "1" of the first sector.
        QVERIFY(!page.sectors[1].busy);
        QVERIFY(!page.sectors[1].health);
        QVERIFY(page.overview->running);
        QCOMPARE(page.overview->done, 2);
        QCOMPARE(page.now, 0);
        // An overview of the wrong type gives no overview at all, not one filled with zeros.
        QVERIFY(!SectorsPage::fromJson(parsed(R"({"overview":[],"sectors":{}})")).overview);
    }
};

// The tests need no window system, so the application is started without a GUI.
QTEST_GUILESS_MAIN(TestSectorRecords)
#include "tst_sector_records.moc"
