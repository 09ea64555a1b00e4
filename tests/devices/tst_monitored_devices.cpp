// The page that chooses the watched devices, without widgets: its grouping, its load and the
// switches that change at once, over real HTTP on 127.0.0.1 (a scripted server and the sample
// backend).

#include "app/base/json.h"
#include "app/devices/monitored_devices.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/signed_in_session.h"

#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

const QString kList = u"orvex-api/devices/list.php"_s;
const QString kSet = u"orvex-api/devices/set_alert_monitored.php"_s;

MonitoredDevice deviceOf(const QString& id, const QString& category, bool monitored = true)
{
    MonitoredDevice d;
    d.id = id;
    d.name = u"d"_s + id;
    d.category = category;
    d.alertMonitored = monitored;
    return d;
}

// "help", "h:<key>" and "<id><f if first><l if last>", one per entry.
QStringList shapeOf(const QList<MonitoredEntry>& entries)
{
    QStringList out;
    for (const MonitoredEntry& e : entries) {
        switch (e.kind) {
        case MonitoredEntry::Kind::help:
            out << u"help"_s;
            break;
        case MonitoredEntry::Kind::header:
            out << u"h:"_s + e.title;
            break;
        case MonitoredEntry::Kind::device:
            out << e.device->id + (e.first ? u"f"_s : QString()) + (e.last ? u"l"_s : QString());
            break;
        }
    }
    return out;
}

JsonObject deviceJson(const QString& id, const QString& category, bool monitored)
{
    return JsonObject{{"id", jsonString(id)}, {"name", jsonString(u"d"_s + id)}, {"category", jsonString(category)},
        {"alert_monitored", monitored}};
}

// A link end that the backend also lists among the sectors.
JsonObject twiceListed()
{
    JsonArray sectors{deviceJson(u"1"_s, u"sector"_s, true), deviceJson(u"7"_s, u"link_master"_s, true)};
    JsonArray links{JsonObject{{"master", deviceJson(u"7"_s, u"link_master"_s, true)}, {"slave", nullptr}}};
    return JsonObject{{"towers", JsonArray{}}, {"sectors", sectors}, {"links", links}};
}

QList<bool> flagsOf(const MonitoredDevicesState& state, const QString& id)
{
    QList<bool> out;
    for (const MonitoredDevice& d : state.devices())
        if (d.id == id)
            out << d.alertMonitored;
    return out;
}

} // namespace

class TestMonitoredDevices : public QObject
{
    Q_OBJECT

private slots:
    void groupsInKeyOrder_data()
    {
        QTest::addColumn<QList<MonitoredDevice>>("devices");
        QTest::addColumn<QStringList>("shape");
        QTest::newRow("none") << QList<MonitoredDevice>{} << QStringList{u"help"_s};
        QTest::newRow("one alone has both ends")
            << QList<MonitoredDevice>{deviceOf(u"1"_s, u"switch"_s)} << QStringList{u"help"_s, u"h:switch"_s, u"1fl"_s};
        // An unknown or empty category is a sector; links follow the sectors within their group.
        QTest::newRow("mixed") << QList<MonitoredDevice>{deviceOf(u"1"_s, u"switch"_s), deviceOf(u"2"_s, u"sector"_s),
            deviceOf(u"3"_s, u"ap"_s), deviceOf(u"4"_s, QString()), deviceOf(u"5"_s, u"link_slave"_s),
            deviceOf(u"6"_s, u"link_master"_s), deviceOf(u"7"_s, u"link_master"_s)}
                               << QStringList{u"help"_s, u"h:sector"_s, u"2f"_s, u"3"_s, u"4l"_s, u"h:link_master"_s,
                                      u"6f"_s, u"7l"_s, u"h:link_slave"_s, u"5fl"_s, u"h:switch"_s, u"1fl"_s};
    }
    void groupsInKeyOrder()
    {
        QFETCH(QList<MonitoredDevice>, devices);
        QFETCH(QStringList, shape);
        QCOMPARE(shapeOf(monitoredEntries(devices)), shape);
        QCOMPARE(monitoredCategoryLabel(u"ap"_s), "monitored_cat_sector");
        QCOMPARE(monitoredCategoryLabel(u"link_slave"_s), "monitored_cat_link_slave");
    }

    // The switch changes at once and goes back when refused; every row of the id follows; a
    // second tap while one runs sends nothing; the body is JSON in the order the backend reads.
    void switchesChangeAtOnceAndGoBackWhenRefused()
    {
        ScaledClock clock(100);
        FakeBackend backend;
        auto client = BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; });
        MonitoredDevicesState state([client] { return client; });
        backend.enqueue(kList, FakeReply::success(twiceListed()));
        QCoro::waitFor(state.load());
        QVERIFY(!state.loading() && state.error().isEmpty());
        QCOMPARE(state.devices().size(), 3);
        const MonitoredDevice seven = state.devices().at(1);

        backend.enqueue(kSet, FakeReply::failure(u"Device is locked"_s, 422).after(std::chrono::milliseconds(2000)));
        auto refused = state.toggleMonitored(seven, false);
        QCOMPARE(flagsOf(state, u"7"_s), (QList<bool>{false, false}));
        QVERIFY(state.isBusy(u"7"_s));
        QCoro::waitFor(state.toggleMonitored(seven, false));
        QCoro::waitFor(std::move(refused));
        QCOMPARE(backend.count(kSet), 1);
        QCOMPARE(flagsOf(state, u"7"_s), (QList<bool>{true, true}));
        QVERIFY(!state.isBusy(u"7"_s));
        const RecordedRequest sent = backend.requestsTo(kSet).first();
        QVERIFY(sent.header("Content-Type").startsWith("application/json"));
        QCOMPARE(sent.body, QByteArray(R"({"device_id":"7","monitored":false})"));

        // Success without a data object is a refusal too.
        backend.enqueue(kSet, FakeReply::json(JsonObject{{"status", "success"}}));
        QCoro::waitFor(state.toggleMonitored(seven, false));
        QCOMPARE(flagsOf(state, u"7"_s), (QList<bool>{true, true}));
        backend.enqueue(kSet, FakeReply::success());
        QCoro::waitFor(state.toggleMonitored(seven, false));
        QCOMPARE(flagsOf(state, u"7"_s), (QList<bool>{false, false}));
        QCOMPARE(flagsOf(state, u"1"_s), (QList<bool>{true}));

        // A failed load keeps the devices and tells why.
        backend.enqueue(kList, FakeReply::failure(u"Backend down"_s, 500));
        QCoro::waitFor(state.load());
        QCOMPARE(state.error(), u"Backend down"_s);
        QCOMPARE(state.devices().size(), 3);
    }

    // The sample backend keeps the flag: a new page shows what the last one switched.
    void theSampleBackendKeepsTheFlag()
    {
        ScaledClock clock(100);
        sample::SampleBackend sample(sample::SampleBackend::Options{});
        QVERIFY(sample.start() != 0);
        auto client = signedInSession(sample.baseUrl(), u"manager"_s, u"manager123"_s).client;
        MonitoredDevicesState first([client] { return client; });
        QCoro::waitFor(first.load());
        QVERIFY(first.error().isEmpty());
        QVERIFY(first.devices().size() > 4);
        const MonitoredDevice target = first.devices().first();
        QVERIFY(target.alertMonitored);
        QCoro::waitFor(first.toggleMonitored(target, false));

        MonitoredDevicesState second([client] { return client; });
        QCoro::waitFor(second.load());
        QCOMPARE(flagsOf(second, target.id), (QList<bool>{false}));
    }
};

QTEST_GUILESS_MAIN(TestMonitoredDevices)
#include "tst_monitored_devices.moc"
