/*
 * Formats traffic rates and draws the small widgets that show them, along with a pill tag and a
 * prompt that can be tapped. A row passes rates and format to its two cells, which store them and
 * turn them into text only when measuring or painting. Colours handed to a cell are copies, so the
 * row pushes new ones when the theme changes. Positions in the paint methods repeat the sums in
 * the size hints, so the two must be changed together.
 */
#include "app/kit/rate_pieces.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/formatting.h"
#include "app/kit/ui_style.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace orvex {

using namespace Qt::StringLiterals;
using style::withAlpha;

namespace {

constexpr qreal kFigureSize = 16;
// Fixed rather than read from the theme, so the unit looks the same on light and dark.
const QColor kUnitGrey(0x71717A);

// Pixel sizes are whole numbers above zero, so the size is rounded down (12.8 becomes 12) and held
// at 1 or more. Rounding down also keeps a shrunken figure from outgrowing the width it was scaled
// to.
QFont figureFont(qreal size)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(std::max(1, int(std::floor(size))));
    f.setWeight(fontWeightOf(900));
    return f;
}

} // namespace

std::pair<QString, QString> formatRate(qreal mbps)
{
    // A rate that is not a number shows as nothing moving.
    const qreal v = std::isnan(mbps) ? 0 : mbps;
    if (v >= 1000)
        return {QString::number(v / 1000, 'f', 2), u"Gbps"_s};
    if (v >= 10)
        return {QString::number(v, 'f', 0), u"Mbps"_s};
    if (v >= 1)
        return {QString::number(v, 'f', 1), u"Mbps"_s};
    return {QString::number(v * 1000, 'f', 0), u"Kbps"_s};
}

// ---- rate cell -------------------------------------------------------------------------------

RateCell::RateCell(Icon icon, const QColor& color, const QString& label, qreal mbps, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_color(color), m_label(label), m_mbps(mbps)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

// A repaint is enough: the size hint doesn't depend on the rate, so the layout stays put.
void RateCell::setRate(qreal mbps)
{
    m_mbps = mbps;
    update();
}

void RateCell::setColor(const QColor& color)
{
    m_color = color;
    update();
}

// An empty format brings back formatRate.
void RateCell::setFormat(RateFormat format)
{
    m_format = std::move(format);
    update();
}

// Measures the figure at full size and scales in proportion: one 60 wide in a cell of 45 is drawn
// at 16 * 45 / 60 = 12. It formats the same stored rate as paintEvent, so the measured text is the
// drawn text.
qreal RateCell::figureSize() const
{
    const QString figure = (m_format ? m_format(m_mbps) : formatRate(m_mbps)).first;
    const qreal natural = QFontMetricsF(figureFont(kFigureSize)).horizontalAdvance(figure);
    // Scaled down, never up, to the cell's width.
    return natural > width() && natural > 0 ? kFigureSize * width() / natural : kFigureSize;
}

// The height comes to 43.35, rounded up to 44, which matches the painted rows: 12 for the label, 3
// gap, 16 for the figure, 1 gap and 12 for the unit.
QSize RateCell::sizeHint() const
{
    return {90, int(std::ceil(11 + 3 + kFigureSize + 1 + 9.5 * 1.3))};
}

void RateCell::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto [figure, unit] = m_format ? m_format(m_mbps) : formatRate(m_mbps);
    const QFont labelFont = appFont(11, 800);
    const qreal labelWidth = QFontMetricsF(labelFont).horizontalAdvance(m_label);
    const qreal rowWidth = 12 + 3 + labelWidth;
    // Icon, gap and label are centred as one group.
    const qreal x0 = (width() - rowWidth) / 2;
    // Icon then label, left to right in both languages (the label is Latin).
    paintIcon(p, QRectF(x0, 0, 12, 12), m_icon, m_color, 12);
    p.setFont(labelFont);
    p.setPen(m_color);
    p.drawText(QRectF(x0 + 15, 0, labelWidth + 1, 12), Qt::AlignLeft | Qt::AlignVCenter, m_label);

    const qreal size = figureSize();
    p.setFont(figureFont(size));
    p.setPen(appColors().text);
    // The box keeps the full figure height even when the figure shrinks, so the unit below doesn't
    // move.
    p.drawText(QRectF(0, 12 + 3, width(), kFigureSize), Qt::AlignHCenter | Qt::AlignVCenter, figure);
    p.setFont(appFont(9.5, 700));
    p.setPen(kUnitGrey);
    p.drawText(QRectF(0, 12 + 3 + kFigureSize + 1, width(), 12), Qt::AlignHCenter | Qt::AlignTop, unit);
}

// ---- rate row --------------------------------------------------------------------------------

RateRow::RateRow(qreal rxMbps, qreal txMbps, QWidget* parent)
    : QWidget(parent),
      m_rx(new RateCell(Icon::arrowDownward, appColors().success, u"RX"_s, rxMbps, this)),
      m_tx(new RateCell(Icon::arrowUpward, appColors().secondAccent, u"TX"_s, txMbps, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    // Equal stretch puts the boundary between the cells at the middle of the row, where paintEvent
    // draws the line.
    row->addWidget(m_rx, 1);
    row->addSpacing(1);
    row->addWidget(m_tx, 1);
    // The cells' own repaint on a theme change would reuse the colours they were given, so new
    // ones have to be set.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { recolour(); });
}

void RateRow::setRates(qreal rxMbps, qreal txMbps)
{
    m_rx->setRate(rxMbps);
    m_tx->setRate(txMbps);
}

void RateRow::setFormat(const RateFormat& format)
{
    m_rx->setFormat(format);
    m_tx->setFormat(format);
}

void RateRow::recolour()
{
    m_rx->setColor(appColors().success);
    m_tx->setColor(appColors().secondAccent); // red while offline
    update();
}

void RateRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const qreal x = width() / 2.0;
    // In a row 44 high the line runs from y 8 to y 36.
    p.fillRect(QRectF(x - 0.5, (height() - 28) / 2.0, 1, 28), appColors().border);
}

// ---- meta line -------------------------------------------------------------------------------

MetaLine::MetaLine(Icon icon, const QString& text, const QColor& color, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_text(text), m_color(color)
{
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Measures with the font that paintEvent uses. Text 30 wide gives 5 + 10 + 2 + 30 + 5 = 52, and
// painting takes off 17 and 5 again, leaving exactly 30.
QSize MetaLine::sizeHint() const
{
    const qreal text = QFontMetricsF(appFont(9.5, 800)).horizontalAdvance(m_text);
    return {int(std::ceil(5 + 10 + 2 + text + 5)), int(std::ceil(1.5 + 9.5 * 1.1 + 1.5))};
}

void MetaLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3);
    p.setPen(QPen(withAlpha(m_color, 0.28), 0.6));
    p.setBrush(withAlpha(m_color, 0.1));
    p.drawRoundedRect(pill, 6, 6);
    paintIcon(p, QRectF(5, (height() - 10) / 2.0, 10, 10), m_icon, m_color, 10);
    p.setFont(appFont(9.5, 800));
    p.setPen(m_color);
    p.setLayoutDirection(Qt::LeftToRight);
    p.drawText(QRectF(17, 0, width() - 17 - 5, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

// ---- prompt tile -----------------------------------------------------------------------------

TrafficPromptTile::TrafficPromptTile(qreal leftInset, const QString& text, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_leftInset(leftInset), m_text(text), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    repaintOnThemeChange(this);
}

QSize TrafficPromptTile::sizeHint() const
{
    return {320, 110};
}

QRectF TrafficPromptTile::tapArea() const
{
    const QRectF space(m_leftInset, 0, std::max<qreal>(0, width() - m_leftInset - 4), height());
    const qreal w = std::min<qreal>(space.width(), 260);
    const qreal h = std::min<qreal>(space.height(), 8 + 26 + 6 + 3 * 11.5 * 1.4 + 8);
    return QRectF(space.center().x() - w / 2, space.center().y() - h / 2, w, h);
}

void TrafficPromptTile::paintEvent(QPaintEvent*)
{
    const AppColors& c = appColors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = tapArea().adjusted(8, 8, -8, -8);
    paintIcon(p, QRectF(area.center().x() - 13, area.top(), 26, 26), Icon::router, accentColor(), 26);
    p.setFont(appFont(11.5, 700));
    p.setPen(c.secondaryText);
    p.setLayoutDirection(textDirectionOf());
    // The text starts 32 down: the 26 of the icon plus a gap of 6.
    p.drawText(QRectF(area.left(), area.top() + 32, area.width(), area.height() - 32),
        Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_text);
}

void TrafficPromptTile::mouseReleaseEvent(QMouseEvent* event)
{
    // The same area that places the prompt decides what counts as a tap, so the inset strip
    // doesn't respond.
    if (event->button() == Qt::LeftButton && tapArea().contains(event->position()) && m_onTap)
        m_onTap();
    QWidget::mouseReleaseEvent(event);
}

} // namespace orvex
