// The painters' geometry through their pure helpers and sampled pixels: scales, rounding, splits,
// label spacing, arc direction, reveal clips and the blur.

#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/painters/capacity_painters.h"
#include "app/kit/painters/chart_painters.h"
#include "app/kit/painters/hero_ring_painters.h"
#include "app/kit/painters/history_painters.h"
#include "app/kit/painters/look_sheet_pieces.h"
#include "app/kit/painters/paint_support.h"
#include "app/kit/painters/sector_painters.h"
#include "app/kit/painters/traffic_bars_painter.h"
#include "app/kit/painters/traffic_chart.h"
#include "app/kit/ui_style.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <cmath>
#include <functional>
#include <numbers>
#include <tuple>

using namespace Qt::StringLiterals;
using namespace orvex;

namespace {

constexpr qreal kPi = std::numbers::pi;

template <typename Painter> QImage render(const Painter& painter, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    painter.paint(p, QSizeF(size));
    return image;
}

QColor pixel(const QImage& image, QPointF at)
{
    return image.pixelColor(at.toPoint());
}

// Whether anything was drawn in the columns from x on.
bool drawnRightOf(const QImage& image, int x)
{
    for (int px = x; px < image.width(); ++px) {
        for (int py = 0; py < image.height(); ++py) {
            if (qAlpha(image.pixel(px, py)) > 0)
                return true;
        }
    }
    return false;
}

bool blank(const QImage& image)
{
    return !drawnRightOf(image, 0);
}

// Whether a pixel near `at` (3 by 3) is mostly opaque and close to `colour`.
bool nearColour(const QImage& image, QPointF at, const QColor& colour, int tolerance = 120)
{
    const QPoint c = at.toPoint();
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const QColor px = image.pixelColor(c + QPoint(dx, dy));
            if (px.alpha() > 150
                && std::abs(px.red() - colour.red()) + std::abs(px.green() - colour.green())
                        + std::abs(px.blue() - colour.blue())
                    < tolerance)
                return true;
        }
    }
    return false;
}

// Distance of two colours' RGB.
int colourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

class TestPainters : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        AppTheme::instance().setLight(true);
        AppTheme::instance().setOffline(false);
    }

    void looksNormalise()
    {
        QCOMPARE(normalizeHeroStyle(u"neon"_s), u"neon"_s);
        QCOMPARE(normalizeHeroStyle(u"Orbital"_s), u"classic"_s);
        QCOMPARE(normalizeHeroStyle(QString()), u"classic"_s);
        QCOMPARE(normalizeHeroStyle(u"wave"_s), u"classic"_s);
        QVERIFY(isAnimatedHeroStyle(u"liquid"_s));
        QVERIFY(!isAnimatedHeroStyle(u"Orbital"_s));
        QVERIFY(!isAnimatedHeroStyle(u"cockpit"_s));
        QCOMPARE(normalizeChartStyle(u"Bars"_s), u"bars"_s);
        QCOMPARE(normalizeChartStyle(QString()), u"bars"_s);
        QCOMPARE(normalizeChartStyle(u"gauges"_s), u"gauges"_s);
        QVERIFY(isCapacityChartStyle(u"meter"_s));
        QVERIFY(!isCapacityChartStyle(u"matrix"_s));
    }

    // A scale of zero or below has no share to give: never a division by it, never NaN.
    void ratioWithoutAScale_data()
    {
        QTest::addColumn<qreal>("sample");
        QTest::addColumn<qreal>("max");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("half") << 5.0 << 10.0 << 0.5;
        QTest::newRow("over the top") << 25.0 << 10.0 << 1.0;
        QTest::newRow("negative sample") << -3.0 << 10.0 << 0.0;
        QTest::newRow("zero max") << 5.0 << 0.0 << 0.0;
        QTest::newRow("negative max") << 5.0 << -4.0 << 0.0;
        QTest::newRow("zero over zero") << 0.0 << 0.0 << 0.0;
        QTest::newRow("NaN sample") << qQNaN() << 10.0 << 0.0;
        QTest::newRow("NaN max") << 5.0 << qQNaN() << 0.0;
    }
    void ratioWithoutAScale()
    {
        QFETCH(qreal, sample);
        QFETCH(qreal, max);
        QFETCH(qreal, ratio);
        const qreal got = paint::seriesRatio(sample, max);
        QVERIFY(!std::isnan(got));
        QCOMPARE(got, ratio);
    }

    void seriesLooksDrawStubsOnAZeroScale()
    {
        // Every sample sits on the middle line as a 1.5 px stub; nothing runs off the canvas.
        const ChartSeries rx{10, 20, 30};
        const QImage bars = render(BarsChartPainter{rx, rx, 0, 1, true, false}, {280, 100});
        QVERIFY(qAlpha(bars.pixel(275, 49)) > 0); // newest bar's stub just above the middle
        QCOMPARE(qAlpha(bars.pixel(275, 45)), 0);
        const QImage matrix = render(MatrixChartPainter{rx, rx, 0, 1, true}, {280, 100});
        QVERIFY(!blank(matrix));
        const QImage curves = render(CurvesChartPainter{rx, rx, -1, 1, true}, {280, 100});
        QVERIFY(!blank(curves));
    }

    void capacityScale_data()
    {
        QTest::addColumn<std::optional<qreal>>("capacity");
        QTest::addColumn<qreal>("top");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("85 needs 100") << std::optional<qreal>() << 85.0 << 100.0;
        QTest::newRow("95 needs 200") << std::optional<qreal>() << 95.0 << 200.0;
        QTest::newRow("port speed wins") << std::optional<qreal>(1000) << 5000.0 << 1000.0;
        QTest::newRow("zero speed is unknown") << std::optional<qreal>(0) << 8.0 << 10.0;
        QTest::newRow("nothing") << std::optional<qreal>() << 0.0 << 10.0;
        QTest::newRow("beyond the steps") << std::optional<qreal>() << 95000.0 << 100000.0;
        QTest::newRow("not a number") << std::optional<qreal>() << qQNaN() << 100000.0;
    }
    void capacityScale()
    {
        QFETCH(std::optional<qreal>, capacity);
        QFETCH(qreal, top);
        QFETCH(qreal, scale);
        QCOMPARE(chartCapacityScale(capacity, top), scale);
    }

    void scaleAndPercentTexts()
    {
        QCOMPARE(rateScaleText(100), u"100M"_s);
        QCOMPARE(rateScaleText(50), u"50M"_s);
        QCOMPARE(rateScaleText(12.5), u"12.5M"_s);
        QCOMPARE(rateScaleText(1000), u"1G"_s);
        QCOMPARE(rateScaleText(2500), u"2.5G"_s);
        QCOMPARE(rateScaleText(5000), u"5G"_s);
        QCOMPARE(rateScaleText(500), u"500M"_s);
        QCOMPARE(meterPercentText(0, 100), u"0%"_s);
        QCOMPARE(meterPercentText(0.5, 100), u"<1%"_s);
        QCOMPARE(meterPercentText(0.99, 100), u"<1%"_s);
        QCOMPARE(meterPercentText(1, 100), u"1%"_s);
        QCOMPARE(meterPercentText(42.5, 100), u"43%"_s);
        QCOMPARE(meterPercentText(2000, 100), u"999%"_s);
        QCOMPARE(meterPercentText(5, 0), u"0%"_s);
    }

    void segmentsAndMatrixRounding()
    {
        QCOMPARE(SegmentsRingPainter::litSegments(0.5), 18);
        QCOMPARE(SegmentsRingPainter::litSegments(0.014), 1);
        QCOMPARE(SegmentsRingPainter::litSegments(1), 36);
        QCOMPARE(SegmentsRingPainter::litSegments(0), 0);

        const auto g = MatrixChartPainter::geometry({280, 30});
        QCOMPARE(g.column, 10.0);
        QCOMPARE(g.dot, 4.2);
        QCOMPARE(g.pitch, 7.5);
        QCOMPARE(g.rows, 1);
        QCOMPARE(MatrixChartPainter::litDots(0, 10, 4), 0);
        QCOMPARE(MatrixChartPainter::litDots(-1, 10, 4), 0);
        QCOMPARE(MatrixChartPainter::litDots(qQNaN(), 10, 4), 0);
        QCOMPARE(MatrixChartPainter::litDots(0.01, 10, 4), 1); // any positive sample lights one
        QCOMPARE(MatrixChartPainter::litDots(6.25, 10, 4), 3); // 2.5 rounds away from zero
        QCOMPARE(MatrixChartPainter::litDots(30, 10, 4), 4);
        // One small sent sample lights the head dot just under the middle of the newest column.
        const QImage matrix = render(MatrixChartPainter{{}, {5}, 100, 1, true}, {280, 30});
        const QColor head = pixel(matrix, {275, 18.75});
        QVERIFY(head.alpha() > 200);
        QVERIFY(colourDistance(head, style::mixWithWhite(paint::txSeriesColor(), 0.45)) < 60);
        QVERIFY(pixel(matrix, {275, 11.25}).alpha() < 60); // the unlit dot above the middle
    }

    // The value arc runs clockwise from 12 o'clock, pale at its start and full at 55 % of the turn.
    void classicArcRunsClockwiseFromTheTop()
    {
        const QColor accent(0x8B5CF6);
        const QImage quarter = render(ClassicRingPainter{0.25, accent, true, 8}, {132, 132});
        const QPointF c(66, 66);
        const qreal r = 62;
        // Upper right is on the arc, upper left is only track.
        QVERIFY(colourDistance(pixel(quarter, paint::polar(c, r, -kPi / 4)), accent) < 200);
        QVERIFY(colourDistance(pixel(quarter, paint::polar(c, r, -3 * kPi / 4)), accent) > 200);
        QVERIFY(qAlpha(quarter.pixel(paint::polar(c, r, -3 * kPi / 4).toPoint())) < 255 * 0.5);

        const QImage full = render(ClassicRingPainter{1, accent, true, 8}, {132, 132});
        const QColor start = pixel(full, paint::polar(c, r, -kPi / 2 + 0.12));
        const QColor middle = pixel(full, paint::polar(c, r, -kPi / 2 + 0.6 * 2 * kPi));
        // The start is the tint toward white, the middle the accent itself.
        QVERIFY(start.lightness() > middle.lightness() + 10);
        QVERIFY(colourDistance(middle, accent) < 40);
    }

    void gaugeLightsTicksInclusively()
    {
        // At 0.25 the knob stands on tick 5; at 0 no arc or knob, only the first tick lit.
        const QColor accent(0x22C55E);
        const QPointF c(66, 66);
        const qreal h = 66;
        const auto tickMiddle = [&](int i) { return paint::polar(c, h - 1.6, 3 * kPi / 4 + i / 20.0 * 3 * kPi / 2); };
        const QImage quarter = render(GaugeDialPainter{0.25, accent, true}, {132, 132});
        QVERIFY(nearColour(quarter, tickMiddle(5), accent));
        QVERIFY(!nearColour(quarter, tickMiddle(10), accent));
        const QImage none = render(GaugeDialPainter{0, accent, true}, {132, 132});
        QVERIFY(nearColour(none, tickMiddle(0), accent));
        QVERIFY(!nearColour(none, tickMiddle(1), accent));
    }

    void liquidAndUnlitParts()
    {
        QVERIFY(blank(render(LiquidWavePainter{0, Qt::blue, 0.3}, {100, 100})));
        QVERIFY(!blank(render(LiquidWavePainter{0.5, Qt::blue, 0.3}, {100, 100})));
        // The level: well above it nothing, well below it the fill.
        const QImage half = render(LiquidWavePainter{0.5, Qt::blue, 0}, {100, 100});
        QCOMPARE(qAlpha(half.pixel(50, 40)), 0);
        QVERIFY(qAlpha(half.pixel(50, 70)) > 0);
        // The rotating overlays' picture never changes with the phase.
        const OrbitalSatellitesPainter orbit{Qt::red};
        QVERIFY(!orbit.shouldRepaint(orbit));
        const LiquidWavePainter wave{0.5, Qt::red, 0.2};
        QVERIFY(wave.shouldRepaint(LiquidWavePainter{0.5, Qt::red, 0.1}));
        const ClassicRingPainter ring{0.5, Qt::red, true, 8};
        QVERIFY(!ring.shouldRepaint(ClassicRingPainter{0.5, Qt::red, true, 8}));
        QVERIFY(ring.shouldRepaint(ClassicRingPainter{0.5, Qt::red, true, 5}));
    }

    // The reveal shows only the left part of the series area, the middle line included.
    void revealClipsTheSeries()
    {
        const ChartSeries rx = chartPreviewRx();
        const ChartSeries tx = chartPreviewTx();
        const QSize size(280, 100);
        QVERIFY(blank(render(BarsChartPainter{rx, tx, 80, 0, true, false}, size)));
        QVERIFY(blank(render(WaveChartPainter{rx, tx, 80, -1, true}, size)));
        const QImage half = render(WaveChartPainter{rx, tx, 80, 0.5, true}, size);
        QVERIFY(!drawnRightOf(half, 141));
        QVERIFY(drawnRightOf(half, 100));
        // Both series empty: nothing at all, but the matrix keeps its field of dots.
        QVERIFY(blank(render(BarsChartPainter{{}, {}, 80, 1, true, true}, size)));
        QVERIFY(blank(render(EcgChartPainter{{}, {}, 80, 1}, size)));
        QVERIFY(!blank(render(MatrixChartPainter{{}, {}, 80, 1, true}, size)));
    }

    void newestSampleSitsInTheLastSlot()
    {
        // One sample: one bar in the last slot, fully opaque.
        const QImage one = render(BarsChartPainter{{40}, {}, 80, 1, true, false}, {280, 100});
        const QColor bar = pixel(one, {275, 40});
        QCOMPARE(bar.alpha(), 255);
        QVERIFY(blank(one.copy(0, 0, 265, 45)));
        // More than 28 samples: only the newest 28 show.
        ChartSeries many;
        for (int i = 0; i < 40; ++i)
            many << (i < 12 ? 0.0 : 60.0);
        const QImage cut = render(BarsChartPainter{many, {}, 80, 1, true, false}, {280, 100});
        QVERIFY(qAlpha(cut.pixel(5, 30)) > 0); // slot 0 holds sample 12, a tall one
    }

    void seriesAreComparedByIdentity()
    {
        const ChartSeries a{1, 2, 3};
        const ChartSeries copy = a; // the same list object
        const ChartSeries equal{1, 2, 3};
        const BarsChartPainter shared{a, a, 10, 1, true, false};
        QVERIFY(!shared.shouldRepaint(BarsChartPainter{copy, copy, 10, 1, true, false}));
        QVERIFY(shared.shouldRepaint(BarsChartPainter{equal, a, 10, 1, true, false}));
        const EcgChartPainter ecg{a, a, 10, 1};
        QVERIFY(!ecg.shouldRepaint(EcgChartPainter{a, a, 10, 1}));
    }

    void meterAndDialsKeepTheirRoom()
    {
        // A meter with less than 24 px between its inset and its end draws nothing; the inset is
        // capped at 0.6 w, so on 100 px with an inset of 72 the bars start at 60.
        QVERIFY(blank(render(CapacityBarsPainter{40, 10, 40, 10, 100, 72, 1, true}, {70, 60})));
        const QImage capped = render(CapacityBarsPainter{0, 0, 0, 0, 100, 72, 1, true}, {100, 60});
        QVERIFY(drawnRightOf(capped, 59));
        int leftmost = 0;
        while (leftmost < capped.width() && !drawnRightOf(capped.copy(leftmost, 0, 1, 60), 0))
            ++leftmost;
        QCOMPARE(leftmost, 59); // the antialiased edge of the track at 60
        QVERIFY(blank(render(TwinDialsPainter{40, 10, 100, 0, 1, true}, {300, 29})));
        QCOMPARE(TwinDialsPainter{}.radius({300, 120}), 65.0); // half a slot of 148 less 9

        // TX on the left dial, RX on the right.
        AppTheme::instance().setLight(false);
        const QImage dials = render(TwinDialsPainter{100, 100, 100, 0, 1, false}, {300, 120});
        const qreal slot = (300 - 4) / 2.0;
        const QColor left = pixel(dials, {0.5 * slot, 108}); // the hub, under its white core
        const QColor right = pixel(dials, {1.5 * slot, 108});
        QVERIFY(colourDistance(left, paint::txSeriesColor()) < 60);
        QVERIFY(colourDistance(right, paint::rxSeriesColor()) < 60);
    }

    void historySplitsAtTheMedianGap()
    {
        const HistorySeries gap{{0, 1}, {10, 2}, {20, 3}, {100, 4}};
        QCOMPARE(historyMedianSpacing(gap), 10.0);
        QCOMPARE(historySegments(gap), (QList<QList<int>>{{0, 1, 2}, {3}}));
        const HistorySeries holes{{0, 1}, {10, std::nullopt}, {20, 3}, {30, 4}};
        QCOMPARE(historySegments(holes), (QList<QList<int>>{{0}, {2, 3}}));
        QCOMPARE(historyMedianSpacing({{5, 1}}), 0.0);
        // Spacing below 1 never splits by time.
        const HistorySeries tight{{0, 1}, {0, 2}, {0, 3}, {9, 4}};
        QCOMPARE(historySegments(tight), (QList<QList<int>>{{0, 1, 2, 3}}));

        // The fill under 20..100 stays empty; under 0..20 it is filled.
        const QImage line = render(HistoryLinePainter{gap, Qt::blue, 0.0, 0, 100}, {200, 56});
        QCOMPARE(qAlpha(line.pixel(120, 50)), 0);
        QVERIFY(qAlpha(line.pixel(20, 50)) > 0);
        // Equal values without a floor sit at mid height.
        const QImage flat = render(HistoryLinePainter{{{0, 5}, {10, 5}}, Qt::blue, std::nullopt, 0, 10}, {100, 56});
        QVERIFY(qAlpha(flat.pixel(50, 28)) > 200);
        // Loss: nothing for 0, a 2 px bar for 0.5, full height for 150.
        const QImage loss = render(HistoryBarsPainter{{{0, 0}, {50, 0.5}, {100, 150}}, Qt::red, 0, 100}, {200, 40});
        QCOMPARE(qAlpha(loss.pixel(0, 36)), 0);
        QVERIFY(qAlpha(loss.pixel(100, 38)) > 0);
        QCOMPARE(qAlpha(loss.pixel(100, 35)), 0);
        QVERIFY(qAlpha(loss.pixel(198, 2)) > 0);
    }

    void frequencyLabelsKeepTheirDistance()
    {
        auto scan = std::make_shared<FrequencyScanResult>();
        // 5170..5230 widened to 5165..5235 over 400 - 28 px: 10 MHz is about 53 px.
        scan->ranking = {{5220, 5215, 5225}, {5180, 5175, 5185}, {5184, 5179, 5189}, {5200, 5195, 5205}};
        scan->aps = {{5170, 5230, -60}};
        scan->recommendChange = true;
        scan->recommendFreq = 5220;
        FrequencyScanPainter painter;
        painter.scan = scan;
        painter.currentFreq = 5200;
        painter.currentLo = 5190;
        painter.currentHi = 5210;
        const auto labels = painter.labels(400);
        QList<int> freqs;
        for (const auto& l : labels)
            freqs << l.freq;
        // Current first, then the recommendation, then the ranking ascending: 5184 is 21 px from
        // 5180 and goes; 5200 and 5220 are already drawn.
        QCOMPARE(freqs, (QList<int>{5200, 5220, 5180}));
        QCOMPARE(labels[0].kind, FrequencyScanPainter::Label::Kind::current);
        QCOMPARE(labels[1].kind, FrequencyScanPainter::Label::Kind::recommended);

        scan->recommendFreq = 5500; // in no ranking entry: no recommended label
        const auto without = painter.labels(400);
        QCOMPARE(without.first().kind, FrequencyScanPainter::Label::Kind::current);
        QVERIFY(std::none_of(without.cbegin(), without.cend(),
            [](const auto& l) { return l.kind == FrequencyScanPainter::Label::Kind::recommended; }));

        QCOMPARE(painter.signalColour(-64), QColor(0xEF4444));
        QCOMPARE(painter.signalColour(-65), QColor(0xF59E0B));
        painter.weakColour = Qt::gray;
        QCOMPARE(painter.signalColour(-75), QColor(Qt::gray));

        // Nothing to place: nothing drawn, not even the grid.
        FrequencyScanPainter empty;
        empty.scan = std::make_shared<FrequencyScanResult>();
        QVERIFY(blank(render(empty, {384, 190})));
    }

    void trafficBarsScaleAndLabels()
    {
        QCOMPARE(TrafficBarsPainter::scaleTop({}), 1.0);
        QCOMPARE(TrafficBarsPainter::scaleTop({{{}, 1000, 500}}), 1120.0);
        QCOMPARE(TrafficBarsPainter::labelStep(200, 254), 40);
        QCOMPARE(TrafficBarsPainter::labelStep(3, 300), 1);
        QCOMPARE(TrafficBarsPainter::indexAt(-5, 346, 10), 0);
        QCOMPARE(TrafficBarsPainter::indexAt(155, 346, 10), 5);
        QCOMPARE(TrafficBarsPainter::indexAt(999, 346, 10), 9);
    }

    void previewSamples()
    {
        QCOMPARE(chartPreviewRx().size(), 28);
        QCOMPARE(chartPreviewTx().size(), 28);
        QVERIFY(std::abs(chartPreviewRx().first() - 54.10) < 0.01);
        QVERIFY(std::abs(chartPreviewRx().last() - 26.98) < 0.01);
        QVERIFY(std::abs(chartPreviewTx().last() - 21.00) < 0.01);
        QVERIFY(std::abs(chartPreviewScale() - 74.25) < 0.05);
    }

    // The blur spreads a shape's light past its edge and fades to nothing by three sigmas.
    void blurIsABlur()
    {
        QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        QPainterPath disc;
        disc.addEllipse(QPointF(30, 30), 6, 6);
        paintBlurredFill(p, disc, QColor(255, 0, 0, 255), 4);
        p.end();
        const int centre = qAlpha(image.pixel(30, 30));
        const int edge = qAlpha(image.pixel(36, 30));
        const int beyond = qAlpha(image.pixel(40, 30));
        const int far = qAlpha(image.pixel(50, 30));
        QVERIFY(centre > edge);
        QVERIFY(edge > beyond);
        QVERIFY(beyond > 0); // light past the shape's edge
        QCOMPARE(far, 0);
    }

    // A card's shadow, put together from its blurred corners and edges, is the exact blur of its
    // shape, whatever its size.
    void cardShadowIsTheBlurOfItsShape_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<qreal>("radius");
        QTest::newRow("wide") << QRectF(40, 40, 300.5, 120) << qreal(16);
        QTest::newRow("tall, round") << QRectF(40.25, 40, 90, 260) << qreal(40);
        QTest::newRow("small") << QRectF(40, 40, 50, 40) << qreal(12);
        QTest::newRow("square corners") << QRectF(40, 40, 200, 200) << qreal(0);
    }
    void cardShadowIsTheBlurOfItsShape()
    {
        QFETCH(QRectF, box);
        QFETCH(qreal, radius);
        const BoxShadow shadow{QColor(0, 0, 0, 255), QPointF(0, 0), 24, 2};
        const qreal sigma = 24 * 0.57735 + 0.5;
        const auto draw = [](const std::function<void(QPainter&)>& paint) {
            QImage image(420, 380, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            paint(p);
            return image;
        };
        const QImage card = draw([&](QPainter& p) { paintBoxShadows(p, box, radius, {shadow}); });
        const QRectF grown = box.adjusted(-2, -2, 2, 2);
        QPainterPath shape;
        shape.addRoundedRect(grown, radius + 2, radius + 2);
        const QImage exact = draw([&](QPainter& p) { paintBlurredFill(p, shape, shadow.color, sigma); });
        int worst = 0;
        for (int y = 0; y < card.height(); ++y)
            for (int x = 0; x < card.width(); ++x)
                worst = std::max(worst, std::abs(qAlpha(card.pixel(x, y)) - qAlpha(exact.pixel(x, y))));
        QVERIFY2(worst <= 3, qPrintable(QString::number(worst)));
    }

    // The quick glows of moving pieces (a disc drawn from a kept picture, a trail blurred at half
    // resolution) put as much light in the same place as the exact blur of the same shape.
    void quickGlowsMatchTheExactBlur_data()
    {
        QTest::addColumn<bool>("disc");
        QTest::addColumn<QPointF>("at");
        QTest::newRow("disc on a pixel") << true << QPointF(40, 40);
        QTest::newRow("disc between pixels") << true << QPointF(40.4, 39.6);
        QTest::newRow("trail") << false << QPointF(31.5, 52.25);
    }
    void quickGlowsMatchTheExactBlur()
    {
        QFETCH(bool, disc);
        QFETCH(QPointF, at);
        const QColor colour(255, 122, 69, 160);
        const auto draw = [](const std::function<void(QPainter&)>& paint) {
            QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            paint(p);
            return image;
        };
        QImage quick;
        QImage exact;
        if (disc) {
            QPainterPath shape;
            shape.addEllipse(at, 6, 6);
            quick = draw([&](QPainter& p) { paintBlurredDisc(p, at, 6, colour, 6); });
            exact = draw([&](QPainter& p) { paintBlurredFill(p, shape, colour, 6); });
        } else {
            QPainterPath trail(at);
            trail.cubicTo(at + QPointF(20, -30), at + QPointF(45, -10), at + QPointF(40, 20));
            quick = draw([&](QPainter& p) { paintMovingBlurredStroke(p, trail, colour, 8, 8); });
            exact = draw([&](QPainter& p) { paintBlurredStroke(p, trail, colour, 8, 8); });
        }
        // Total light and its centre of mass.
        const auto moments = [](const QImage& image) {
            qreal mass = 0, x = 0, y = 0;
            for (int j = 0; j < image.height(); ++j)
                for (int i = 0; i < image.width(); ++i) {
                    const qreal a = qAlpha(image.pixel(i, j));
                    mass += a;
                    x += a * i;
                    y += a * j;
                }
            return std::tuple{mass, QPointF(x / mass, y / mass)};
        };
        const auto [quickMass, quickCentre] = moments(quick);
        const auto [exactMass, exactCentre] = moments(exact);
        QVERIFY2(std::abs(quickMass / exactMass - 1) < 0.12, qPrintable(QString::number(quickMass / exactMass)));
        QVERIFY2(QLineF(quickCentre, exactCentre).length() < 0.35,
            qPrintable(u"%1,%2 vs %3,%4"_s.arg(quickCentre.x())
                           .arg(quickCentre.y())
                           .arg(exactCentre.x())
                           .arg(exactCentre.y())));
    }
};

QTEST_MAIN(TestPainters)
#include "tst_painters.moc"
