#pragma once

#include <QPointF>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

namespace orvex {

// Draws through the process's pixmap cache: the first paint of a look renders `draw` once into a
// pixmap of `size` at the device pixel ratio `dpr`, kept under `key` with the size and ratio; every
// later paint of that look (another widget of the same size and colours, a scrolled strip) copies
// the pixmap. The key must name everything else `draw` depends on.
void paintCached(QPainter& p, const QPointF& at, QSize size, qreal dpr, const QString& key,
    const std::function<void(QPainter&)>& draw);

} // namespace orvex
