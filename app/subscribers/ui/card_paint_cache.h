#pragma once

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace orvex {

// A card part's drawing kept as a pixmap while what it draws stays the same, so that a scroll
// frame costs one blit per part instead of text shaping and antialiased fills (which the raster
// engine splits over threads, slow on a busy machine). `key` sums up everything the drawing
// reads besides the widget's size, scale and direction.
class CardPaintCache
{
public:
    template <typename Paint> void paint(QWidget* widget, size_t key, Paint&& paintContent)
    {
        const qreal dpr = widget->devicePixelRatioF();
        const QSize size = widget->size();
        const Qt::LayoutDirection direction = widget->layoutDirection();
        if (m_pixmap.isNull() || key != m_key || size != m_size || dpr != m_dpr || direction != m_direction) {
            m_pixmap = QPixmap(size * dpr);
            m_pixmap.setDevicePixelRatio(dpr);
            m_pixmap.fill(Qt::transparent);
            QPainter p(&m_pixmap);
            // What a painter opened on the widget would start with.
            p.setLayoutDirection(direction);
            p.setFont(widget->font());
            p.setPen(widget->palette().color(widget->foregroundRole()));
            paintContent(p);
            m_key = key;
            m_size = size;
            m_dpr = dpr;
            m_direction = direction;
        }
        if (size.isEmpty())
            return;
        QPainter p(widget);
        p.drawPixmap(0, 0, m_pixmap);
    }

private:
    QPixmap m_pixmap;
    size_t m_key = 0;
    QSize m_size;
    qreal m_dpr = 0;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
};

} // namespace orvex
