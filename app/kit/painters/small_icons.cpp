/*
 * Paints small status and brand icons as fixed-size widgets. VpnStatusIcon is the composite one:
 * it draws the tinted circle and the badge itself, holds a VpnEmblem and a spinner as children on
 * top, and leaves the glow to a ShadowCaster, with setState passing one set of flags on to them.
 * The greyed emblem is painted into an image, converted pixel by pixel and drawn back faded. The
 * remaining icons scale their drawing from a size given at construction.
 */
#include "app/kit/painters/small_icons.h"

#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/formatting.h"
#include "app/kit/icons.h"
#include "app/kit/painters/badge_painters.h"
#include "app/kit/ui_style.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orvex {

using style::withAlpha;

namespace {

// The picture turned to grey by its luminance, alpha kept.
void greyOut(QImage& image)
{
    // Rows are read as 32-bit QRgb with colours not premultiplied by alpha, so the image has to be
    // in a format such as the Format_ARGB32 used by paintEvent.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            const int a = qAlpha(px);
            // The weights add up to 1, so white stays 255. Pure green becomes 182 and pure blue
            // 18.
            const int g = qRound(0.2126 * qRed(px) + 0.7152 * qGreen(px) + 0.0722 * qBlue(px));
            line[x] = qRgba(g, g, g, a);
        }
    }
}

} // namespace

// ---- emblem ----------------------------------------------------------------------------------

VpnEmblem::VpnEmblem(qreal size, bool greyed, QWidget* parent) : QWidget(parent), m_size(size), m_greyed(greyed)
{
    // Clicks pass through to the widget beneath, so the emblem does not block a parent that
    // handles them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
}

void VpnEmblem::setGreyed(bool greyed)
{
    if (greyed == m_greyed)
        return;
    m_greyed = greyed;
    update();
}

QSize VpnEmblem::sizeHint() const
{
    // Rounding up leaves room for a fractional size: 20.5 gets a widget of 21 px.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void VpnEmblem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_greyed) {
        KeyholeEmblemPainter{}.paint(p, QSizeF(m_size, m_size));
        return;
    }
    const qreal dpr = devicePixelRatioF();
    // Sized in device pixels and then told its ratio, the image stays sharp while the painter goes
    // on using logical units. Size 21 at a ratio of 1.5 makes 32 pixels a side.
    QImage image(QSize(int(std::ceil(m_size * dpr)), int(std::ceil(m_size * dpr))), QImage::Format_ARGB32);
    image.setDevicePixelRatio(dpr);
    // A new QImage starts with undefined pixels, which would show around the emblem.
    image.fill(Qt::transparent);
    {
        // The enclosing block ends this painter before greyOut touches the pixels, so the drawing
        // is complete by then.
        QPainter ip(&image);
        KeyholeEmblemPainter{}.paint(ip, QSizeF(m_size, m_size));
    }
    greyOut(image);
    p.setOpacity(0.55);
    p.drawImage(QPointF(0, 0), image);
}

// ---- status icon -----------------------------------------------------------------------------

VpnStatusIcon::VpnStatusIcon(QWidget* parent)
    : QWidget(parent),
      m_color(appColors().accent),
      m_emblem(new VpnEmblem(21, false, this)),
      m_spinner(new CircularSpinner(kSide, 1.6, this)),
      m_glow(new ShadowCaster(this)) // the glow reaches past the icon's own square
{
    setFixedSize(sizeHint());
    // Stays hidden until setState reports busy.
    m_spinner->hide();
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnThemeChange(this);
}

void VpnStatusIcon::setState(const QColor& color, bool glowing, bool busy, bool badge, bool dimmed)
{
    m_color = color;
    m_glowing = glowing;
    m_busy = busy;
    m_badge = badge;
    m_dimmed = dimmed;
    m_emblem->setGreyed(dimmed);
    m_spinner->setColor(color);
    m_spinner->setVisible(busy);
    // m_glow is a QPointer, which becomes null if the caster is deleted before the icon.
    if (m_glow)
        m_glow->setShadows(
            glowing ? QList<BoxShadow>{BoxShadow{withAlpha(color, 0.35), QPointF(0, 0), 9, 0.2}} : QList<BoxShadow>{},
            kSide / 2.0 + 1);
    update();
}

QRectF VpnStatusIcon::circleRect() const
{
    // One pixel of room on every side for the badge dot that stands outside the circle.
    return QRectF(1, 1, kSide, kSide);
}

QRectF VpnStatusIcon::badgeRect() const
{
    const QRectF c = circleRect();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Left to right, the circle's right edge is at 31, so the 9 px dot spans 23 to 32 and ends
    // exactly at the widget's edge. Right to left it spans 0 to 9.
    return QRectF(rtl ? c.left() - 1 : c.right() + 1 - 9, c.top() - 1, 9, 9);
}

void VpnStatusIcon::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect c = circleRect().toRect();
    // QRect::center rounds down to 15 for this circle, so the 21 px emblem goes to 6. That leaves
    // 5 px before it and 4 px after, as an odd width cannot sit exactly in the middle of an even
    // one.
    m_emblem->move(c.center().x() - m_emblem->width() / 2 + 1, c.center().y() - m_emblem->height() / 2 + 1);
    m_spinner->setGeometry(c);
}

void VpnStatusIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF c = circleRect();
    p.setBrush(withAlpha(m_color, m_glowing ? 0.16 : 0.08));
    p.setPen(QPen(withAlpha(m_color, m_glowing ? 0.85 : 0.5), 1.3));
    // Half the pen width, 0.65, is taken off each side so that the outline stays inside the
    // circle's square. The badge does the same with 0.75 for its 1.5 pen.
    p.drawEllipse(c.adjusted(0.65, 0.65, -0.65, -0.65));
    if (m_badge) {
        const QRectF dot = badgeRect();
        p.setBrush(m_color);
        // An outline in the page's colour sets the dot apart from the circle it overlaps.
        p.setPen(QPen(appColors().pageBackground, 1.5));
        p.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

// ---- traffic usage icon ----------------------------------------------------------------------

TrafficUsageIcon::TrafficUsageIcon(qreal size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setLayoutDirection(Qt::LeftToRight);
    setFixedSize(sizeHint());
    repaintOnThemeChange(this);
}

QSize TrafficUsageIcon::sizeHint() const
{
    return {int(std::ceil(1.25 * m_size)), int(std::ceil(m_size))};
}

void TrafficUsageIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintIcon(p, QRectF(0, 0, m_size, m_size), Icon::arrowDownward, appColors().success, m_size);
    // Drawn second, so the up arrow lies on top where the two overlap.
    paintIcon(p, QRectF(0.42 * m_size, 0, m_size, m_size), Icon::arrowUpward, accentColor(), m_size);
}

// ---- WhatsApp --------------------------------------------------------------------------------

QPainterPath whatsAppGlyphPath()
{
    // A ring with a tail at its lower left, round a handset: drawn from circles and rounded strokes
    // in the 24 by 24 box.
    QPainterPath outer;
    outer.addEllipse(QPointF(12.2, 11.8), 10.6, 10.6);
    QPainterPath tail;
    tail.moveTo(2.2, 21.9);
    tail.lineTo(3.6, 16.6);
    tail.lineTo(7.6, 20.4);
    tail.closeSubpath();
    QPainterPath inner;
    inner.addEllipse(QPointF(12.2, 11.8), 8.7, 8.7);
    // Joining the tail before cutting out the inner disc also trims any part of the tail that
    // reaches inside. The ring left over is 10.6 - 8.7 = 1.9 units thick.
    QPainterPath ring = outer.united(tail).subtracted(inner);

    // The handset: a thick arc with a rounded cap at each end.
    QPainterPath handle;
    handle.moveTo(8.6, 7.6);
    handle.cubicTo(7.2, 9.6, 9.6, 14.0, 12.6, 15.6);
    handle.cubicTo(14.0, 16.4, 15.6, 16.6, 16.2, 15.4);
    QPainterPathStroker stroker;
    stroker.setWidth(2.0);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // createStroke turns the open curve into a closed outline, so the handset can be filled
    // together with the ring.
    QPainterPath phone = stroker.createStroke(handle);
    QPainterPath ends;
    ends.addEllipse(QPointF(8.9, 7.3), 1.7, 1.7);
    ends.addEllipse(QPointF(16.4, 15.1), 1.7, 1.7);
    // The parts are united rather than added to one path, because under Qt's default odd-even fill
    // their overlaps would become holes.
    return ring.united(phone.united(ends));
}

WhatsAppGlyph::WhatsAppGlyph(qreal size, const QColor& color, QWidget* parent)
    : QWidget(parent), m_size(size), m_color(color)
{
    setFixedSize(sizeHint());
}

QSize WhatsAppGlyph::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void WhatsAppGlyph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 24 unit box onto m_size; at size 48 each coordinate doubles.
    p.scale(m_size / 24, m_size / 24);
    p.fillPath(whatsAppGlyphPath(), m_color);
}

} // namespace orvex
