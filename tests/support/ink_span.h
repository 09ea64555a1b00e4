#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdlib>
#include <optional>
#include <utility>

namespace orvex::test {

// The columns, left to right, where `image` holds pixels near `ink` inside `within`: where a label
// or a glyph was really drawn, whatever the widget's geometry says.
inline std::optional<std::pair<int, int>> inkColumns(
    const QImage& image, const QColor& ink, QRect within = {}, int tolerance = 40)
{
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    const QRect area = within.isNull() ? rgb.rect() : within.intersected(rgb.rect());
    std::optional<std::pair<int, int>> span;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QColor c = QColor::fromRgba(rgb.pixel(x, y));
            if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue())
                > tolerance)
                continue;
            if (!span)
                span = std::pair{x, x};
            span->second = x;
            break;
        }
    }
    return span;
}

} // namespace orvex::test
