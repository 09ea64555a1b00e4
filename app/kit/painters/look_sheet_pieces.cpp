/*
 * Holds the English and Arabic names of the ring and chart looks, the sample traffic for their
 * previews, and the widgets that show them. The tile frame renders border, fill, check mark and
 * paintStill into a pixmap, and renders it again only when its key or pixel size changes;
 * paintMoving then draws over it on every paint. The ring tile puts its ring in one of those two
 * passes depending on whether its look is animated, while the chart tile leaves the chart to a
 * child widget and paints only the labels. Selection is a flag that flips at once plus an animated
 * value that follows it.
 */
#include "app/kit/painters/look_sheet_pieces.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/easing.h"
#include "app/kit/formatting.h"
#include "app/kit/painters/hero_ring_painters.h"
#include "app/kit/painters/styled_progress_ring.h"
#include "app/kit/painters/traffic_chart.h"
#include "app/kit/ui_style.h"
#include "app/kit/value_animation.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace orvex {

using namespace Qt::StringLiterals;
using style::withAlpha;

namespace {

constexpr std::chrono::milliseconds kSelectTime{220};
constexpr qreal kTileRadius = 18;
constexpr qreal kRingBox = 58;

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// Returns a pointer into `labels`, so it is valid only while that list lives unchanged; null for
// an unknown id, which the two lookups below turn into "".
const LookLabel* findLabel(const QList<LookLabel>& labels, const QString& id)
{
    for (const LookLabel& l : labels) {
        if (l.id == id)
            return &l;
    }
    return nullptr;
}

// The start edge of `area` in the widget's reading direction.
Qt::Alignment startOf(const QWidget* w)
{
    // AlignAbsolute keeps Qt from swapping left and right again for a right-to-left layout, since
    // the side is already chosen here.
    return Qt::AlignAbsolute | (w->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

// Lays `text` out in at most `maxLines` lines of `width`, the last one cut with an ellipsis.
QStringList wrapLines(const QString& text, const QFont& font, qreal width, int maxLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the line's start and length are read, because setting it
        // is what breaks the text.
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text, not just what wrapped into it, so
        // the ellipsis shows that something was cut. With `maxLines` 2 this happens once one line
        // is stored; a remainder that fits stays as it is.
        if (lines.size() == maxLines - 1) {
            lines << QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

// ---- labels and samples ----------------------------------------------------------------------

const QList<LookLabel>& heroStyleLabels()
{
    // Built on the first call and kept for the whole run, so callers may hold the reference. The
    // ids are the keys that tiles and lookups match exactly.
    static const QList<LookLabel> labels{
        {u"classic"_s, u"Classic"_s, u"A clean gradient ring"_s, u8("كلاسيكي"), u8("حلقة متدرّجة نظيفة")},
        {u"cockpit"_s, u"Cockpit"_s, u"Watch bezel, comet tail"_s, u8("قمرة القيادة"), u8("إطار ساعة وذيل مذنّب")},
        {u"pulse"_s, u"Pulse"_s, u"A heartbeat ripple"_s, u8("نبض"), u8("موجة نبض تتّسع حولها")},
        {u"orbital"_s, u"Orbital"_s, u"Circling satellites"_s, u8("مداري"), u8("أقمار تدور حولها")},
        {u"segments"_s, u"LED segments"_s, u"A ring of lit segments"_s, u8("مقاطع LED"), u8("حلقة من مقاطع مضيئة")},
        {u"gauge"_s, u"Gauge"_s, u"A speedometer dial"_s, u8("عدّاد"), u8("عدّاد سرعة بمؤشّر")},
        {u"neon"_s, u"Neon"_s, u"A neon tube and a spark"_s, u8("نيون"), u8("أنبوب نيون وشرارة تدور")},
        {u"liquid"_s, u"Liquid"_s, u"A rippling fill"_s, u8("سائل"), u8("امتلاء متموّج داخلها")},
    };
    return labels;
}

const QList<LookLabel>& chartStyleLabels()
{
    static const QList<LookLabel> labels{
        {u"bars"_s, u"Bars"_s, u"RX up, TX down"_s, u8("أعمدة"), u8("الاستقبال للأعلى والإرسال للأسفل")},
        {u"capped"_s, u"Lit bars"_s, u"Bars with bright caps"_s, u8("أعمدة مضيئة"), u8("أعمدة بقمم لامعة")},
        {u"wave"_s, u"Wave"_s, u"A smooth glowing wave"_s, u8("موجة"), u8("موجة ناعمة متوهّجة")},
        {u"ecg"_s, u"ECG"_s, u"A sharp pulse trace"_s, u8("تخطيط قلب"), u8("خط نبض حادّ")},
        {u"meter"_s, u"Capacity bars"_s, u"Two bars up to the port speed"_s, u8("أشرطة السعة"),
            u8("شريطان حتى سرعة الإيثر")},
        {u"gauges"_s, u"Twin dials"_s, u"A dial each for RX and TX"_s, u8("عدّادان"), u8("عدّاد للاستقبال وآخر للإرسال")},
        {u"smooth"_s, u"Curves"_s, u"Two overlaid gradient curves"_s, u8("منحنيات"), u8("منحنيان متراكبان بتدرّج")},
        {u"matrix"_s, u"LED matrix"_s, u"Columns of lit dots"_s, u8("مصفوفة LED"), u8("أعمدة من نقاط مضيئة")},
    };
    return labels;
}

QString styleLabelName(const QList<LookLabel>& labels, const QString& id)
{
    const LookLabel* l = findLabel(labels, id);
    return l ? pickByLanguage(l->nameAr, l->nameEn) : QString();
}

QString styleLabelDescription(const QList<LookLabel>& labels, const QString& id)
{
    const LookLabel* l = findLabel(labels, id);
    return l ? pickByLanguage(l->descriptionAr, l->descriptionEn) : QString();
}

const ChartSeries& chartPreviewRx()
{
    // Computed once and the same on every run. The two sine waves keep each sample between 44 - 36
    // = 8 and 44 + 36 = 80, inside the clamp; the first is 44 + 12 * sin(1), about 54.1.
    static const ChartSeries rx = [] {
        ChartSeries s;
        for (int j = 0; j < kChartSlots; ++j)
            s << std::clamp(24 * std::sin(j / 2.6) + 44 + 12 * std::sin(j / 1.3 + 1), 5.0, 92.0);
        return s;
    }();
    return rx;
}

const ChartSeries& chartPreviewTx()
{
    // Lower than the receive samples on the whole: 17 plus or minus at most 14, so between 3 and
    // 31.
    static const ChartSeries tx = [] {
        ChartSeries s;
        for (int j = 0; j < kChartSlots; ++j)
            s << std::clamp(9 * std::sin(j / 2.1 + 2) + 17 + 5 * std::sin(j / 1.1), 2.0, 60.0);
        return s;
    }();
    return tx;
}

qreal chartPreviewScale()
{
    // One scale for both directions, 10 % above the highest sample of either, so the two curves
    // stay comparable and the peak keeps some headroom. With samples of at most 80 it cannot
    // exceed 88.
    static const qreal scale = [] {
        qreal m = 0;
        for (const qreal v : chartPreviewRx() + chartPreviewTx())
            m = std::max(m, v);
        return 1.1 * m;
    }();
    return scale;
}

// ---- section head ----------------------------------------------------------------------------

LookSectionHead::LookSectionHead(
    Icon icon, const QColor& color, const QString& title, const QString& chosen, bool mirrorIcon, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(color), m_title(title), m_chosen(chosen), m_mirrorIcon(mirrorIcon)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

void LookSectionHead::setChosen(const QString& chosen)
{
    // The pill's width and the room left for the title are worked out on each paint, so a new name
    // needs only a repaint, no new layout.
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    update();
}

void LookSectionHead::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QSize LookSectionHead::sizeHint() const
{
    // Room above, icon tile and room below: 44 high. The vertical policy is Fixed, so this is the
    // height a layout gives; `top` and the tile size in paintEvent must agree with it.
    return {320, 6 + 28 + 10};
}

void LookSectionHead::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Positions are worked out left to right and flipped here for right-to-left. In a head 320
    // wide the tile at 0..28 lands at 292..320.
    const auto mirrored
        = [&](const QRectF& r) { return rtl ? QRectF(width() - r.right(), r.top(), r.width(), r.height()) : r; };
    const qreal top = 6;
    const QRectF tile = mirrored(QRectF(0, top, 28, 28));
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(m_color, 0.14));
    p.drawRoundedRect(tile, 9, 9);
    p.save();
    // Flips the icon about the tile's centre, so it turns without moving. The surrounding save and
    // restore keep the flip away from the pill and title.
    if (m_mirrorIcon && rtl) {
        p.translate(tile.center());
        p.scale(-1, 1);
        p.translate(-tile.center());
    }
    paintIcon(p, tile, m_icon, m_color, 17);
    p.restore();

    const QFont pillFont = appFont(11, 800);
    const qreal pillWidth = QFontMetricsF(pillFont).horizontalAdvance(m_chosen) + 18;
    const qreal pillHeight = 11 + 6 + 2;
    // The pill is 19 high, so it starts at 6 + 4.5 = 10.5 to be centred on the icon tile. The 1 px
    // at the end keeps its outline inside the widget.
    const QRectF pill = mirrored(QRectF(width() - pillWidth - 1, top + (28 - pillHeight) / 2, pillWidth, pillHeight));
    p.setBrush(withAlpha(m_color, 0.12));
    p.setPen(QPen(withAlpha(m_color, 0.35), 0.7));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    p.setFont(pillFont);
    p.setPen(m_color);
    p.drawText(pill, Qt::AlignCenter, m_chosen);

    const QFont titleFont = appFont(14.5, 900);
    const qreal titleStart = 28 + 9;
    // The title gets what the icon and the pill leave: with a width of 320 and a pill of 60 that
    // is 320 - 37 - 60 - 8 = 215. In a very narrow head it is held at 0 instead of going negative.
    const qreal titleWidth = std::max<qreal>(0, width() - titleStart - pillWidth - 8);
    p.setFont(titleFont);
    p.setPen(appColors().text);
    p.drawText(mirrored(QRectF(titleStart, top, titleWidth, 28)), int(startOf(this) | Qt::AlignVCenter),
        QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, titleWidth));
}

// ---- tile frame ------------------------------------------------------------------------------

LookPreviewTileFrame::LookPreviewTileFrame(QString id, QWidget* parent)
    : QWidget(parent), m_id(std::move(id)), m_selection(new ValueAnimation(this, 0))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    repaintOnThemeChange(this);
}

void LookPreviewTileFrame::setSelected(bool selected)
{
    // Setting the same state again must not restart the animation. After a change isSelected() is
    // new at once while selection() still travels, so label colours switch immediately and the
    // frame fades.
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_selection->animateTo(selected ? 1 : 0, kSelectTime, easingCurve(Curve::easeOutCubic));
    update();
}

qreal LookPreviewTileFrame::selection() const
{
    return m_selection->value();
}

void LookPreviewTileFrame::paintEvent(QPaintEvent*)
{
    const qreal s = std::clamp<qreal>(m_selection->value(), 0, 1);
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // Everything the kept picture depends on besides its size. The selected flag is listed next to
    // `s` because the label colour changes while `s` is still at its old value. A subclass whose
    // paintStill uses another input must get it in here, or the old picture stays.
    const QString key = QString::number(s) + u'|' + QString::number(AppTheme::instance().themeRevision()) + u'|'
        + languageCodeOf() + u'|' + QString::number(isSelected()) + u'|' + QString::number(int(layoutDirection()));
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), kTileRadius, kTileRadius);
    if (key != m_stillKey || m_still.size() != pixels) {
        m_still = QPixmap(pixels);
        m_still.setDevicePixelRatio(dpr);
        m_still.fill(Qt::transparent);
        QPainter p(&m_still);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors& c = appColors();
        const QColor accent = accentColor();
        const QColor restFill = c.light ? QColor(Qt::white) : QColor(0x1E2129);
        const QColor restBorder = withAlpha(c.light ? QColor(0xE2E4EA) : QColor(Qt::white), 0.7);
        // Grows from 0.7 to 1.5, for example 1.1 halfway. The box is inset by half of it, so the
        // stroke is never cut at the widget's edge.
        const qreal borderWidth = 0.7 + (1.5 - 0.7) * s;
        const QRectF box
            = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
        p.setPen(QPen(style::mixColors(restBorder, accent, s), borderWidth));
        p.setBrush(style::mixColors(restFill, withAlpha(accent, 0.1), s));
        p.drawRoundedRect(box, kTileRadius, kTileRadius);
        // Holds the subclass's content inside the rounded corners; paintMoving gets no such clip.
        p.setClipPath(clip);
        paintStill(p);
        p.setClipping(false);
        if (s > 0) {
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            const QRectF check(rtl ? 5 : width() - 5 - 16, 5, 16, 16);
            p.setOpacity(s);
            paintIcon(p, check, Icon::checkCircle, accent, 16);
        }
        m_stillKey = key;
    }
    // The painter on the pixmap ended with the block above, so the picture is complete before it
    // is drawn here.
    QPainter p(this);
    p.drawPixmap(0, 0, m_still);
    p.setRenderHint(QPainter::Antialiasing);
    paintMoving(p);
}

// Both hooks do nothing by default, so a tile overrides just the pass it needs.
void LookPreviewTileFrame::paintStill(QPainter&) { }

void LookPreviewTileFrame::paintMoving(QPainter&) { }

void LookPreviewTileFrame::mouseReleaseEvent(QMouseEvent* event)
{
    // Acts on release, and only inside the tile, so dragging off before letting go cancels the
    // tap. The tile is still used after `m_onTap`, so the action must not delete it directly.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
    QWidget::mouseReleaseEvent(event);
}

void LookPreviewTileFrame::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Space) && m_onTap)
        m_onTap();
    else
        QWidget::keyPressEvent(event);
}

// ---- ring tile -------------------------------------------------------------------------------

namespace {
constexpr qreal kRingNameSize = 10.5;
constexpr qreal kRingNameArea = 2 * 14 + 8; // two lines and the bottom margin
} // namespace

RingStyleTile::RingStyleTile(const QString& id, QWidget* parent)
    : LookPreviewTileFrame(id, parent), m_phase(new HeroRingPhase(this))
{
    m_phase->setStyle(id);
    // A tick repaints only the ring with the reach of its overlays, not the whole tile.
    m_phase->setDirtyRegion([this]() -> QRegion {
        // The overlays' reach is given in the ring's own units and scaled to the drawn size, plus
        // 1 px for soft edges. The square is read at each call, so the region follows a resize.
        const qreal bleed = HeroRingFrame::kBleed * ringSquare().width() / HeroRingFrame::kSide + 1;
        return ringSquare().adjusted(-bleed, -bleed, bleed, bleed).toAlignedRect();
    });
    setMinimumSize(60, 80);
}

int RingStyleTile::heightForWidth(int width) const
{
    return int(std::round(width / 0.76));
}

QRectF RingStyleTile::ringSquare() const
{
    const qreal free = height() - kRingNameArea;
    // The largest square that fits beside and above the name, at most 58. A tile of 76 by 100 has
    // 64 free, giving min(58, 56, 60) = 56 at (10, 6).
    const qreal side = std::min({kRingBox, free - 8, qreal(width()) - 16});
    return QRectF(width() / 2.0 - side / 2, 4 + (free - 4) / 2 - side / 2, side, side);
}

void RingStyleTile::paintRing(QPainter& p) const
{
    const AppColors& c = appColors();
    const QColor green = c.success;
    const QRectF square = ringSquare();
    // Built anew on each paint from the current phase. The order matters: the layers under, the
    // centre text, then the layers over it.
    const HeroRingFrame frame{normalizeHeroStyle(id()), 0.68, green, c.light, m_phase->value()};
    frame.paintUnder(p, square);

    // The centre content in the ring's own units, scaled with it.
    const QRectF disc = frame.discRect(QRectF(0, 0, HeroRingFrame::kSide, HeroRingFrame::kSide));
    p.save();
    p.translate(square.topLeft());
    const qreal scale = square.width() / HeroRingFrame::kSide;
    p.scale(scale, scale);
    // The number's 30 and the caption's 16.25 are centred on the disc as one block of 46.25.
    const qreal block = 30 + 13 * 1.25;
    const qreal top = disc.center().y() - block / 2;
    p.setFont(appFont(30, 800));
    p.setPen(green);
    p.drawText(QRectF(disc.left(), top, disc.width(), 30), Qt::AlignCenter, u"68"_s);
    p.setFont(appFont(13, 700));
    p.setPen(c.text);
    p.drawText(QRectF(disc.left(), top + 30, disc.width(), 13 * 1.25), Qt::AlignCenter, translate("online"));
    p.restore();
    frame.paintOver(p, square);
}

void RingStyleTile::paintStill(QPainter& p)
{
    // A still look is part of the kept picture; a moving one is drawn on every tick.
    if (!isAnimatedHeroStyle(id()))
        paintRing(p);
    const QFont font = appFont(kRingNameSize, 800);
    p.setFont(font);
    p.setPen(isSelected() ? accentColor() : appColors().text);
    const QStringList lines = wrapLines(styleLabelName(heroStyleLabels(), id()), font, width() - 12, 2);
    // Two lines of 14 starting 2 below the top of the name area leave 6 at the bottom; a single
    // line stays in the upper place.
    qreal y = height() - kRingNameArea + 2;
    for (const QString& line : lines) {
        p.drawText(QRectF(6, y, width() - 12, 14), Qt::AlignCenter, line);
        y += 14;
    }
}

void RingStyleTile::paintMoving(QPainter& p)
{
    // The exact opposite of the test in paintStill, so the ring is drawn once per picture, never
    // in both passes.
    if (isAnimatedHeroStyle(id()))
        paintRing(p);
}

// ---- chart tile ------------------------------------------------------------------------------

namespace {
constexpr qreal kChartLabelArea = 8 + 15 + 2 + 13 + 8;
} // namespace

ChartStyleTile::ChartStyleTile(const QString& id, QWidget* parent)
    : LookPreviewTileFrame(id, parent), m_chart(new TrafficChart(this))
{
    // The chart covers much of the tile, so clicks must pass through it to reach the frame's tap
    // handling.
    m_chart->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_chart->setStyle(id);
    m_chart->setSeries(chartPreviewRx(), chartPreviewTx(), chartPreviewScale());
    // The current rates are the newest samples, so they agree with the end of the series; this
    // needs the series to be non-empty.
    m_chart->setRates(chartPreviewRx().last(), chartPreviewTx().last());
    m_chart->setCapacity(100);
    m_chart->setReveal(1);
    m_chart->setGutter(0);
    m_chart->setInsets(QMarginsF(0, 3, 0, 3));
    m_chart->setCornerRadius(10);
    setMinimumSize(120, 90);
}

int ChartStyleTile::heightForWidth(int width) const
{
    return int(std::round(width / 1.38));
}

void ChartStyleTile::resizeEvent(QResizeEvent* event)
{
    LookPreviewTileFrame::resizeEvent(event);
    // A tile of 138 by 100 gives the chart 122 by 44, ending at 54, 8 above the name. The limits
    // at 0 keep a tiny tile from passing a negative size.
    m_chart->setGeometry(8, 10, std::max(0, width() - 16), std::max(0, int(height() - 10 - kChartLabelArea)));
}

void ChartStyleTile::paintStill(QPainter& p)
{
    const AppColors& c = appColors();
    const qreal textWidth = width() - 24;
    const QFont nameFont = appFont(12, 800);
    const QFont descriptionFont = appFont(9.5, 600);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int align = int(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    // Continues the same example: the name takes 62..77 and the description 79..92. Both
    // rectangles have equal side margins, so right-to-left changes only the alignment.
    const qreal top = height() - kChartLabelArea + 8;
    p.setFont(nameFont);
    p.setPen(isSelected() ? accentColor() : c.text);
    p.drawText(QRectF(12, top, textWidth, 15), align,
        QFontMetricsF(nameFont).elidedText(styleLabelName(chartStyleLabels(), id()), Qt::ElideRight, textWidth));
    p.setFont(descriptionFont);
    p.setPen(c.secondaryText);
    p.drawText(QRectF(12, top + 17, textWidth, 13), align,
        QFontMetricsF(descriptionFont)
            .elidedText(styleLabelDescription(chartStyleLabels(), id()), Qt::ElideRight, textWidth));
}

} // namespace orvex
