/*
 * Shows the watched feeders as tiles on a strip, or one add tile when there are none. setRates()
 * is the entry: it stores the rates, turns them into the strip's links, and either refreshes the
 * standing tiles or has the strip take new items, whose boxes come from a factory that looks the
 * rates up in m_rates. place() then picks what is visible from the same field: no value shows
 * nothing, an empty list the add tile, a filled one the strip and the usage tile. A tile's look
 * follows from its width, and its label is shrunk, abbreviated or cut to fit.
 */
#include "app/traffic/ui/feeder_row.h"

#include "app/base/texts.h"
#include "app/kit/app_card.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/haptics.h"
#include "app/kit/icons.h"
#include "app/kit/ui_style.h"
#include "app/traffic/ui/traffic_look.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Measures in pixels for one size class; value and label are font sizes, and inset is kept free on
// both the left and the right.
struct TileLook
{
    qreal radius;
    qreal icon;
    qreal value;
    qreal label;
    qreal inset;
};

TileLook tileLookOf(FeederTileSize size)
{
    switch (size) {
    case FeederTileSize::full:
        return {11, 11, 12.5, 10.5, 8};
    case FeederTileSize::compact:
        return {11, 10, 12, 10, 6};
    case FeederTileSize::small:
        return {10, 9, 11, 9.5, 4};
    case FeederTileSize::micro:
        return {8, 8, 10, 8.5, 2};
    }
    // Reached only by a value outside the enumerators; it gets the full look.
    return {11, 11, 12.5, 10.5, 8};
}

// Measures at a whole pixel size of at least 1, because QFont takes an integer and refuses zero. A
// size of 7.8 is therefore measured at 8, and the painting rounds in the same way.
qreal textWidthAt(const QFont& font, qreal size, const QString& text)
{
    QFont f = font;
    f.setPixelSize(std::max(1, qRound(size)));
    return QFontMetricsF(f).horizontalAdvance(text);
}

} // namespace

// Tries the gentlest change first: the whole text, the text shrunk to no less than 78%, the
// abbreviation, the abbreviation shrunk, and last a cut at 78%. The flag in the result is true
// only for that last step.
FittedLabel autoFitLabel(const QString& text, const QFont& font, qreal width)
{
    // pixelSize() is -1 for a font set in points, so 10 stands in.
    const qreal base = font.pixelSize() > 0 ? font.pixelSize() : 10;
    FittedLabel out{text, base, false};
    // The negated comparison also catches NaN, for which width <= 0 would be false.
    if (!(width > 0) || !std::isfinite(width))
        return out;
    const qreal avail = width * 0.96;
    const qreal w = textWidthAt(font, base, text);
    if (w <= avail)
        return out;
    // For a width of 100, avail is 96. A text 120 wide at size 10 passes, as 120 * 0.78 = 93.6,
    // and gets size 10 * 96 / 120 = 8. One 130 wide needs 101.4 and goes on to the abbreviation.
    if (w * 0.78 <= avail)
        return {text, base * avail / w, false};
    const QString t2 = abbreviateLabel(text);
    const qreal w2 = textWidthAt(font, base, t2);
    if (w2 <= avail)
        return {t2, base, false};
    if (w2 * 0.78 <= avail)
        return {t2, base * avail / w2, false};
    const qreal size = base * 0.78;
    if (t2.size() <= 2)
        return {t2, size, true};
    qsizetype n = 2;
    // Goes from the longest prefix down, so the first that fits is the best. If not even three
    // characters fit, two are kept, though they may be wider than the space.
    for (qsizetype k = t2.size(); k >= 3; --k) {
        if (textWidthAt(font, size, t2.left(k)) <= avail) {
            n = k;
            break;
        }
    }
    return {t2.left(n), size, true};
}

// The limits are inclusive from below: 92 is full, 91 compact, 63 small and 39 micro.
FeederTileSize feederTileSize(qreal width)
{
    if (width >= 92)
        return FeederTileSize::full;
    if (width >= 64)
        return FeederTileSize::compact;
    if (width >= 40)
        return FeederTileSize::small;
    return FeederTileSize::micro;
}

// Turns the middle of the span from cardLeft + 84 to w - 2 into a fraction of the strip, which
// begins at start. With w 400, cardLeft 62 and start 70 the span is 146 to 398, its middle 272,
// and the result (272 - 70) / 330, about 0.61. Both clamps keep the point off the very ends, and a
// row with no room for the strip gives 0.5.
qreal feederAnchorFraction(qreal w, qreal cardLeft, qreal start)
{
    if (w <= 0)
        return 0.5;
    const qreal centre = std::clamp((cardLeft + 84 + (w - cardLeft - 2 - 84) / 2) / w, 0.05, 0.95);
    if (w <= start)
        return 0.5;
    return std::clamp((centre * w - start) / (w - start), 0.05, 0.95);
}

// The feeder's name becomes the link's key, by which taps and the box factory find the feeder
// again.
QList<LinkRate> linkRatesOf(const QList<TrafficFeederRate>& rates)
{
    QList<LinkRate> out;
    for (const TrafficFeederRate& r : rates)
        out.append(LinkRate{r.feeder.name, r.feeder.metric, r.rx, r.tx});
    return out;
}

// ---- feeder tile -----------------------------------------------------------------------------

FeederRateTile::FeederRateTile(const TrafficFeederRate& rate, qreal width, QWidget* parent)
    : QAbstractButton(parent), m_rate(rate)
{
    setObjectName(u"feederTile-"_s + rate.feeder.name);
    setCursor(Qt::PointingHandCursor);
    resize(qRound(width), 44);
    m_hold.setSingleShot(true);
    m_hold.setInterval(int(kLongPress.count()));
    // Fires while the button is still held. m_held tells the coming release that the press is used
    // up, and setDown(false) ends the pressed look at once.
    connect(&m_hold, &QTimer::timeout, this, [this] {
        m_held = true;
        setDown(false);
        if (m_onLongPress)
            m_onLongPress();
    });
    repaintOnThemeChange(this);
}

void FeederRateTile::setRate(const TrafficFeederRate& rate)
{
    if (rate == m_rate)
        return;
    m_rate = rate;
    update();
}

// Any metric other than tx takes the receive colour.
QColor FeederRateTile::shownColour() const
{
    if (!isActive())
        return trafficGrey();
    return m_rate.feeder.metric == u"tx" ? trafficGreen() : trafficReceiveColour();
}

void FeederRateTile::mousePressEvent(QMouseEvent* event)
{
    // Clears a mark left by a long press whose release never arrived, which would otherwise
    // swallow this tap.
    m_held = false;
    if (event->button() == Qt::LeftButton)
        m_hold.start();
    QAbstractButton::mousePressEvent(event);
}

void FeederRateTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Stopped before anything else, so a short tap cannot turn into a long press after the
    // release.
    m_hold.stop();
    if (m_held) {
        // The long press was the gesture: no tap follows it.
        m_held = false;
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void FeederRateTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const AppColors& c = appColors();
    const FeederTileSize size = sizeClass();
    const TileLook look = tileLookOf(size);
    const QColor colour = shownColour();
    // Half a pixel in on each side, so the one-pixel border falls on whole pixels and inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(isActive() ? style::withAlpha(colour, 0.34) : trafficNeutralBorder(), 1));
    p.setBrush(c.card);
    p.drawRoundedRect(box, look.radius, look.radius);

    const qreal inner = width() - 2 * look.inset;
    const QFont labelFont = appFont(look.label, 800);
    const FittedLabel label = autoFitLabel(m_rate.feeder.displayName(), labelFont, inner);
    QFont shownLabel = labelFont;
    shownLabel.setPixelSize(std::max(1, qRound(label.size)));
    const qreal labelHeight = QFontMetricsF(shownLabel).height();
    const qreal gap = size == FeederTileSize::micro ? 1 : 2;

    // The rate line: icon, a gap as wide, the figure and, in a full tile, the unit; scaled down as
    // a whole to fit.
    const QString figure = formatFeederRate(value(), size == FeederTileSize::micro);
    const QFont valueFont = appFont(look.value, 800);
    const QFont unitFont = appFont(look.value * 0.8, 700);
    const qreal figureWidth = QFontMetricsF(valueFont).horizontalAdvance(figure);
    const qreal unitWidth = size == FeederTileSize::full ? 3 + QFontMetricsF(unitFont).horizontalAdvance(u"Mbps"_s) : 0;
    const qreal lineWidth = look.icon * 2 + figureWidth + unitWidth;
    // The line only ever shrinks: 55 wide in an inner width of 44 gives 0.8, and a shorter one
    // stays at 1.
    const qreal scale = lineWidth > inner && lineWidth > 0 ? inner / lineWidth : 1;
    const qreal lineHeight = QFontMetricsF(valueFont).height() * scale;
    // Centres label, gap and rate line as one block, so the line's scaled height counts here.
    const qreal top = (height() - labelHeight - gap - lineHeight) / 2;

    p.setFont(shownLabel);
    p.setPen(c.text);
    const bool rtl = isRtlText(label.text);
    // A cut label is drawn as it is, since eliding would take more characters from it. The others
    // can still come out slightly too wide, because the fitted size is rounded to a whole pixel,
    // and are elided then.
    const QString shownText
        = label.cut ? label.text : QFontMetricsF(shownLabel).elidedText(label.text, Qt::ElideRight, inner);
    p.save();
    p.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    p.drawText(QRectF(look.inset, top, inner, labelHeight), Qt::AlignCenter, shownText);
    p.restore();

    p.save();
    // Moved before scaling, so the offset stays in widget pixels while everything drawn below uses
    // unscaled measures.
    p.translate((width() - lineWidth * scale) / 2, top + labelHeight + gap);
    p.scale(scale, scale);
    const qreal lh = QFontMetricsF(valueFont).height();
    paintIcon(p, QRectF(0, (lh - look.icon) / 2, look.icon, look.icon),
        m_rate.feeder.metric == u"tx" ? Icon::arrowDownward : Icon::arrowUpward, colour, look.icon);
    p.setFont(valueFont);
    p.setPen(colour);
    p.drawText(QRectF(look.icon * 2, 0, figureWidth + 1, lh), Qt::AlignLeft | Qt::AlignVCenter, figure);
    if (size == FeederTileSize::full) {
        p.setFont(unitFont);
        p.setPen(trafficGrey());
        p.drawText(
            QRectF(look.icon * 2 + figureWidth + 3, 0, unitWidth, lh), Qt::AlignLeft | Qt::AlignVCenter, u"Mbps"_s);
    }
    p.restore();
}

// ---- add tile --------------------------------------------------------------------------------

AddInterfaceTile::AddInterfaceTile(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(u"addInterfaceTile"_s);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(40);
    repaintOnThemeChange(this);
    connect(this, &QAbstractButton::clicked, this, [] { playHaptic(HapticKind::lightImpact); });
}

namespace {
// Shared by sizeHint() and paintEvent(), so the width measured is that of the text drawn.
QString addInterfaceText()
{
    return pickByLanguage(u"أضف انترفيس لمراقبة الترفك"_s, u"Add an interface to watch"_s);
}

} // namespace

QSize AddInterfaceTile::sizeHint() const
{
    // Margin, icon, gap, text, gap, icon and margin: 76 plus the text. paintEvent() uses the same
    // figures, with the text starting at 12 + 20 + 8 = 40 and leaving 8 + 16 + 12 = 36 after it,
    // so change both together.
    const qreal text = QFontMetricsF(appFont(12, 800)).horizontalAdvance(addInterfaceText());
    return {int(std::ceil(12 + 20 + 8 + text + 8 + 16 + 12)), 40};
}

void AddInterfaceTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green = trafficGreen();
    p.setPen(QPen(style::withAlpha(green, 0.4), 1));
    p.setBrush(style::withAlpha(green, isDown() ? 0.16 : 0.08));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Mirrors a rectangle for right to left: in a width of 200, one from 12 to 32 moves to 168 to
    // 188.
    const auto logical = [&](QRectF r) { return rtl ? QRectF(width() - r.right(), r.y(), r.width(), r.height()) : r; };
    paintTrafficMonitorIcon(p, logical(QRectF(12, (height() - 16) / 2.0, 20, 16)).topLeft(), 16);
    p.setFont(appFont(12, 800));
    p.setPen(appColors().text);
    p.drawText(
        logical(QRectF(40, 0, width() - 40 - 36, height())), Qt::AlignLeft | Qt::AlignVCenter, addInterfaceText());
    paintIcon(p, logical(QRectF(width() - 12 - 16, (height() - 16) / 2.0, 16, 16)), Icon::addCircle, green, 16);
}

// ---- row -------------------------------------------------------------------------------------

FeederRow::FeederRow(QWidget* usageTile, QWidget* parent)
    : QWidget(parent), m_usage(usageTile), m_add(new AddInterfaceTile(this)), m_strip(new LinkFlowStrip(this))
{
    setObjectName(u"feederRow"_s);
    setLayoutDirection(Qt::LeftToRight);
    if (m_usage)
        m_usage->setParent(this);
    m_strip->setObjectName(u"feederBranches"_s);
    // The row stands on the dashboard's card: the strip paints its fill under the running dots.
    m_strip->setBackdrop([this]() -> QColor {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (const auto* card = qobject_cast<const AppCard*>(w))
                return card->fillColor();
        return Qt::transparent;
    });
    connect(m_add, &QAbstractButton::clicked, this, [this] {
        if (m_onAdd)
            m_onAdd();
    });
    // Reads m_rates, which must therefore hold the new rates before the strip is given items. An
    // unknown key yields a tile with a default rate, and of two feeders with one name the last is
    // used.
    m_strip->setBoxFactory([this](const LinkRate& item, qreal width, QWidget* parent) -> QWidget* {
        TrafficFeederRate rate;
        for (const TrafficFeederRate& r : m_rates.value_or(QList<TrafficFeederRate>{}))
            if (r.feeder.name == item.key)
                rate = r;
        auto* tile = new FeederRateTile(rate, width, parent);
        tile->setOnLongPress([this] {
            if (m_onSettings)
                m_onSettings();
        });
        return tile;
    });
    setFixedHeight(0);
    place();
}

void FeederRow::setOnToggle(std::function<void(const QString&)> onToggle)
{
    m_strip->setOnTap([onToggle = std::move(onToggle)](const LinkRate& item) {
        if (onToggle)
            onToggle(item.key);
    });
}

// Keeps the order of the strip's boxes, on which setRates() relies when it pairs tiles with rates
// by index.
QList<FeederRateTile*> FeederRow::tiles() const
{
    QList<FeederRateTile*> out;
    for (QWidget* box : m_strip->boxes())
        if (auto* tile = qobject_cast<FeederRateTile*>(box))
            out.append(tile);
    return out;
}

// No rates yet take no space, an empty list takes 8 + 40 = 48 for the add tile, and feeders take
// the strip's height plus 2.
int FeederRow::rowHeight() const
{
    if (!m_rates)
        return 0;
    if (m_rates->isEmpty())
        return 8 + m_add->height();
    return 2 + LinkFlowStrip::kHeight;
}

void FeederRow::setRates(const std::optional<QList<TrafficFeederRate>>& rates, qreal cardLeft)
{
    // Compared before m_rates is overwritten below. The order counts too: the same feeders
    // rearranged are not the same.
    const bool sameFeeders = m_rates && rates && m_rates->size() == rates->size()
        && std::equal(m_rates->cbegin(), m_rates->cend(), rates->cbegin(),
            [](const TrafficFeederRate& a, const TrafficFeederRate& b) { return a.feeder == b.feeder; });
    m_rates = rates;
    m_cardLeft = cardLeft;
    // Set before place(), which chooses the usage tile's width and the strip's start by it.
    m_compact = rates && rates->size() >= 5;
    const QList<LinkRate> links = linkRatesOf(rates.value_or(QList<TrafficFeederRate>{}));
    // A new reading of the same feeders moves the dots and the figures; the tiles stay (a press on
    // one goes on).
    if (sameFeeders && m_strip->updateRates(links)) {
        const QList<FeederRateTile*> shown = tiles();
        for (qsizetype j = 0; j < shown.size() && j < rates->size(); ++j)
            shown[j]->setRate(rates->at(j));
    } else {
        m_strip->setItems(links);
    }
    setFixedHeight(rowHeight());
    // A height that stays the same brings no resize event, yet visibility and the compact widths
    // may have changed.
    place();
}

void FeederRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void FeederRow::place()
{
    const bool none = !m_rates;
    const bool empty = m_rates && m_rates->isEmpty();
    m_add->setVisible(empty);
    m_strip->setVisible(!none && !empty);
    if (m_usage)
        m_usage->setVisible(!none && !empty);
    if (empty)
        m_add->setGeometry(0, 8, std::min(width(), m_add->sizeHint().width()), m_add->height());
    if (none || empty)
        return;
    // The strip starts 6 pixels after a compact usage tile (48 to 54) and 8 after a wide one (62
    // to 70).
    const int usageWidth = m_compact ? 48 : 62;
    const int start = m_compact ? 54 : 70;
    if (m_usage)
        m_usage->setGeometry(0, 2 + 26, usageWidth, 44);
    m_strip->setGeometry(start, 2, std::max(0, width() - start), LinkFlowStrip::kHeight);
    // The fraction depends on the row's width, so it is worked out again at each placing.
    m_strip->setSourceAt(feederAnchorFraction(width(), m_cardLeft, start));
}

} // namespace orvex
