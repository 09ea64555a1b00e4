// One frame of the map with 2,000 pins over tiles already decoded: after a pan step of a drag and
// after a quarter zoom step of the wheel, painted offscreen at the debtors map's size. Each must
// stay under 16 ms.

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/maps/ui/tile_map_view.h"
#include "app/maps/ui/tile_source.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace orvex;

namespace {

const QSize kView(480, 560);
constexpr GeoPoint kTown{33.3152, 44.3661};
constexpr int kPins = 2000;

// The tile files, source, view and target image that both timings share. `dir` is declared first,
// so it is destroyed last and the cached files outlive the view and this reference to the source.
struct MapBench
{
    QTemporaryDir dir;
    std::shared_ptr<TileSource> tiles;
    std::unique_ptr<TileMapView> view;
    QImage frame{kView, QImage::Format_ARGB32_Premultiplied};

    MapBench()
    {
        // Nothing answers on port 9: every tile comes from the disk cache written here.
        tiles = std::make_shared<TileSource>(QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"), dir.path());
        QImage tile(256, 256, QImage::Format_RGB32);
        // Six levels of 9 by 9 tiles, 486 files. At one level they span 2304 px each way around
        // the town, against a view of 480 by 560.
        for (int z = 11; z <= 16; ++z) {
            const TileId centre = tileOf(kTown, z);
            for (int dx = -4; dx <= 4; ++dx) {
                for (int dy = -4; dy <= 4; ++dy) {
                    // The sum stays positive (lowest 11 * 40 - 28 - 12 = 400, hue 40), so the
                    // remainder is a valid hue, and neighbouring tiles differ in colour.
                    tile.fill(QColor::fromHsv((z * 40 + dx * 7 + dy * 3) % 360, 30, 235));
                    const TileId t{z, centre.x + dx, centre.y + dy};
                    // QImage::save does not create missing folders.
                    QDir().mkpath(QFileInfo(tiles->cacheFileOf(t)).absolutePath());
                    tile.save(tiles->cacheFileOf(t), "PNG");
                }
            }
        }
        view = std::make_unique<TileMapView>();
        view->resize(kView);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        view->setTileSource(tiles);
        // A fixed seed gives the same pins in every run, so figures can be compared.
        QRandomGenerator random(7);
        QList<MapPin> pins;
        const QColor colours[]
            = {QColor(0xE5, 0x39, 0x35), QColor(0xFB, 0x8C, 0x00), QColor(0xFD, 0xD8, 0x35), QColor(0x22, 0xC5, 0x5E)};
        for (int i = 0; i < kPins; ++i) {
            // Each offset lies between -0.035 and 0.03499 degrees: a draw of 0 puts the latitude
            // at 33.2802.
            pins.append(MapPin{{kTown.latitude + (random.bounded(7000) - 3500) / 100000.0,
                                   kTown.longitude + (random.bounded(7000) - 3500) / 100000.0},
                colours[i % 4], QString::number(i)});
        }
        view->setPins(pins);
        // Nine stops, 13 to 15. Steps of 0.25 add up exactly in binary, and the bound of 15.01
        // lets 15 itself in.
        view->setCamera(kTown, 14);
        // Every tile the steps will show is decoded before the clock runs.
        for (double zoom = 13; zoom <= 15.01; zoom += 0.25) {
            view->setCamera(kTown, zoom);
            QElapsedTimer waited;
            waited.start();
            // At most 5 s a stop, so a tile that never arrives delays the setup but cannot hang
            // it.
            while (waited.elapsed() < 5000) {
                paint();
                const QList<TilePlacement> needed = tilesCovering(view->centre(), view->zoom(), QSizeF(kView));
                if (std::all_of(needed.cbegin(), needed.cend(),
                        [&](const TilePlacement& t) { return !tiles->cachedTile(t.tile).isNull(); }))
                    break;
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
        }
        view->setCamera(kTown, 14);
    }

    void paint()
    {
        QPainter p(&frame);
        view->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
};

MapBench& bench()
{
    // Built on the first call, which comes before the timed loop and after main has made the
    // QApplication that widgets need. The second benchmark reuses it.
    static MapBench b;
    return b;
}

void panStep(benchmark::State& state)
{
    MapBench& b = bench();
    // The step number sets the direction: after 20 steps the drag stands at (120, 40), after 40 at
    // (240, 0), after 80 back at the start.
    int i = 0;
    for (auto _ : state) {
        // A drag back and forth within the cached tiles.
        b.view->panBy(QPointF((i / 40) % 2 ? -6 : 6, 2 * ((i / 20) % 2 ? -1 : 1)));
        ++i;
        b.paint();
    }
    // The loop may stop mid-drag; the next run must start from the same camera.
    b.view->setCamera(kTown, 14);
}

void zoomStep(benchmark::State& state)
{
    MapBench& b = bench();
    // Four steps in, then four out: 14 to 15 and back, inside the zooms decoded beforehand.
    int i = 0;
    for (auto _ : state) {
        b.view->zoomAround((i / 4) % 2 ? -0.25 : 0.25, QPointF(kView.width() / 2.0, kView.height() / 2.0));
        ++i;
        b.paint();
    }
    b.view->setCamera(kTown, 14);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installAppFonts();
    // Only the variable's presence counts: a value of 0 also selects dark.
    AppTheme::instance().setLight(!qEnvironmentVariableIsSet("ORVEX_BENCH_DARK"));
    // The statistics run over the five repetitions, each already an average per frame, so "max" is
    // the slowest repetition and not the slowest single frame.
    const auto settle = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ComputeStatistics(
                "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
            ->ComputeStatistics(
                "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
            ->ReportAggregatesOnly(true);
    };
    settle(benchmark::RegisterBenchmark("map_2000_pins/pan_step", panStep));
    settle(benchmark::RegisterBenchmark("map_2000_pins/zoom_step", zoomStep));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
