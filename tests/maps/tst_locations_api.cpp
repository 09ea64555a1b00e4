#include "app/maps/locations_api.h"
#include "tests/support/fake_backend.h"

#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

// The located user names of a router from the backend's locations list, against a scripted server.
class TestLocationsApi : public QObject
{
    Q_OBJECT

private slots:
    void readsTheUserNamesOfEachReplyShape_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("names");
        const QByteArray record = R"({"username": "x", "latitude": 33.3, "longitude": 44.4})";
        QTest::newRow("under locations") << R"({"locations": {"ali": )" + record + R"(, "omar": )" + record + "}}"
                                         << QStringList{u"ali"_s, u"omar"_s};
        QTest::newRow("bare map") << R"({"ali": )" + record + "}" << QStringList{u"ali"_s};
        QTest::newRow("none located") << QByteArray(R"({"locations": {}})") << QStringList();
        QTest::newRow("empty data") << QByteArray("{}") << QStringList();
    }
    void readsTheUserNamesOfEachReplyShape()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, names);
        FakeBackend backend;
        backend.setDefault(u"orvex-api/locations/list.php"_s, FakeReply::success(*parseJson(data)));
        const LocationsApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));

        const auto result = QCoro::waitFor(api.listLocations(u"7"_s));

        QVERIFY(result.isSuccess());
        QStringList got = result.value();
        got.sort();
        QCOMPARE(got, names);
        const auto request = backend.requestsTo(u"orvex-api/locations/list.php"_s).last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.field(u"router_id"_s), u"7"_s);
    }
};

QTEST_GUILESS_MAIN(TestLocationsApi)
#include "tst_locations_api.moc"
