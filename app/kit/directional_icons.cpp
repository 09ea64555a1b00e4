/*
 * Draws an icon as it is, or reflected when the layout is right to left and the glyph is one of
 * those that follow the text.
 */
#include "app/kit/directional_icons.h"

#include <QPainter>

namespace orvex {

bool iconPointsAlongText(Icon icon)
{
    switch (icon) {
    case Icon::send:
    case Icon::arrowBack:
    case Icon::arrowForward:
    case Icon::chevronLeft:
    case Icon::chevronRight:
    case Icon::logout:
    case Icon::undo:
        return true;
    default:
        return false;
    }
}

void paintIconInDirection(QPainter& painter, const QRectF& rect, Icon icon, const QColor& color, qreal pixelSize,
    Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft || !iconPointsAlongText(icon)) {
        paintIcon(painter, rect, icon, color, pixelSize);
        return;
    }
    painter.save();
    // A reflection about the rectangle's own middle keeps the glyph where it was.
    painter.translate(2 * rect.center().x(), 0);
    // Together with the shift, x becomes 2c - x: with the centre at 50, a point at 40 is drawn at
    // 60. The shift must come before the scale.
    painter.scale(-1, 1);
    paintIcon(painter, rect, icon, color, pixelSize);
    painter.restore();
}

} // namespace orvex
