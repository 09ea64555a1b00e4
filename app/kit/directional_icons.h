#pragma once

// Glyphs that point along the line of text (send, the forward and back arrows, the chevrons,
// sign-out, undo) read the other way round in right to left: they are drawn mirrored there.

#include "app/kit/icons.h"

class QPainter;

namespace orvex {

bool iconPointsAlongText(Icon icon);
// `paintIcon`, mirrored in a right-to-left layout when the glyph points along the line of text.
void paintIconInDirection(QPainter& painter, const QRectF& rect, Icon icon, const QColor& color, qreal pixelSize,
    Qt::LayoutDirection direction);

} // namespace orvex
