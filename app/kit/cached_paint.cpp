#include "app/kit/cached_paint.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace orvex {

void paintCached(QPainter& p, const QPointF& at, QSize size, qreal dpr, const QString& key,
    const std::function<void(QPainter&)>& draw)
{
    if (size.isEmpty())
        return;
    // The ratio in thousandths: formatting a real cost more than the rest of a hit.
    const QString full = key + u'|' + QString::number(size.width()) + u'x' + QString::number(size.height()) + u'@'
        + QString::number(qRound(dpr * 1000));
    QPixmap pixmap;
    if (!QPixmapCache::find(full, &pixmap)) {
        pixmap = QPixmap(size * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter into(&pixmap);
        draw(into);
        into.end();
        QPixmapCache::insert(full, pixmap);
    }
    p.drawPixmap(at, pixmap);
}

} // namespace orvex
