/*
 * Renders an SVG into a transparent image, then replaces its colours with one through the shape's
 * own alpha, so soft edges survive.
 */
#include "app/kit/tinted_drawing.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace orvex {

QPixmap tintedDrawing(const QString& path, QSize box, const QColor& colour, qreal dpr)
{
    QSvgRenderer svg(path);
    if (!svg.isValid() || box.isEmpty())
        return {};
    // Sized in device pixels while painting stays in box units: a 24 by 24 box at ratio 2 gets 48
    // by 48.
    QImage image(box * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF drawn = QSizeF(svg.defaultSize()).scaled(QSizeF(box), Qt::KeepAspectRatio);
    svg.render(&p, QRectF(QPointF((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2), drawn));
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(box)), colour);
    p.end();
    return QPixmap::fromImage(image);
}

} // namespace orvex
