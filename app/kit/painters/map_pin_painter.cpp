/*
 * Builds a map pin outline from the size of its box and paints it in layers: shadow, fill, white
 * outline, white dot.
 */
#include "app/kit/painters/map_pin_painter.h"

#include "app/kit/box_shadow.h"

#include <QPainter>
#include <QPainterPath>

namespace orvex {

QPainterPath mapPinPath(const QSizeF& size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal cx = w / 2;
    // For 38 by 48 the radius is 15.2 and the head's centre lies at y 18.2. The head's top is then
    // at 3 and the tip at 47, leaving room for the outline.
    const qreal r = 0.4 * w;
    const qreal cy = r + 3;
    const qreal c = 0.35 * r;
    const qreal ctrlY = 1.05 * r + cy;
    QPainterPath path(QPointF(cx, h - 1));
    path.quadTo(QPointF(cx - c, ctrlY), QPointF(cx - r, cy));
    path.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), 180, -180); // clockwise over the top
    path.quadTo(QPointF(cx + c, ctrlY), QPointF(cx, h - 1));
    path.closeSubpath();
    return path;
}

void paintMapPin(QPainter& painter, const QSizeF& size, const QColor& colour, bool emphasised)
{
    const QPainterPath pin = mapPinPath(size);
    const qreal r = 0.4 * size.width();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // An elevation of 3: a soft shadow a little below the pin.
    paintBlurredFill(painter, pin.translated(0, 1.5), QColor(0, 0, 0, 70), 1.5);
    painter.fillPath(pin, colour);
    painter.setPen(QPen(Qt::white, emphasised ? 3.2 : 2.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(pin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // Repeats the head's centre and radius from mapPinPath; change both together or the dot leaves
    // the middle.
    painter.drawEllipse(QPointF(size.width() / 2, r + 3), 0.42 * r, 0.42 * r);
    painter.restore();
}

} // namespace orvex
