#include "app/maps/tile_math.h"

#include <QTest>

#include <cmath>

using namespace orvex;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(orvex::GeoPoint)
Q_DECLARE_METATYPE(orvex::TileId)

namespace {

bool near(double a, double b, double tolerance = 1e-6)
{
    return std::abs(a - b) <= tolerance;
}

} // namespace

// The tile map's projection: where places land in the world and in a view, and which tiles a view
// needs, at the poles' limit and across the date line.
class TestTileMath : public QObject
{
    Q_OBJECT

private slots:
    void projectsPlacesOntoTheWorld_data()
    {
        QTest::addColumn<GeoPoint>("point");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("pixel");
        QTest::newRow("null island") << GeoPoint{0, 0} << 0.0 << QPointF(128, 128);
        QTest::newRow("north-west corner") << GeoPoint{kMapMaxLatitude, -180} << 0.0 << QPointF(0, 0);
        QTest::newRow("north pole clamped to the top") << GeoPoint{90, 10} << 2.0 << QPointF(1024 * 190.0 / 360, 0);
        QTest::newRow("south pole clamped to the bottom") << GeoPoint{-90, 0} << 1.0 << QPointF(256, 512);
        QTest::newRow("east edge is the west edge") << GeoPoint{0, 180} << 1.0 << QPointF(0, 256);
        QTest::newRow("longitude past the date line wraps")
            << GeoPoint{0, -181} << 0.0 << QPointF(256 * 359.0 / 360, 128);
        QTest::newRow("several turns") << GeoPoint{0, 900} << 0.0 << QPointF(0, 128);
        QTest::newRow("fractional zoom") << GeoPoint{0, 90} << 0.5
                                         << QPointF(256 * std::sqrt(2.0) * 0.75, 128 * std::sqrt(2.0));
    }
    void projectsPlacesOntoTheWorld()
    {
        QFETCH(GeoPoint, point);
        QFETCH(double, zoom);
        QFETCH(QPointF, pixel);
        const QPointF got = worldPixelOf(point, zoom);
        QVERIFY2(near(got.x(), pixel.x(), 1e-6) && near(got.y(), pixel.y(), 1e-6),
            qPrintable(u"%1, %2"_s.arg(got.x(), 0, 'f', 6).arg(got.y(), 0, 'f', 6)));
    }

    // Back from a pixel: a place survives the round trip at street zoom, x wraps around the
    // world and y stops at the projection's limit.
    void readsPlacesBackFromPixels()
    {
        const GeoPoint town{33.3152234, 44.3661};
        const GeoPoint back = geoPointOf(worldPixelOf(town, 17), 17);
        QVERIFY(near(back.latitude, town.latitude, 1e-9) && near(back.longitude, town.longitude, 1e-9));

        const double world = mapWorldSize(3);
        const GeoPoint east = geoPointOf(QPointF(world + world / 4, world / 2), 3);
        QVERIFY(near(east.longitude, -90) && near(east.latitude, 0));
        QVERIFY(near(geoPointOf(QPointF(-world / 4, 0), 3).longitude, 90));
        QVERIFY(near(geoPointOf(QPointF(0, -500), 3).latitude, kMapMaxLatitude));
        QVERIFY(near(geoPointOf(QPointF(0, world + 500), 3).latitude, -kMapMaxLatitude));
    }

    void findsTheTileOfAPlace_data()
    {
        QTest::addColumn<GeoPoint>("point");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<TileId>("tile");
        QTest::newRow("whole world") << GeoPoint{33.3, 44.4} << 0 << TileId{0, 0, 0};
        QTest::newRow("south-east of null island") << GeoPoint{-0.1, 0.1} << 1 << TileId{1, 1, 1};
        QTest::newRow("town at street zoom") << GeoPoint{33.3152234, 44.3661} << 15 << TileId{15, 20422, 13164};
        QTest::newRow("beyond the north limit") << GeoPoint{89.9, -180} << 3 << TileId{3, 0, 0};
        QTest::newRow("south limit stays in the last row") << GeoPoint{-90, 179.999} << 3 << TileId{3, 7, 7};
        QTest::newRow("date line from the east") << GeoPoint{0, 180} << 2 << TileId{2, 0, 2};
        QTest::newRow("zoom beyond the last") << GeoPoint{0, 0} << 25 << TileId{19, 1 << 18, 1 << 18};
    }
    void findsTheTileOfAPlace()
    {
        QFETCH(GeoPoint, point);
        QFETCH(int, zoom);
        QFETCH(TileId, tile);
        const TileId got = tileOf(point, zoom);
        QVERIFY2(got == tile, qPrintable(u"%1/%2/%3"_s.arg(got.zoom).arg(got.x).arg(got.y)));
    }

    void wrapsTileColumns_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("wrapped");
        QTest::newRow("inside") << 2 << 2 << 2;
        QTest::newRow("one west of the date line") << -1 << 2 << 3;
        QTest::newRow("one east") << 4 << 2 << 0;
        QTest::newRow("two worlds west") << -9 << 2 << 3;
        QTest::newRow("zoom 0") << -3 << 0 << 0;
    }
    void wrapsTileColumns()
    {
        QFETCH(int, x);
        QFETCH(int, zoom);
        QFETCH(int, wrapped);
        QCOMPARE(wrapTileX(x, zoom), wrapped);
    }

    // A view centred on the date line fetches the world's last column for its west half and the
    // first for its east half; rows beyond the poles are not asked for.
    void coversAViewAcrossTheDateLine()
    {
        const QList<TilePlacement> tiles = tilesCovering(GeoPoint{0, 180}, 1, QSizeF(512, 256));
        QCOMPARE(tiles.size(), 4);
        const auto at = [&](int x, int y) -> QRectF {
            for (const TilePlacement& placement : tiles) {
                if (placement.tile == TileId{1, x, y})
                    return placement.target;
            }
            return {};
        };
        QCOMPARE(at(1, 0), QRectF(0, -128, 256, 256));
        QCOMPARE(at(0, 0), QRectF(256, -128, 256, 256));
        QCOMPARE(at(1, 1), QRectF(0, 128, 256, 256));
        QCOMPARE(at(0, 1), QRectF(256, 128, 256, 256));
    }

    void coversAViewAtThePole()
    {
        const QList<TilePlacement> tiles = tilesCovering(GeoPoint{90, 0}, 2, QSizeF(256, 256));
        QVERIFY(!tiles.isEmpty());
        for (const TilePlacement& placement : tiles) {
            QCOMPARE(placement.tile.y, 0);
            QCOMPARE(placement.target.top(), 128.0); // the world's top edge sits at the view's middle
        }
        QCOMPARE(tiles.size(), 2);
    }

    // Between whole zooms the lower zoom's tiles are drawn larger; a view wider than the world
    // shows its single tile side by side.
    void scalesTilesBetweenZoomsAndRepeatsTheWorld()
    {
        const QList<TilePlacement> half = tilesCovering(GeoPoint{0, 0}, 1.5, QSizeF(100, 100));
        QVERIFY(!half.isEmpty());
        for (const TilePlacement& placement : half) {
            QCOMPARE(placement.tile.zoom, 1);
            QVERIFY(near(placement.target.width(), 256 * std::sqrt(2.0)));
        }

        const QList<TilePlacement> wide = tilesCovering(GeoPoint{0, 0}, 0, QSizeF(1000, 200));
        QCOMPARE(wide.size(), 5);
        for (const TilePlacement& placement : wide)
            QCOMPARE(placement.tile, (TileId{0, 0, 0}));
    }

    // A pin just across the date line is drawn beside the centre, not a world away.
    void placesPinsNearestTheCentre()
    {
        const QSizeF view(400, 400);
        const QPointF across = viewPixelOf(GeoPoint{0, -179.9}, GeoPoint{0, 179.9}, 10, view);
        QVERIFY2(near(across.x(), 200 + mapWorldSize(10) * 0.2 / 360, 1e-6), qPrintable(QString::number(across.x())));
        QVERIFY(near(across.y(), 200));
        const QPointF back = viewPixelOf(GeoPoint{0, 179.9}, GeoPoint{0, -179.9}, 10, view);
        QVERIFY(near(back.x(), 200 - mapWorldSize(10) * 0.2 / 360, 1e-6));
        QCOMPARE(viewPixelOf(GeoPoint{10, 20}, GeoPoint{10, 20}, 7, view), QPointF(200, 200));
    }
};

QTEST_GUILESS_MAIN(TestTileMath)
#include "tst_tile_math.moc"
