/*
 * Keeps one drawing as an image in device pixels and copies it until its size or its combined key
 * changes.
 */
#include "app/kit/paint_cache.h"

#include "app/kit/app_theme.h"

#include <QPainter>
#include <QWidget>

namespace orvex {

void PaintCache::paint(
    QPainter& painter, const QWidget& widget, const QByteArray& key, const std::function<void(QPainter&)>& draw)
{
    const qreal dpr = widget.devicePixelRatioF();
    // Device pixels: a 100 x 40 widget at ratio 1.5 needs 150 x 60.
    const QSize pixels = (QSizeF(widget.size()) * dpr).toSize();
    if (pixels.isEmpty())
        return;
    const QByteArray full = key + paintKey(AppTheme::instance().themeRevision(), dpr, widget.layoutDirection());
    // Comparing sizes also makes `invalidate()` work, as a null image never matches a size that is
    // not empty.
    if (m_picture.size() != pixels || full != m_key) {
        m_key = full;
        m_picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(dpr);
        m_picture.fill(Qt::transparent);
        QPainter p(&m_picture);
        p.setFont(widget.font());
        p.setLayoutDirection(widget.layoutDirection());
        draw(p);
        ++m_draws;
    }
    painter.drawImage(QPointF(0, 0), m_picture);
}

} // namespace orvex
