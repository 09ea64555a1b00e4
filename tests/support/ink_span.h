#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <algorithm>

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

// The first and last columns where `widget` (with its children) really draws something over a
// transparent ground; {width, -1} when it draws nothing.
inline std::pair<int, int> drawnColumns(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, {}, {}, QWidget::DrawChildren);
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 80) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

} // namespace orvex::test
