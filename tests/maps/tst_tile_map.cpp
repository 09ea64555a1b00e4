/*
 * Runs the tile source and the map view against a local server and a temporary cache folder, so
 * that fetches and stored bytes can be counted. TileSource::tile answers at once, with a null
 * picture for a tile it does not hold yet, and tileArrived tells when to ask again; the tests
 * follow that order of ask, wait, ask. The camera tests move a TileMapView and record its
 * callbacks, and the drawing test reads pixels from grabs of the view. The waits matter, as
 * arrivals and the end of a move need a running event loop.
 */
#include "app/kit/app_theme.h"
#include "app/maps/ui/tile_map_view.h"
#include "app/maps/ui/tile_source.h"
#include "tests/support/fake_backend.h"
#include "tests/support/scaled_clock.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// Encodes one tile of 256 by 256 pixels in a single colour, so that a pixel read from a drawn map
// shows whether a tile lies there. The buffer has to be open before the image is saved into it.
QByteArray solidPng(const QColor& colour)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Adds up the files in all subfolders too, so the result does not depend on how the cache lays out
// its folders. A folder without files gives 0.
qint64 bytesIn(const QString& folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

// Answers every tile path with a solid picture, counting what it was asked.
void serveTiles(FakeBackend& server, const QColor& colour)
{
    // The picture is encoded once and captured by value, because the responder goes on being
    // called after this function has returned.
    const QByteArray png = solidPng(colour);
    server.setResponder([png](const RecordedRequest& r) -> std::optional<FakeReply> {
        if (r.path.startsWith(u"tiles/"))
            return FakeReply::raw(200, png, "image/png");
        // Status and content type both claim a picture here, so the failure shows only when the
        // bytes are decoded.
        if (r.path.startsWith(u"broken/"))
            return FakeReply::raw(200, "not a picture", "image/png");
        return FakeReply::raw(404, "no", "text/plain");
    });
}

} // namespace

// The map's tiles (network, disk cache, failures) and its camera events and drawing.
class TestTileMap : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points the standard paths at separate test folders, so a run leaves the user's own
    // data and cache alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void acceptsOnlyWebTemplatesWithAllPlaceholders_data()
    {
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<bool>("usable");
        QTest::newRow("https") << u"https://tiles.example/{z}/{x}/{y}.png"_s << true;
        QTest::newRow("subdomain") << u"http://{s}.tiles.example/{z}/{x}/{y}.png"_s << true;
        QTest::newRow("no y") << u"https://tiles.example/{z}/{x}.png"_s << false;
        // This one has all three placeholders and is still refused, because of its scheme.
        QTest::newRow("file") << u"file:///tmp/{z}/{x}/{y}.png"_s << false;
        QTest::newRow("no host") << u"https:///{z}/{x}/{y}.png"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void acceptsOnlyWebTemplatesWithAllPlaceholders()
    {
        QFETCH(QString, tmpl);
        QFETCH(bool, usable);
        QCOMPARE(TileSource::isUsableTemplate(tmpl), usable);
        // forTemplate must agree with isUsableTemplate: it gives a null source exactly for the
        // templates refused above.
        QCOMPARE(TileSource::forTemplate(tmpl) != nullptr, usable);
    }

    void fetchesOnceWithTheProgramsNameThenReadsFromDisk()
    {
        FakeBackend server;
        serveTiles(server, QColor(200, 30, 30));
        QTemporaryDir dir;
        const QString tmpl = server.baseUrl() + u"tiles/{z}/{x}/{y}.png"_s;
        const TileId tile{5, 20, 12};
        {
            // The inner scope destroys this source, and the pictures it holds in memory, before
            // the second one is made. What the second one finds can then come only from the
            // folder.
            TileSource source(tmpl, dir.path());
            QSignalSpy arrived(&source, &TileSource::tileArrived);
            QVERIFY(source.tile(tile).isNull());
            QVERIFY(source.tile(tile).isNull()); // asked twice while on its way: one fetch
            QVERIFY(arrived.wait(5000));
            QCOMPARE(source.tile(tile).size(), QSize(256, 256));
            QCOMPARE(server.count(u"tiles/5/20/12.png"_s), 1);
            QVERIFY(server.last().header("user-agent").startsWith("Orvex Pro"));
            QVERIFY(QFileInfo::exists(source.cacheFileOf(tile)));
        }
        // A new run finds it on disk.
        TileSource again(tmpl, dir.path());
        QSignalSpy arrived(&again, &TileSource::tileArrived);
        // A tile on disk is not returned at once either: the first call gives a null picture and
        // the signal announces it, just as for a tile from the network.
        QVERIFY(again.tile(tile).isNull());
        QVERIFY(arrived.wait(5000));
        QVERIFY(!again.tile(tile).isNull());
        QCOMPARE(again.networkFetches(), 0);
        QCOMPARE(server.count(u"tiles/5/20/12.png"_s), 1);
    }

    void aFailedTileIsNeitherKeptNorAskedAgainAtOnce_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("404") << u"missing"_s;
        QTest::newRow("not a picture") << u"broken"_s;
    }
    void aFailedTileIsNeitherKeptNorAskedAgainAtOnce()
    {
        QFETCH(QString, folder);
        FakeBackend server;
        serveTiles(server, Qt::red);
        QTemporaryDir dir;
        // The folder name picks the failure: serveTiles has no branch for "missing", so it gets
        // the 404, while "broken" gets bytes that are no picture.
        TileSource source(server.baseUrl() + folder + u"/{z}/{x}/{y}.png"_s, dir.path());
        const TileId tile{3, 1, 2};
        QVERIFY(source.tile(tile).isNull());
        QVERIFY(server.waitForRequests(1));
        // The failure is noted when the reply is read; until then and after, no second fetch.
        QVERIFY(QTest::qWaitFor([&] {
            // Asking again on each poll is deliberate: the count of fetches must stay at 1 however
            // often the view wants the tile.
            source.tile(tile);
            return source.networkFetches() == 1 && !QFileInfo::exists(source.cacheFileOf(tile));
        }));
        QTest::qWait(0);
        QVERIFY(source.tile(tile).isNull());
        QCOMPARE(server.count(folder + u"/3/1/2.png"_s), 1);
        QCOMPARE(bytesIn(dir.path()), 0);
    }

    void theDiskCacheStaysWithinItsBound()
    {
        FakeBackend server;
        serveTiles(server, QColor(30, 120, 200));
        QTemporaryDir dir;
        const qint64 one = solidPng(QColor(30, 120, 200)).size();
        // The bound is worth three pictures and eight different tiles are asked for, so the cache
        // has to give some of them up.
        TileSource source(server.baseUrl() + u"tiles/{z}/{x}/{y}.png"_s, dir.path(), one * 3);
        QSignalSpy arrived(&source, &TileSource::tileArrived);
        for (int x = 0; x < 8; ++x)
            source.tile({4, x, 3});
        QVERIFY(QTest::qWaitFor([&] { return arrived.count() == 8; }, 10000));
        // Polled, so the cache may shrink after the last arrival. The check that follows rules out
        // a cache that meets its bound by keeping nothing.
        QVERIFY(QTest::qWaitFor([&] { return bytesIn(dir.path()) <= one * 3; }, 10000));
        QVERIFY(bytesIn(dir.path()) > 0);
    }

    void aDragGivesOneStartAPositionPerMoveAndAnEndAfterTheLastMove()
    {
        ScaledClock clock(2.0);
        TileMapView view;
        view.resize(400, 400);
        int starts = 0, positions = 0, ends = 0;
        view.onMoveStart = [&] { ++starts; };
        view.onPosition = [&](const GeoPoint&, double) { ++positions; };
        QDateTime endedAt;
        view.onMoveEnd = [&] {
            ++ends;
            endedAt = clock.now();
        };
        // Two seconds of dragging, a move every 50 ms.
        QDateTime last;
        for (int i = 0; i < 40; ++i) {
            view.panBy(QPointF(3, 1));
            last = clock.now();
            QVERIFY(QTest::qWaitFor([&] { return clock.now() >= last.addMSecs(50); }));
            // A pause of 50 ms between moves must not end the drag, so 40 moves give one start and
            // no end inside the loop.
            QCOMPARE(ends, 0);
        }
        QVERIFY(view.isMoving());
        QVERIFY(!view.programmaticMove());
        QVERIFY(QTest::qWaitFor([&] { return ends == 1; }));
        QCOMPARE(starts, 1);
        QCOMPARE(positions, 40);
        // The rest is measured from the last move, not from the start: the end has to come at
        // least 240 ms after it on this clock.
        QVERIFY(last.msecsTo(endedAt) >= 240);
        QVERIFY(!view.isMoving());
    }

    void theProgramsOwnMoveIsMarkedUntilTheUserMoves()
    {
        ScaledClock clock(20.0);
        TileMapView view;
        view.resize(300, 300);
        QList<bool> programmaticAtStart;
        int ends = 0;
        // The flag is read inside the callback, since it must already be right when the start is
        // announced.
        view.onMoveStart = [&] { programmaticAtStart.append(view.programmaticMove()); };
        view.onMoveEnd = [&] { ++ends; };
        view.setCamera({33.3, 44.4}, 15);
        QCOMPARE(programmaticAtStart, QList<bool>{true});
        // The pan joins the move already under way: it clears the flag but announces no second
        // start, which is why the list gains its false only with the next pan, after the end.
        view.panBy(QPointF(10, 0));
        QVERIFY(!view.programmaticMove());
        QVERIFY(QTest::qWaitFor([&] { return ends == 1; }));
        view.panBy(QPointF(10, 0));
        QCOMPARE(programmaticAtStart, (QList<bool>{true, false}));
        // A camera set where it already is moves nothing.
        QVERIFY(QTest::qWaitFor([&] { return ends == 2; }));
        // The move before this has to be over first. While it lasted, a further change would
        // announce no start, and the unchanged count would prove nothing.
        view.setCamera(view.centre(), view.zoom());
        QCOMPARE(programmaticAtStart.size(), 2);
    }

    void zoomKeepsThePlaceUnderThePointer()
    {
        TileMapView view;
        view.resize(400, 300);
        view.setCamera({33.3, 44.4}, 12);
        const QPointF pointer(320, 60);
        // The middle of a 400 by 300 view is 200, 150, so the pointer lies 120 pixels right of it
        // and 90 above. Adding that offset to the centre's world pixel gives the place under the
        // pointer.
        const QPointF world = worldPixelOf(view.centre(), 12) + (pointer - QPointF(200, 150));
        const GeoPoint under = geoPointOf(world, 12);
        view.zoomAround(1.5, pointer);
        QCOMPARE(view.zoom(), 13.5);
        const QPointF after = viewPixelOf(under, view.centre(), view.zoom(), QSizeF(400, 300));
        QVERIFY(std::abs(after.x() - pointer.x()) < 1e-6 && std::abs(after.y() - pointer.y()) < 1e-6);
        // A step far too large stops at the greatest zoom instead of going past it.
        view.zoomAround(100, pointer);
        QCOMPARE(view.zoom(), kMapMaxZoom);
    }

    void drawsTilesWithPinsOnTopAndAGridWithoutTiles()
    {
        FakeBackend server;
        serveTiles(server, QColor(200, 30, 30));
        QTemporaryDir dir;
        auto source = std::make_shared<TileSource>(server.baseUrl() + u"tiles/{z}/{x}/{y}.png"_s, dir.path());
        TileMapView view;
        view.resize(300, 300);
        view.setCamera({33.3, 44.4}, 10);
        // The pin stands at the camera's centre, so its tip is at 150, 150 in this 300 by 300
        // view. The pixel at 20, 280 is far from it and shows the ground alone.
        view.setPins({MapPin{{33.3, 44.4}, QColor(0, 0, 255), u"a"_s}});
        // Without tiles: the grid's plain ground, the pin over it.
        QImage plain = view.grab().toImage();
        QVERIFY(plain.pixelColor(20, 280) != QColor(200, 30, 30));
        view.setTileSource(source);
        QSignalSpy arrived(source.get(), &TileSource::tileArrived);
        // Drawing is what makes the view ask for its tiles, so one grab starts the fetches. The
        // wait then grabs afresh on each poll until they show.
        view.grab();
        QVERIFY(
            QTest::qWaitFor([&] { return view.grab().toImage().pixelColor(20, 280) == QColor(200, 30, 30); }, 10000));
        const QImage drawn = view.grab().toImage();
        // The pin's head stands above its tip at the centre.
        const QColor head = drawn.pixelColor(150, 150 - 30);
        QVERIFY2(head.blue() > 200 && head.red() < 80, qPrintable(head.name()));
        // A tap on the pin names it; a tap beside it nothing.
        QSignalSpy tapped(&view, &TileMapView::pinTapped);
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(150, 125));
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(tapped.count(), 1);
        QCOMPARE(tapped.first().first().toString(), u"a"_s);

        // In the dark theme street tiles lie under a shade; imagery shows as it is.
        AppTheme::instance().setLight(false);
        const QColor shaded = view.grab().toImage().pixelColor(20, 280);
        // The second argument marks the tiles as imagery. Source and pictures are the same as
        // before, so a change of colour can come only from the shade.
        view.setTileSource(source, true);
        const QColor imagery = view.grab().toImage().pixelColor(20, 280);
        // The theme is shared by the whole process. It is set back before the checks below,
        // because a failed check leaves the function at once and would leave the dark theme on.
        AppTheme::instance().setLight(true);
        QVERIFY2(shaded.red() > 90 && shaded.red() < 160, qPrintable(shaded.name()));
        QCOMPARE(imagery, QColor(200, 30, 30));
    }
};

// Widgets need a full application object, so this test uses QTEST_MAIN and not the guiless
// variant.
QTEST_MAIN(TestTileMap)
#include "tst_tile_map.moc"
