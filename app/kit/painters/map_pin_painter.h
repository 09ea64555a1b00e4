#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;
class QPainterPath;

namespace orvex {

// The outline of the map pin in a box w by h: a round head 0.4 w in radius near the top, narrowing
// in two curves to the tip at the bottom centre.
QPainterPath mapPinPath(const QSizeF& size);

// The map pin: a soft shadow, the head and tip filled in `colour`, a white outline (wider when
// emphasised) and a white dot in the head.
void paintMapPin(QPainter& painter, const QSizeF& size, const QColor& colour, bool emphasised);

// The painter of the map pin icon (38 by 48), always with the narrower outline.
struct MapPinPainter
{
    QColor color;

    void paint(QPainter& painter, const QSizeF& size) const { paintMapPin(painter, size, color, false); }
    bool shouldRepaint(const MapPinPainter& old) const { return old.color != color; }
};

} // namespace orvex
