// Gallery pages of the painters: every hero ring look and every traffic chart look at 0, a middle
// value, full and over full, the capacity meters, the sector, history, pin and badge painters, the
// backdrops and the counted-traffic bars.

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/formatting.h"
#include "app/kit/guide_painters.h"
#include "app/kit/painters/backdrop_painters.h"
#include "app/kit/painters/badge_painters.h"
#include "app/kit/painters/capacity_painters.h"
#include "app/kit/painters/hero_ring_painters.h"
#include "app/kit/painters/history_painters.h"
#include "app/kit/painters/look_sheet_pieces.h"
#include "app/kit/painters/map_pin_painter.h"
#include "app/kit/painters/sector_painters.h"
#include "app/kit/painters/styled_progress_ring.h"
#include "app/kit/painters/traffic_bars_painter.h"
#include "app/kit/painters/traffic_chart.h"
#include "tests/gallery/gallery.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;
using namespace orvex;
using namespace orvex::gallery;

namespace {

using PaintFn = std::function<void(QPainter&, const QSizeF&)>;

// A fixed-size box that runs a painter over its whole area.
class PaintBox final : public QWidget
{
public:
    // The size is fixed here because the box has no layout of its own, so each painter gets the
    // exact area its page asks for. The box starts without a parent and gets one when a layout
    // takes it.
    PaintBox(QSize size, PaintFn paint) : m_paint(std::move(paint)) { setFixedSize(size); }

protected:
    // Each repaint builds a new QPainter, so pens, transforms and clips set by one run of the
    // function do not leak into the next. Antialiasing is switched on before the function runs,
    // and the size passed on is in logical pixels.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_paint(p, QSizeF(size()));
    }

private:
    // Runs on every repaint, long after the page function that made it has returned. Whatever it
    // captures must therefore be held by value, or it would dangle.
    PaintFn m_paint;
};

// Builds a bold, centred label that wraps, so a long text grows downwards instead of widening its
// cell.
QLabel* caption(const QString& s, qreal size = 11)
{
    auto* l = new QLabel(s);
    // QLabel otherwise guesses the format from the text, and a caption that looked like markup
    // would be rendered as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFont(appFont(size, 700));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    // The palette is copied, changed and set back, because palette() returns a const reference.
    // Only the text role changes.
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, appColors().secondaryText);
    l->setPalette(p);
    return l;
}

// A widget over a caption, in one cell.
QWidget* cell(QWidget* content, const QString& text)
{
    // Neither the outer widget nor the content has a parent at first. The layout belongs to w and
    // reparents whatever is added to it, so deleting the cell deletes both the content and the
    // caption.
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    // The alignment keeps the content at its own size in the middle. The caption below has no
    // alignment flag, so it takes the full width of the cell and wraps within it.
    l->addWidget(content, 0, Qt::AlignHCenter);
    l->addWidget(caption(text));
    return w;
}

// The shortest way to a captioned painter sample. The function is moved through to the PaintBox,
// so captured lists and painters are not copied again on the way.
QWidget* boxCell(QSize size, PaintFn paint, const QString& text)
{
    return cell(new PaintBox(size, std::move(paint)), text);
}

// Three significant digits without trailing zeros: 1 gives "1", 0.5 gives "0.5" and 1.3 gives
// "1.3".
QString valueText(qreal v)
{
    return QString::number(v, 'g', 3);
}

// The last value lies above 1 on purpose, to show how a look behaves when it is handed more than a
// full ring. The list also sets the number of columns on the ring pages.
const QList<qreal> kRingValues{0, 0.5, 1, 1.3};

// Returns a new widget on each call, because a widget can have only one parent and each ring needs
// its own centre.
QWidget* ringCentre(qreal value)
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // The value is clamped before it is turned into a percentage, so 1.3 reads 100 rather than
    // 130, while 0.5 reads 50. The ring around it still receives the raw value.
    auto* figure = new QLabel(QString::number(qRound(std::clamp<qreal>(value, 0, 1) * 100)));
    figure->setFont(appFont(30, 800));
    figure->setAlignment(Qt::AlignCenter);
    QPalette pal = figure->palette();
    pal.setColor(QPalette::WindowText, appColors().success);
    figure->setPalette(pal);
    l->addWidget(figure);
    auto* online = new QLabel(tr2("متصل", "Online"));
    online->setFont(appFont(13, 700));
    online->setAlignment(Qt::AlignCenter);
    l->addWidget(online);
    return w;
}

// Four values of a set of ring looks, one look a row.
QWidget* ringsPage(const QStringList& looks)
{
    // canvas takes this pointer by reference and has to point it at the layout of the page, since
    // it is used further down without a null check.
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 10);
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    int row = 0;
    for (const QString& look : looks) {
        for (int i = 0; i < kRingValues.size(); ++i) {
            // The ring and its centre are built from the same list entry, so the arc and the
            // figure inside it describe one value.
            auto* ring = new StyledProgressRing;
            ring->setStyle(look);
            ring->setValue(kRingValues[i]);
            ring->setColor(appColors().success);
            ring->setCentre(ringCentre(kRingValues[i]));
            // The look selects the row and the value selects the column. The look name also goes
            // to the label lookup, so a name must be known both to setStyle and to
            // heroStyleLabels.
            grid->addWidget(
                cell(ring, styleLabelName(heroStyleLabels(), look) + u" · "_s + valueText(kRingValues[i])), row, i);
        }
        ++row;
    }
    l->addLayout(grid);
    return page;
}

// Chart samples of a look at one level: 0, half, full and over full of the scale.
ChartSeries scaled(const ChartSeries& series, qreal factor)
{
    // The samples go into a new series and the input stays as it was. A factor of 0 still yields
    // as many points as the input, all at zero, which is a different case from an empty series.
    ChartSeries out;
    for (const qreal v : series)
        out << v * factor;
    return out;
}

// The labels are UTF-8 bytes, and "½" takes more than one of them, so they are converted with
// fromUtf8 where the caption is built.
const QList<std::pair<const char*, qreal>> kChartLevels{{"0", 0}, {"½", 0.5}, {"1", 1}, {"1.3", 1.3}};

QWidget* chartsPage(const QStringList& looks)
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 10);
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    // Series at the level of the scale: the preview samples stretched so their top touches it.
    const qreal top = chartPreviewScale() / 1.1;
    int row = 0;
    for (const QString& look : looks) {
        for (int i = 0; i < kChartLevels.size(); ++i) {
            // The level drives both the samples and the current rates below, so each column shows
            // one consistent load.
            const qreal level = kChartLevels[i].second;
            auto* chart = new TrafficChart;
            chart->setFixedSize(200, 110);
            chart->setStyle(look);
            // The scale cancels out, leaving a factor of 1.1 times the level. At level 1 a sample
            // at top lands exactly on the scale; at level 1.3 the factor is 1.43 and the same
            // sample lands at 1.3 times the scale.
            const ChartSeries rx = scaled(chartPreviewRx(), level * chartPreviewScale() / top);
            const ChartSeries tx = scaled(chartPreviewTx(), level * chartPreviewScale() / top);
            // The scale passed here is the same in all columns. Were it to grow with the samples,
            // the half, full and over-full columns could not be told apart.
            chart->setSeries(rx, tx, chartPreviewScale());
            chart->setCapacity(100);
            // Against the capacity of 100 the pairs are 0 and 0, 50 and 30, 100 and 60, then 130
            // and 78. Only the first rate goes over the capacity, and only in the last column.
            chart->setRates(100 * level, 60 * level);
            chart->setInsets(QMarginsF(0, 3, 0, 3));
            chart->setCornerRadius(10);
            // The frame is 4 pixels larger than the chart each way, and the chart is placed at (2,
            // 2), so a 2-pixel border of card colour shows on all four sides.
            auto* frame = new QWidget;
            frame->setFixedSize(204, 114);
            // A plain child widget does not fill its own background by default; without this flag
            // the Window colour set below would not be painted.
            frame->setAutoFillBackground(true);
            QPalette pal = frame->palette();
            pal.setColor(QPalette::Window, appColors().card);
            frame->setPalette(pal);
            // The order matters: setParent moves a widget to (0, 0) of its new parent, so a move
            // made earlier would be lost. There is no layout in the frame to place the chart
            // instead.
            chart->setParent(frame);
            chart->move(2, 2);
            grid->addWidget(
                cell(frame,
                    styleLabelName(chartStyleLabels(), look) + u" · "_s + QString::fromUtf8(kChartLevels[i].first)),
                row, i);
        }
        ++row;
    }
    l->addLayout(grid);
    return page;
}

// Draws each case twice, side by side: the bars in the first column and the dials in the second,
// with the same caption, so the two meters can be compared on equal input.
QWidget* capacityPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 10);
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    const bool light = appColors().light;
    struct Case
    {
        // Both captions point to string literals, so copying a Case into a lambda copies pointers
        // that stay valid for the whole run.
        const char* ar;
        const char* en;
        // The cases below are filled by position, so changing the order of these fields silently
        // changes their meaning. The first case reads as rates 0 and 0, peaks 42 and 20, capacity
        // 100, inset 0 and progress 1.
        qreal rx, tx, rxPeak, txPeak, capacity, inset, progress;
    };
    // Each row isolates one edge. In the over-capacity case only tx exceeds the limit, at 2000 of
    // 1000, while rx is at 14 percent. The tiny rates come to 0.4 and 0.9 percent of the capacity.
    const QList<Case> cases{
        {"صفر مع ذروة", "Rate 0, peak 42", 0, 0, 42, 20, 100, 0, 1},
        {"٤٠ و٤٢ ذروة", "40 of 100, peak 42", 40, 12, 42, 30, 100, 0, 1},
        {"أكبر من السعة", "Over the capacity", 140, 2000, 140, 2000, 1000, 0, 1},
        {"نصف ظهور", "Progress 0.5", 80, 40, 90, 45, 100, 0, 0.5},
        {"هامش ٧٢", "Left inset 72", 62, 20, 70, 20, 5000, 72, 1},
        {"معدل صغير", "A tiny rate", 0.4, 0.9, 1, 1, 100, 0, 1},
    };
    int row = 0;
    for (const Case& c : cases) {
        grid->addWidget(
            boxCell(
                QSize(220, 110),
                [c, light](QPainter& p, const QSizeF& s) {
                    // The case and the light flag are captured by value, because painting happens
                    // after this loop and its list are gone.
                    CapacityBarsPainter{c.rx, c.tx, c.rxPeak, c.txPeak, c.capacity, c.inset, c.progress, light}.paint(
                        p, s);
                },
                tr2(c.ar, c.en)),
            row, 0);
        grid->addWidget(boxCell(
                            QSize(220, 110),
                            [c, light](QPainter& p, const QSizeF& s) {
                                // The dials take no peaks, so the peak values of a case make a
                                // difference in the first column only.
                                TwinDialsPainter{c.rx, c.tx, c.capacity, c.inset, c.progress, light}.paint(p, s);
                            },
                            tr2(c.ar, c.en)),
            row, 1);
        ++row;
    }
    l->addLayout(grid);
    return page;
}

QWidget* ringPaintersPage()
{
    // The bare painters at their own size, to measure against the geometry.
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 10);
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    const bool light = appColors().light;
    // The accent and the light flag are read once and copied into the functions below. A theme
    // change therefore shows only after the page is built again.
    const QColor accent = accentColor();
    const QList<std::pair<QString, PaintFn>> painters{
        {u"Classic 0.25"_s,
            [=](QPainter& p, const QSizeF& s) {
                ClassicRingPainter{0.25, accent, light, 8}.paint(p, s);
            }},
        {u"Liquid ring 0.75"_s,
            [=](QPainter& p, const QSizeF& s) {
                ClassicRingPainter{0.75, accent, light, 5}.paint(p, s);
            }},
        {u"Cockpit 0.02"_s,
            [=](QPainter& p, const QSizeF& s) {
                // The ring goes first and the bezel is drawn over it. Both get the same value and
                // have to be changed together.
                ClassicRingPainter{0.02, accent, light, 8}.paint(p, s);
                CockpitBezelPainter{0.02, accent, light}.paint(p, s);
            }},
        {u"Segments 0.014"_s,
            [=](QPainter& p, const QSizeF& s) {
                SegmentsRingPainter{0.014, accent, light}.paint(p, s);
            }},
        {u"Gauge 0.25"_s,
            [=](QPainter& p, const QSizeF& s) {
                GaugeDialPainter{0.25, accent, light}.paint(p, s);
            }},
        {u"Neon 0.6 + spark"_s,
            [=](QPainter& p, const QSizeF& s) {
                // The spark is painted last so that it lies on top of the ring.
                NeonRingPainter{0.6, accent, light}.paint(p, s);
                NeonSparkPainter{accent}.paint(p, s);
            }},
        {u"Orbital"_s, [=](QPainter& p, const QSizeF& s) { OrbitalSatellitesPainter{accent}.paint(p, s); }},
        {u"Liquid 1.0"_s,
            [=](QPainter& p, const QSizeF& s) {
                LiquidWavePainter{1.0, accent, 0.25}.paint(p, s);
            }},
    };
    // Four samples to a row: index 5, for example, lands in row 1, column 1.
    for (int i = 0; i < painters.size(); ++i)
        grid->addWidget(boxCell(QSize(132, 132), painters[i].second, painters[i].first), i / 4, i % 4);
    l->addLayout(grid);
    return page;
}

// A hand-made scan whose parts agree with each other: the recommended 5300 is also the first entry
// of the ranking. The first two ranges overlap, from 5175 to 5180, so that overlapping shapes are
// drawn too.
std::shared_ptr<FrequencyScanResult> sampleScan()
{
    auto scan = std::make_shared<FrequencyScanResult>();
    scan->aps = {{5160, 5180, -58}, {5175, 5195, -70}, {5200, 5240, -80}, {5250, 5270, -66}, {5300, 5320, -90}};
    scan->usage = {{5170, 12}, {5190, 40}, {5220, 8}, {5260, 22}, {5310, 3}};
    scan->ranking = {{5300, 5290, 5310}, {5220, 5210, 5230}, {5230, 5220, 5240}, {5280, 5270, 5290}};
    scan->recommendChange = true;
    scan->recommendFreq = 5300;
    return scan;
}

QWidget* sectorPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 12);
    const bool light = appColors().light;
    // The painter is filled completely before it is used, because the lambda below keeps its own
    // copy and would miss later changes.
    FrequencyScanPainter scan;
    scan.textFont = appFont(9);
    scan.scan = sampleScan();
    // The current channel is 5190 with 10 on either side, giving 5180 to 5200. The caption repeats
    // 5190 and 5300 as text, so it has to follow any change here or in sampleScan.
    scan.currentFreq = 5190;
    scan.currentLo = 5180;
    scan.currentHi = 5200;
    // darker(104) divides the brightness by 1.04, which leaves the grid only just visible against
    // a light card.
    scan.gridColour = light ? QColor(0xFAFBFD).darker(104) : QColor(0x272A33);
    scan.recommendedColour = light ? QColor(0x22C55E) : QColor(0x34D399);
    scan.currentColour = light ? QColor(0x0891B2) : QColor(0x22D3EE);
    scan.useBarColour = light ? QColor(0xDB2777) : QColor(0xF472B6);
    scan.weakColour = light ? QColor(0x64748B) : QColor(0x94A3B8);
    l->addWidget(boxCell(
        QSize(384, 190), [scan](QPainter& p, const QSizeF& s) { scan.paint(p, s); },
        tr2("مسح الترددات: الحالي ٥١٩٠ والمقترح ٥٣٠٠", "Frequency scan: current 5190, recommended 5300")));
    auto* row = new QHBoxLayout;
    // An empty ring, a partial one and one above 1, to show what the painter does with a score
    // beyond full.
    for (const qreal progress : {0.0, 0.42, 1.4}) {
        row->addWidget(boxCell(
            QSize(64, 64),
            [progress](QPainter& p, const QSizeF& s) {
                ScoreRingPainter{progress, appColors().success, appColors().border, 6}.paint(p, s);
            },
            valueText(progress)));
    }
    l->addLayout(row);
    return page;
}

QWidget* historyPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 12);
    // Samples are 10 apart except for the jump from 20 to 100. The entry at 120 has a time but no
    // value, so the two kinds of hole can be compared in one line.
    const HistorySeries latency{{0, 12}, {10, 18}, {20, 9}, {100, 30}, {110, 26}, {120, std::nullopt}, {130, 21},
        {140, 15}, {150, 17}, {160, 14}};
    // Only the middle entry has a value, so there is no neighbour to draw a line to.
    const HistorySeries single{{0, std::nullopt}, {10, 5}, {20, std::nullopt}};
    // The highest and lowest values are the same, so their difference is 0. Any scaling that
    // divides by this difference needs a case of its own.
    const HistorySeries equal{{0, 7}, {10, 7}, {20, 7}, {30, 7}};
    // Includes a zero, a value small enough to vanish at this height, and 150, which is more than
    // a percentage can be.
    const HistorySeries loss{{0, 0}, {10, 0.5}, {20, 12}, {30, 40}, {40, 150}, {50, 0}, {60, 3}};
    const QColor colour = accentColor();
    l->addWidget(boxCell(
        QSize(384, 56),
        [=](QPainter& p, const QSizeF& s) {
            // The last two arguments, 0 and 160, match the times of the first and last samples, so
            // the line spans the whole width. The other samples follow the same rule.
            HistoryLinePainter{latency, colour, 0.0, 0, 160}.paint(p, s);
        },
        tr2("زمن الاستجابة: فجوة بين ٢٠ و١٠٠ ونقطة بلا قيمة", "Latency: a gap from 20 to 100 and a missing point")));
    l->addWidget(boxCell(
        QSize(384, 56),
        [=](QPainter& p, const QSizeF& s) {
            HistoryLinePainter{single, colour, std::nullopt, 0, 20}.paint(p, s);
        },
        tr2("قيمة واحدة: نقطة", "One value: a dot")));
    l->addWidget(boxCell(
        QSize(384, 56),
        [=](QPainter& p, const QSizeF& s) {
            HistoryLinePainter{equal, colour, std::nullopt, 0, 30}.paint(p, s);
        },
        tr2("قيم متساوية في المنتصف", "Equal values at mid height")));
    l->addWidget(boxCell(
        QSize(384, 40),
        [=](QPainter& p, const QSizeF& s) {
            HistoryBarsPainter{loss, appColors().error, 0, 60}.paint(p, s);
        },
        tr2("فقدان الحزم: ٠ و٠٫٥ و١٢ و٤٠ و١٥٠", "Packet loss: 0, 0.5, 12, 40, 150")));
    return page;
}

QWidget* pinsAndBadgesPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 12);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(boxCell(
        QSize(38, 48), [](QPainter& p, const QSizeF& s) { MapPinPainter{QColor(0xEF4444)}.paint(p, s); },
        tr2("دبوس", "Pin")));
    // Goes through the function form, with the flag for emphasis set, while the pin before it uses
    // the painter type directly.
    row->addWidget(boxCell(
        QSize(38, 48), [](QPainter& p, const QSizeF& s) { paintMapPin(p, s, appColors().success, true); },
        tr2("مُبرز", "Emphasised")));
    row->addWidget(boxCell(
        QSize(18, 9),
        [](QPainter& p, const QSizeF& s) {
            // This lambda captures nothing and asks for the accent on each repaint, unlike the
            // pages that copy it when they are built.
            GuideCaretPainter{accentColor(), true}.paint(p, s);
        },
        tr2("للأعلى", "Up")));
    row->addWidget(boxCell(
        QSize(18, 9),
        [](QPainter& p, const QSizeF& s) {
            GuideCaretPainter{accentColor(), false}.paint(p, s);
        },
        tr2("للأسفل", "Down")));
    row->addWidget(boxCell(
        QSize(50, 50), [](QPainter& p, const QSizeF& s) { PersonAvatarPainter{}.paint(p, s); }, tr2("صورة", "Avatar")));
    row->addWidget(boxCell(
        QSize(28, 34), [](QPainter& p, const QSizeF& s) { PdfFileBadgePainter{false}.paint(p, s); }, u"PDF"_s));
    row->addWidget(boxCell(
        QSize(28, 34), [](QPainter& p, const QSizeF& s) { PdfFileBadgePainter{true}.paint(p, s); },
        tr2("بحافة", "Outlined")));
    // The stretch takes up the spare width, so the small samples stay together at the start of the
    // row instead of spreading out.
    row->addStretch(1);
    l->addLayout(row);
    return page;
}

QWidget* backdropsPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 12);
    const bool light = appColors().light;
    auto* row = new QHBoxLayout;
    row->addWidget(boxCell(
        QSize(180, 240), [](QPainter& p, const QSizeF& s) { SignInBackgroundPainter{}.paint(p, s); },
        tr2("خلفية تسجيل الدخول", "Sign-in backdrop")));
    row->addWidget(boxCell(
        QSize(180, 240),
        [light](QPainter& p, const QSizeF& s) {
            // The page colour is laid down first across the whole box; filling after the ripple
            // would cover it.
            p.fillRect(QRectF(QPointF(0, 0), s), appColors().pageBackground);
            EarthlinkLogoRipplePainter(0.1, light).paint(p, s);
        },
        u"EarthLink"_s));
    row->addWidget(boxCell(
        QSize(180, 240),
        [light](QPainter& p, const QSizeF& s) {
            p.fillRect(QRectF(QPointF(0, 0), s), appColors().pageBackground);
            Sas4LogoRipplePainter(0.3, light).paint(p, s);
        },
        u"SAS4"_s));
    l->addLayout(row);
    l->addWidget(boxCell(
        QSize(384, 120),
        [](QPainter& p, const QSizeF& s) {
            // The gradient runs from corner to corner, ending in the accent with its brightness
            // divided by 1.4. The header painter draws over this card, so the fill has to come
            // first.
            QLinearGradient g(0, 0, s.width(), s.height());
            g.setColorAt(0, accentColor());
            g.setColorAt(1, accentColor().darker(140));
            QPainterPath card;
            card.addRoundedRect(QRectF(QPointF(0, 0), s), 24, 24);
            p.fillPath(card, g);
            DebtsHeaderPainter{}.paint(p, s);
        },
        tr2("رأس الديون", "Debts header")));
    return page;
}

QWidget* trafficBarsPage()
{
    QVBoxLayout* l = nullptr;
    QWidget* page = canvas(l, 12);
    const bool light = appColors().light;
    QList<TrafficUsagePoint> points;
    // A fixed start, not the current day, keeps the labels the same on every run.
    const QDateTime start(QDate(2025, 3, 1), QTime(0, 0));
    for (int i = 0; i < 14; ++i)
        points.append(
            {start.addDays(i), qint64((2 + std::sin(i / 2.0)) * 1.4e9), qint64((1 + std::cos(i / 3.0)) * 2e8)});
    // The points arrive by value and are then moved into the painter, so each call owns its list
    // and the shared one can be used again.
    const auto make = [=](std::optional<int> selected, QList<TrafficUsagePoint> pts) {
        TrafficBarsPainter painter;
        painter.points = std::move(pts);
        painter.selectedIndex = selected;
        painter.label = [](const QDateTime& t) { return chartTimeLabel(u"day", t); };
        painter.textFont = appFont(9);
        // The four-part form is needed for the dark grid, white at 31 of 255, since QColor built
        // from a single number ignores alpha.
        painter.gridColour = light ? QColor(0xE2E4EA) : QColor(255, 255, 255, 31);
        painter.labelColour = light ? QColor(0xA1A1AA) : QColor(0x52525B);
        painter.downColour = light ? QColor(0x22C55E) : QColor(0x34D399);
        painter.upColour = accentColor();
        return painter;
    };
    const TrafficBarsPainter all = make(std::nullopt, points);
    // The index counts from zero, so 4 is the fifth day, as the caption says.
    const TrafficBarsPainter picked = make(4, points);
    const TrafficBarsPainter empty = make(std::nullopt, {});
    l->addWidget(boxCell(
        QSize(384, 150), [all](QPainter& p, const QSizeF& s) { all.paint(p, s); },
        tr2("الاستهلاك اليومي", "Daily usage")));
    l->addWidget(boxCell(
        QSize(384, 150), [picked](QPainter& p, const QSizeF& s) { picked.paint(p, s); },
        tr2("اليوم الخامس محدد", "The fifth day selected")));
    l->addWidget(boxCell(
        QSize(384, 80), [empty](QPainter& p, const QSizeF& s) { empty.paint(p, s); }, tr2("بلا نقاط", "No points")));
    return page;
}

// These lists stand above the registrars because objects at namespace scope in one file are
// initialised from top to bottom. Eight looks are split over two pages to keep each at sixteen
// cells.
const QStringList kRingsA{u"classic"_s, u"cockpit"_s, u"pulse"_s, u"orbital"_s};
const QStringList kRingsB{u"segments"_s, u"gauge"_s, u"neon"_s, u"liquid"_s};
const QStringList kChartsA{u"bars"_s, u"capped"_s, u"wave"_s, u"ecg"_s};
const QStringList kChartsB{u"meter"_s, u"gauges"_s, u"smooth"_s, u"matrix"_s};

// The lambda supplies the list that ringsPage needs, as a registered page function takes no
// arguments. Only the function is handed over here; widgets cannot be created before a
// QApplication exists.
const GalleryRegistrar ringsA{{u"hero-rings-1"_s, [] { return ringsPage(kRingsA); }, {700, 0}}};
const GalleryRegistrar ringsB{{u"hero-rings-2"_s, [] { return ringsPage(kRingsB); }, {700, 0}}};
const GalleryRegistrar ringPainters{{u"hero-ring-painters"_s, ringPaintersPage, {620, 0}}};
const GalleryRegistrar chartsA{{u"traffic-charts-1"_s, [] { return chartsPage(kChartsA); }, {900, 0}}};
const GalleryRegistrar chartsB{{u"traffic-charts-2"_s, [] { return chartsPage(kChartsB); }, {900, 0}}};
const GalleryRegistrar capacity{{u"capacity-meters"_s, capacityPage, {500, 0}}};
const GalleryRegistrar sector{{u"sector-painters"_s, sectorPage, {420, 0}}};
const GalleryRegistrar history{{u"history-painters"_s, historyPage, {420, 0}}};
const GalleryRegistrar pins{{u"pins-and-badges"_s, pinsAndBadgesPage, {460, 0}}};
const GalleryRegistrar backdrops{{u"backdrops"_s, backdropsPage, {600, 0}}};
const GalleryRegistrar trafficBars{{u"traffic-bars"_s, trafficBarsPage, {420, 0}}};

} // namespace
