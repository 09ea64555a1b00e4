#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace orvex {

// An SVG drawing in one colour, centred in `box` at its own aspect, for a painter to place (a
// brand's logo, a device's outline). Null when the file is no drawing or the box is empty.
QPixmap tintedDrawing(const QString& path, QSize box, const QColor& colour, qreal dpr);

} // namespace orvex
