// Painting one frame of each of the sixteen dashboard looks at the size the look sheet shows it
// (a ring tile 104 by 137 with its ring in 58 px, a chart tile 219 by 159, as on a 480 wide window):
// the looks drawn afresh ("*_afresh"), the tiles as the open sheet repaints them (still parts kept),
// the sixteen previews together and one tick of the shared ticker, which must stay well inside a
// quarter of its 40 ms. "chart_live" draws the dashboard's live chart as one new sample repaints it:
// 28 points in the hero's card on a 480 wide window (386 by 132, its 72 px gutter), every look.

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/painters/hero_ring_painters.h"
#include "app/kit/painters/look_sheet_pieces.h"
#include "app/kit/painters/styled_progress_ring.h"
#include "app/kit/painters/traffic_chart.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace orvex;

namespace {

const QSize kRingTile(104, 137);
const QSize kChartTile(219, 159);

template <typename Tile> std::unique_ptr<Tile> makeTile(const QString& id, QSize size)
{
    auto tile = std::make_unique<Tile>(id);
    tile->resize(size);
    tile->setAttribute(Qt::WA_DontShowOnScreen);
    tile->show();
    return tile;
}

void renderInto(QWidget& tile, QImage& image)
{
    image.fill(Qt::transparent);
    QPainter p(&image);
    tile.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
}

void ringLook(benchmark::State& state, const QString& id)
{
    auto tile = makeTile<RingStyleTile>(id, kRingTile);
    QImage image(kRingTile, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        renderInto(*tile, image);
}

void chartLook(benchmark::State& state, const QString& id)
{
    auto tile = makeTile<ChartStyleTile>(id, kChartTile);
    QImage image(kChartTile, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        renderInto(*tile, image);
}

void allPreviews(benchmark::State& state)
{
    std::vector<std::unique_ptr<QWidget>> tiles;
    std::vector<QImage> images;
    for (const LookLabel& look : heroStyleLabels()) {
        tiles.push_back(makeTile<RingStyleTile>(look.id, kRingTile));
        images.emplace_back(kRingTile, QImage::Format_ARGB32_Premultiplied);
    }
    for (const LookLabel& look : chartStyleLabels()) {
        tiles.push_back(makeTile<ChartStyleTile>(look.id, kChartTile));
        images.emplace_back(kChartTile, QImage::Format_ARGB32_Premultiplied);
    }
    for (auto _ : state) {
        for (size_t i = 0; i < tiles.size(); ++i)
            renderInto(*tiles[i], images[i]);
    }
}

// One ring look drawn afresh into the 58 px box of its tile: ring, disc with its shadows, overlays.
void ringFrame(benchmark::State& state, const QString& id)
{
    const HeroRingFrame frame{id, 0.68, appColors().success, appColors().light, 0.3};
    const QRectF square(4, 4, 58, 58);
    QImage image(66, 66, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        frame.paintUnder(p, square);
        frame.paintOver(p, square);
    }
}

// The painters of one chart look drawn afresh (a new sample or a new look), without the kept
// picture, at the size of the chart inside its tile.
void chartFrame(benchmark::State& state, const QString& id)
{
    ChartStyleTile tile(id);
    const TrafficChartFrame frame = tile.chart()->frame();
    const QSize size(kChartTile.width() - 16, kChartTile.height() - 10 - 46);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        frame.paint(p, QRectF(QPointF(0, 0), QSizeF(size)));
    }
}

// The live card's chart of the dashboard as a new sample repaints it: a full series of 28 points.
void liveChartFrame(benchmark::State& state, const QString& id)
{
    const QSize size(386, 132);
    ChartSeries rx;
    ChartSeries tx;
    for (int i = 0; i < 28; ++i) {
        rx.append(40 + 25 * std::sin(i * 0.45) + (i % 5) * 3);
        tx.append(9 + 5 * std::cos(i * 0.37) + (i % 3));
    }
    TrafficChart chart;
    chart.setStyle(id);
    chart.setGutter(72);
    chart.setInsets(QMarginsF(0, 22, 2, 38));
    chart.setCapacity(100);
    chart.setReveal(1);
    chart.setSeries(rx, tx, 80);
    chart.setRates(rx.last(), tx.last());
    chart.resize(size);
    const TrafficChartFrame frame = chart.frame();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        frame.paint(p, QRectF(QPointF(0, 0), QSizeF(size)));
    }
}

// What one tick of the shared ticker repaints in the open sheet: the rings of the four animated
// looks, each tile only where its ring moves.
void oneTick(benchmark::State& state)
{
    std::vector<std::unique_ptr<RingStyleTile>> tiles;
    for (const char* id : {"pulse", "orbital", "neon", "liquid"})
        tiles.push_back(makeTile<RingStyleTile>(QString::fromLatin1(id), kRingTile));
    QImage image(kRingTile, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (auto& tile : tiles) {
            QPainter p(&image);
            const qreal bleed = HeroRingFrame::kBleed * tile->ringSquare().width() / HeroRingFrame::kSide + 1;
            const QRect dirty = tile->ringSquare().adjusted(-bleed, -bleed, bleed, bleed).toAlignedRect();
            tile->render(&p, dirty.topLeft(), QRegion(dirty), QWidget::DrawChildren);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installAppFonts();
    AppTheme::instance().setLight(!qEnvironmentVariableIsSet("ORVEX_BENCH_DARK"));
    // Qt's raster engine hands large fills to the global thread pool; its size can be pinned to
    // compare machines.
    if (const int threads = qEnvironmentVariableIntValue("ORVEX_BENCH_POOL"); threads > 0)
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    // On a shared machine the fastest of several runs is the figure that says what painting costs.
    const auto settle = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMicrosecond)
            ->Repetitions(5)
            ->ComputeStatistics(
                "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
            ->ReportAggregatesOnly(true);
    };
    for (const LookLabel& look : heroStyleLabels())
        settle(benchmark::RegisterBenchmark(
            ("ring/" + look.id.toStdString()).c_str(), [id = look.id](benchmark::State& s) { ringLook(s, id); }));
    for (const LookLabel& look : chartStyleLabels())
        settle(benchmark::RegisterBenchmark(
            ("chart/" + look.id.toStdString()).c_str(), [id = look.id](benchmark::State& s) { chartLook(s, id); }));
    for (const LookLabel& look : heroStyleLabels())
        settle(benchmark::RegisterBenchmark(("ring_afresh/" + look.id.toStdString()).c_str(),
            [id = look.id](benchmark::State& s) { ringFrame(s, id); }));
    for (const LookLabel& look : chartStyleLabels())
        settle(benchmark::RegisterBenchmark(("chart_afresh/" + look.id.toStdString()).c_str(),
            [id = look.id](benchmark::State& s) { chartFrame(s, id); }));
    for (const LookLabel& look : chartStyleLabels())
        settle(benchmark::RegisterBenchmark(("chart_live/" + look.id.toStdString()).c_str(),
            [id = look.id](benchmark::State& s) { liveChartFrame(s, id); }));
    settle(benchmark::RegisterBenchmark("look_sheet/sixteen_previews", allPreviews));
    settle(benchmark::RegisterBenchmark("look_sheet/one_tick", oneTick));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
