// The Nano records read whatever the backend sends: missing keys, numbers as texts, odd types.

#include "app/nano/nano_records.h"

#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Parses a fixture into the object the record readers take. A fixture that is no valid JSON, or
// whose top level is no object, ends the run at once through qFatal, so a typo cannot turn into an
// empty record that happens to pass.
JsonObject obj(const char* text)
{
    auto v = parseJson(std::string_view(text));
    if (!v || !v->is_object())
        qFatal("bad fixture: %s", text);
    return v->get_object();
}

} // namespace

class TestNanoRecords : public QObject
{
    Q_OBJECT

private slots:
    // Three kinds of absence are told apart here: a text meant for display falls back to "-", the
    // descriptive texts stay empty, and the numbers behind the display texts stay unset, so that a
    // missing value is not mistaken for a measured 0.
    void emptyFullReadingTakesTheDefaults()
    {
        const NanoReading r = NanoReading::fromJson(JsonObject{});
        QCOMPARE(r.status, u"offline"_s);
        QCOMPARE(r.latency, 0);
        for (const QString& text : {r.signal, r.noiseFloor, r.ccq, r.txRate, r.rxRate, r.etherSpeed})
            QCOMPARE(text, u"-"_s);
        for (const QString& text : {r.mac, r.etherDuplex, r.model, r.firmware, r.ssid, r.apName, r.reason})
            QVERIFY(text.isEmpty());
        QVERIFY(!r.signalDbm && !r.ccqPct && !r.capacityMbps && !r.etherMbps && !r.snrDb && !r.lastOk);
        QCOMPARE(r.age, 0);
        QCOMPARE(r.brand, u"airos"_s);
        // Compares the whole record, so the short form must fall back to the same defaults as the
        // full one, "offline" and "airos" included.
        QCOMPARE(NanoReading::fromShortJson(JsonObject{}), r);
    }

    // The two fields differ in strictness. latency takes a whole number or its text and turns 12.5
    // or true into 0 without rounding; signal_dbm takes fractions too, and stays unset when the
    // value is no number.
    void latencyAndNumbers_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("latency");
        QTest::addColumn<QString>("signal"); // signal_dbm as text, "none" when absent
        QTest::newRow("whole") << u"{\"latency\":12,\"signal_dbm\":-61.5}"_s << qint64(12) << u"-61.5"_s;
        QTest::newRow("text") << u"{\"latency\":\"12\",\"signal_dbm\":\"-61.5\"}"_s << qint64(12) << u"-61.5"_s;
        QTest::newRow("real latency") << u"{\"latency\":12.5,\"signal_dbm\":\"weak\"}"_s << qint64(0) << u"none"_s;
        QTest::newRow("odd") << u"{\"latency\":true,\"signal_dbm\":[1]}"_s << qint64(0) << u"none"_s;
    }
    void latencyAndNumbers()
    {
        QFETCH(QString, json);
        const NanoReading r = NanoReading::fromJson(obj(json.toUtf8().constData()));
        QTEST(r.latency, "latency");
        // An unset signal gets its own word, so a reader that fell back to 0 would show "0" and
        // fail against "none".
        QTEST(r.signalDbm ? QString::number(*r.signalDbm) : u"none"_s, "signal");
    }

    // The short form sends bare numbers and the reader makes the display texts. Signal and rates
    // are rounded to whole numbers, while ccq keeps one decimal when it has one: 95 gives "95%",
    // 95.37 gives "95.4%". A missing tx gives "-", but an eth of 0 is a real answer and reads
    // "Unplugged".
    void shortReadingWritesItsTexts_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("texts"); // signal, ccq, tx, ether
        QTest::addColumn<qint64>("etherMbps");
        QTest::newRow("usual") << u"{\"sig\":-61.6,\"ccq\":95,\"tx\":130.4,\"eth\":100}"_s
                               << QStringList{u"-62"_s, u"95%"_s, u"130 Mbps"_s, u"100Mbps"_s} << qint64(100);
        QTest::newRow("fraction") << u"{\"sig\":\"-70\",\"ccq\":95.37,\"eth\":0}"_s
                                  << QStringList{u"-70"_s, u"95.4%"_s, u"-"_s, u"Unplugged"_s} << qint64(0);
        // Both signs are needed to pin the rule: rounding half up would turn -61.5 into -61, and
        // rounding half to even would turn 2.5 into 2 instead of 3.
        QTest::newRow("halves away from zero")
            << u"{\"sig\":-61.5,\"tx\":2.5,\"eth\":99.5}"_s << QStringList{u"-62"_s, u"-"_s, u"3 Mbps"_s, u"100Mbps"_s}
            << qint64(100);
        // Beyond the 64-bit range: clamped, never an undefined conversion.
        QTest::newRow("out of range") << u"{\"sig\":1e300,\"ccq\":1e300,\"tx\":-1e300,\"eth\":\"1e19\"}"_s
                                      << QStringList{u"9223372036854775807"_s, u"9223372036854775807%"_s,
                                             u"-9223372036854775808 Mbps"_s, u"9223372036854775807Mbps"_s}
                                      << std::numeric_limits<qint64>::max();
    }
    void shortReadingWritesItsTexts()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, texts);
        const NanoReading r = NanoReading::fromShortJson(obj(json.toUtf8().constData()));
        QCOMPARE((QStringList{r.signal, r.ccq, r.txRate, r.etherSpeed}), texts);
        // -1 stands for unset, which keeps a lost value apart from the 0 of an unplugged port.
        QTEST(r.etherMbps.value_or(-1), "etherMbps");
        QCOMPARE(r.latency, 0);
    }

    // A last good reading exists only with its signal: a ccq alone, or a text where the object
    // belongs, leaves lastOk unset. Once sig is there, the other values are optional on their own
    // and age falls back to 0.
    void lastOkNeedsASignal()
    {
        QVERIFY(!NanoReading::fromJson(obj(R"({"last_ok":{"ccq":90}})")).lastOk);
        QVERIFY(!NanoReading::fromJson(obj(R"({"last_ok":"-70"})")).lastOk);
        const auto ok = NanoReading::fromJson(obj(R"({"last_ok":{"sig":"-70"}})")).lastOk;
        QVERIFY(ok);
        QCOMPARE(ok->sig, -70.0);
        QVERIFY(!ok->ccq && !ok->cap && !ok->eth);
        QCOMPARE(ok->age, 0);
        // In the short form the key is "lk". The Ethernet speed is rounded, 99.6 to 100, while the
        // capacity keeps its fraction, 120.5.
        const auto shortOk
            = NanoReading::fromShortJson(obj(R"({"lk":{"sig":-66,"cap":120.5,"eth":99.6,"age":30}})")).lastOk;
        QCOMPARE(shortOk, (NanoLastOk{-66, std::nullopt, 120.5, 100, 30}));
    }

    // Brands are matched exactly: "TP-Link" is not "tplink" and falls back to airos, as an empty
    // text does.
    void brandsLoginsAndFlags()
    {
        QCOMPARE(NanoReading::fromJson(obj(R"({"brand":"TP-Link"})")).brand, u"airos"_s);
        QCOMPARE(NanoReading::fromJson(obj(R"({"brand":""})")).brand, u"airos"_s);
        QCOMPARE(NanoReading::fromJson(obj(R"({"brand":"tplink"})")).brand, u"tplink"_s);
        // Logins use the strict flag, setups the loose one.
        const JsonValue loginsJson = obj(
            R"({"tplink":{"set":"true","username":"admin","port":"8080"},"mikrotik":{"set":true,"has_password":true},"airos":7})");
        const auto logins = NanoBrandLogins::fromJson(&loginsJson);
        // The strict flag refuses the text "true", yet the port next to it is still read from the
        // text "8080": one refused field does not discard the rest of the login.
        QVERIFY(!logins.tplink.set);
        QCOMPARE(logins.tplink.port, 8080);
        QVERIFY(logins.mikrotik.set && logins.mikrotik.hasPassword);
        QCOMPARE(logins.airos, NanoLogin{});
        QVERIFY(NanoConfig::fromJson(obj(R"({"own_login":"true"})")).ownLogin);
        QVERIFY(!NanoConfig::fromJson(obj(R"({"own_login":"TRUE"})")).ownLogin);
    }

    // The placement code belongs to the form: "r" means router in the short form, where the long
    // word "router" is unknown and falls back to nano. The full form takes the long word, and also
    // a port sent as text and a has_password of 1.
    void configsInBothForms()
    {
        const NanoConfig routed = NanoConfig::fromShortJson(obj(R"({"p":"r","ip":"192.168.1.20"})"));
        QCOMPARE(routed.placement, u"router"_s);
        QCOMPARE(routed.nanoIp, u"192.168.1.20"_s);
        QCOMPARE(routed.brand, u"auto"_s);
        QVERIFY(!routed.ownLogin);
        QCOMPARE(NanoConfig::fromShortJson(obj(R"({"p":"router"})")).placement, u"nano"_s);
        const NanoConfig full = NanoConfig::fromJson(obj(
            R"({"placement":"router","nano_ip":"10.0.0.9","brand":"tplink","login_user":"admin","login_port":"8080","has_password":1})"));
        QCOMPARE(full, (NanoConfig{u"router"_s, u"10.0.0.9"_s, u"tplink"_s, false, u"admin"_s, 8080, true}));
    }

    // Presence decides, not content. The empty "model" is there, so it wins over "m"; the null
    // "vendor" counts as missing, so "v" is used.
    void identityPrefersThePresentLongKey()
    {
        const NanoIdentity id
            = NanoIdentity::fromJson(obj(R"({"b":"airos","model":"","m":"LiteBeam","vendor":null,"v":"Ubiquiti"})"));
        QCOMPARE(id, (NanoIdentity{u"airos"_s, QString(), u"Ubiquiti"_s}));
    }

    // A bad entry costs only itself: in each map the entry of the wrong type is dropped and its
    // neighbour stays. The saved addresses are texts, so the number 5 is kept there as "5".
    void snapshotSkipsWrongEntries()
    {
        const NanoSavedLogins n = NanoSavedLogins::fromJson(obj(
            R"({"by_ip":{"10.0.0.2":{"s":"online","sig":-60},"10.0.0.3":"x"},"saved":{"ali":"10.0.0.2","n":5},)"
            R"("cfg":{"ali":{"p":"r","ip":"192.168.1.2"},"bad":[1]},"det":{"10.0.0.2":{"b":"tplink"},"x":1},"logins":[]})"));
        QCOMPARE(n.byIp.keys(), QStringList{u"10.0.0.2"_s});
        QCOMPARE(n.byIp.first().signal, u"-60"_s);
        QCOMPARE(n.saved.value(u"n"_s), u"5"_s);
        QCOMPARE(n.cfg.keys(), QStringList{u"ali"_s});
        QCOMPARE(n.det.keys(), QStringList{u"10.0.0.2"_s});
        QCOMPARE(n.logins, NanoBrandLogins{});
        QCOMPARE(NanoSavedLogins::fromJson(obj(R"({"by_ip":[],"saved":"x"})")), NanoSavedLogins{});
    }

    // A null cfg and a detected value of the wrong type both leave their optional unset. The mode
    // is matched exactly, so "ROUTER" falls back to nano.
    void setupAndDiscovery()
    {
        const SubscriberNanoSetup none
            = SubscriberNanoSetup::fromJson(obj(R"({"cfg":null,"detected":"x","mode":"ROUTER"})"));
        QVERIFY(!none.cfg && !none.detected);
        QCOMPARE(none.mode, u"nano"_s);
        const SubscriberNanoSetup some = SubscriberNanoSetup::fromJson(obj(
            R"({"cfg":{"placement":"router"},"legacy_ip":"10.1.1.1","detected":{"brand":"mikrotik"},"mode":"router"})"));
        QVERIFY(some.cfg && some.cfg->onRouter());
        QCOMPARE(some.detected->brand, u"mikrotik"_s);
        QCOMPARE(some.mode, u"router"_s);

        // Entries of rows that are no objects are skipped, which leaves two of the four, and a row
        // without a status gets "none". Counts follow the whole-number rule of latency: the text
        // "3" is read, the real number 2.0 becomes 0.
        const NanoDiscoveryResult d = NanoDiscoveryResult::fromJson(obj(
            R"({"rows":[{"u":"ali","status":"found"},"x",4,{"u":"omar"}],"counts":{"found":"3","maybe":2.0,"online":9},"devices":2})"));
        QCOMPARE(d.rows.size(), 2);
        QCOMPARE(d.rows[1].status, u"none"_s);
        QCOMPARE(d.found, 3);
        QCOMPARE(d.maybe, 0);
        QCOMPARE(d.online, 9);
        QCOMPARE(d.devices, 2);
        QCOMPARE(NanoDiscoveryResult::fromJson(obj(R"({"rows":{},"counts":[]})")), NanoDiscoveryResult{});
    }

    // A target with an address is keyed by it, so the subscriber's id and name play no part;
    // without one the key is built from both of them. The normalizer trims blanks and strips http
    // or https in any case, keeps a port, and leaves other schemes alone.
    void targetKeysAndAddresses()
    {
        QCOMPARE((NanoTarget{u"orvex"_s, u"10.0.0.2"_s, u"1"_s, u"ali"_s}.key()), u"orvex|ip|10.0.0.2"_s);
        QCOMPARE((NanoTarget{u"el"_s, QString(), u"el-4"_s, u"ali"_s}.key()), u"el|sub|el-4|ali"_s);
        QCOMPARE(normalizeNanoAddress(u"  HTTPS://10.0.0.2 "_s), u"10.0.0.2"_s);
        QCOMPARE(normalizeNanoAddress(u"Http://10.0.0.2:8080"_s), u"10.0.0.2:8080"_s);
        QCOMPARE(normalizeNanoAddress(u"ftp://x"_s), u"ftp://x"_s);
        QCOMPARE(NanoSettings::fromJson(obj(R"({"username":"ubnt","mode":"Router"})")).mode, u"nano"_s);
    }
};

// No GUI is needed, so a core application is enough. The moc output is included below because a
// class with Q_OBJECT defined in a .cpp has no header for moc to work from.
QTEST_GUILESS_MAIN(TestNanoRecords)
#include "tst_nano_records.moc"
