/*
 * Sends LocationsApi requests to a FakeBackend with scripted replies and checks both directions:
 * the value read from the reply, and the method, fields or query the server recorded.
 * QCoro::waitFor runs a request to its end before the test goes on, so the recorded request is
 * there to be inspected. The key and map tests need no server: they pass plain values to
 * locationUsernameOf, debtorsMapView and debtLevelOf and compare what comes back.
 */
#include "app/maps/debtors_map.h"
#include "app/maps/locations_api.h"
#include "tests/support/fake_backend.h"

#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

// The locations requests as the backend reads them, against a scripted server, and the pure rules
// of the places: the key a place is saved under and what the debtors map shows.
class TestLocationsApi : public QObject
{
    Q_OBJECT

private slots:
    void readsTheUserNamesOfEachReplyShape_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("names");
        // The record calls itself "x", a name no row expects, so the names must come from the keys
        // of the map and not from the records.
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
        // The order of the names is not under test, so they are sorted first; a row must therefore
        // list its names in ascending order.
        got.sort();
        QCOMPARE(got, names);
        const auto request = backend.requestsTo(u"orvex-api/locations/list.php"_s).last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.field(u"router_id"_s), u"7"_s);
    }
    // The save sends 7 decimals and the accuracy with one only when known; the route names no
    // router (6 decimals); the delete is a form with the router and the user name.
    void requestsCarryTheirFieldsInTheirEncodings()
    {
        FakeBackend backend;
        const JsonValue saved = *parseJson(QByteArray(R"({"location": {"username": "ali", "latitude": 33.1234567,
            "longitude": 44.7654321, "accuracy_m": 0, "landmark": "gate", "source": "map"}})"));
        backend.setDefault(u"orvex-api/locations/save.php"_s, FakeReply::success(saved));
        backend.setDefault(u"orvex-api/locations/delete.php"_s, FakeReply::success());
        // The middle point gives its longitude as the string "44.12". It has to be read as a
        // number: three points are expected below, the second at 33.15, 44.12.
        backend.setDefault(u"orvex-api/locations/route.php"_s,
            FakeReply::success(*parseJson(QByteArray(R"({"points": [[33.1, 44.1], [33.15, "44.12"], [33.2, 44.2]],
                "distance_m": 1520.4, "duration_s": 190})"))));
        const LocationsApi api(BackendClient::configure(backend.baseUrl(), [] { return u"t"_s; }));

        // The user name goes in with spaces around it and must arrive as "ali". Latitude
        // 33.12345674 rounds to 33.1234567 on the way out.
        const auto first = QCoro::waitFor(
            api.saveLocation(u"el-3"_s, u" ali "_s, {33.12345674, 44.7654321, std::nullopt, u"gate"_s, u"map"_s}));
        QVERIFY(first.isSuccess());
        QCOMPARE(first.value()->accuracy, std::nullopt); // 0 reads as unknown
        QVERIFY(QCoro::waitFor(api.saveLocation(u"7"_s, u"ali"_s, {33.1, 44.2, 4.26, {}, u"gps"_s})).isSuccess());
        const auto saves = backend.requestsTo(u"orvex-api/locations/save.php"_s);
        // Comparing the whole list also proves what is absent: with no accuracy given there is no
        // accuracy_m field, not even an empty one.
        QCOMPARE(saves[0].fields(),
            (QStringList{u"router_id=el-3"_s, u"username=ali"_s, u"latitude=33.1234567"_s, u"longitude=44.7654321"_s,
                u"landmark=gate"_s, u"source=map"_s}));
        QCOMPARE(saves[1].field(u"accuracy_m"_s), u"4.3"_s);
        QCOMPARE(saves[1].field(u"latitude"_s), u"33.1000000"_s);

        QVERIFY(QCoro::waitFor(api.deleteLocation(u"7"_s, u"ali"_s)).isSuccess());
        const auto del = backend.requestsTo(u"orvex-api/locations/delete.php"_s).last();
        QCOMPARE(del.method, QByteArray("POST"));
        QCOMPARE(del.fields(), (QStringList{u"router_id=7"_s, u"username=ali"_s}));

        const auto road = QCoro::waitFor(api.route({33.1, 44.1}, {33.2, 44.2}));
        // Success and a road are two checks: the value can be empty, and it is dereferenced below.
        QVERIFY(road.isSuccess() && road.value());
        QCOMPARE(road.value()->points.size(), 3);
        QCOMPARE(road.value()->points[1], (GeoPoint{33.15, 44.12}));
        QCOMPARE(road.value()->distanceMeters, 1520.4);
        const auto asked = backend.requestsTo(u"orvex-api/locations/route.php"_s).last();
        QCOMPARE(asked.method, QByteArray("GET"));
        QCOMPARE(asked.queryValue(u"from_lat"_s), u"33.100000"_s);
        QCOMPARE(asked.queryValue(u"to_lng"_s), u"44.200000"_s);
        QVERIFY(!asked.query.hasQueryItem(u"router_id"_s));
    }

    void theKeyAPlaceIsSavedUnder_data()
    {
        QTest::addColumn<QString>("routerId");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("key");
        QTest::newRow("own router, trimmed") << u"7"_s << u" ali~2 "_s << u"ali~2"_s;
        // On an el- router a tilde with digits at the end is dropped, unless the full name is
        // itself in that router's located set. Router 7 has no such rule, so ali~2 above keeps its
        // suffix.
        QTest::newRow("EarthLink, suffix dropped") << u"el-3"_s << u"omar~15"_s << u"omar"_s;
        QTest::newRow("EarthLink, located as it is") << u"el-3"_s << u"zaid~4"_s << u"zaid~4"_s;
        QTest::newRow("EarthLink, tilde inside kept") << u"el-3"_s << u"a~b"_s << u"a~b"_s;
        // The set belongs to el-3 and says nothing about el-9, so zaid~4 counts as not located
        // here and loses its suffix.
        QTest::newRow("other router's set") << u"el-9"_s << u"zaid~4"_s << u"zaid"_s;
    }
    void theKeyAPlaceIsSavedUnder()
    {
        QFETCH(QString, routerId);
        QFETCH(QString, username);
        QFETCH(QString, key);
        const std::optional<LocatedSet> located = LocatedSet{u"el-3"_s, {u"zaid~4"_s}, true};
        QCOMPARE(locationUsernameOf(located, routerId, username), key);
    }

    // Search, order and counts of the debtors map, and the colour bands of what is owed.
    void whatTheDebtorsMapShows()
    {
        // The places differ in latitude alone, so seen from 33.0, 44.0 a larger latitude is a
        // larger distance.
        const auto place = [](double lat) { return SubscriberLocation{{}, lat, 44.0, {}, {}, {}, {}}; };
        const QHash<QString, SubscriberLocation> places{
            {u"near"_s, place(33.001)}, {u"far"_s, place(33.1)}, {u"mid"_s, place(33.05)}, {u"elsu"_s, place(33.2)}};
        // elsu~3 has no place under its own name; it is found through its second field, elsu. The
        // last person has no place at all and is there for the counts.
        const QList<MapPerson> people{{u"far"_s, {}, u"Far Ali"_s, {}, 90000}, {u"near"_s, {}, u"Near"_s, {}, 10000},
            {u"mid"_s, {}, u"Mid"_s, {}, 40000}, {u"elsu~3"_s, u"elsu"_s, u"Suffixed"_s, {}, 0},
            {u"nowhere"_s, {}, u"Ali Nowhere"_s, {}, 5000}};
        const auto names = [](const DebtorsMapView& v) {
            QStringList out;
            for (const MapEntry& e : v.located)
                out << e.person.username;
            return out;
        };
        DebtorsMapView highest = debtorsMapView(people, places, {}, MapOrder::highest, std::nullopt);
        QCOMPARE(names(highest), (QStringList{u"far"_s, u"mid"_s, u"near"_s, u"elsu~3"_s}));
        // All five people match an empty search, but four are drawn. The debt on the map is 90000
        // + 10000 + 40000 + 0; the 5000 of the person without a place is left out.
        QCOMPARE(highest.matching, 5);
        QCOMPARE(highest.withoutPlace, 1);
        QCOMPARE(highest.debtOnMap, 140000);
        // Without a position nearest first is highest first.
        QCOMPARE(names(debtorsMapView(people, places, {}, MapOrder::nearest, std::nullopt)), names(highest));
        QCOMPARE(names(debtorsMapView(people, places, {}, MapOrder::nearest, GeoPoint{33.0, 44.0})),
            (QStringList{u"near"_s, u"mid"_s, u"far"_s, u"elsu~3"_s}));
        // The search is trimmed and ignores case. It finds "Far Ali" and "Ali Nowhere": matching
        // counts both, while the list holds just the one with a place.
        const DebtorsMapView found = debtorsMapView(people, places, u" ali "_s, MapOrder::highest, std::nullopt);
        QCOMPARE(names(found), QStringList{u"far"_s});
        QCOMPARE(found.matching, 2);
        QCOMPARE(found.withoutPlace, 1);

        // The amounts sit on the edges of the bands: 75000 is the first high one, since 74999 is
        // medium. A debt of 1 already counts as low, while nothing owed and an unknown debt share
        // the clear band.
        QCOMPARE(debtLevelOf(75000), DebtLevel::high);
        QCOMPARE(debtLevelOf(74999), DebtLevel::medium);
        QCOMPARE(debtLevelOf(30000), DebtLevel::medium);
        QCOMPARE(debtLevelOf(1), DebtLevel::low);
        QCOMPARE(debtLevelOf(0), DebtLevel::clear);
        QCOMPARE(debtLevelOf(std::nullopt), DebtLevel::clear);
    }
};

QTEST_GUILESS_MAIN(TestLocationsApi)
#include "tst_locations_api.moc"
