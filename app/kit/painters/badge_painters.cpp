/*
 * Draws two badges as filled paths whose measures are fractions of the given size, so they scale
 * without images. Both stack opaque layers from back to front, so the order of the fills decides
 * what stays visible.
 */
#include "app/kit/painters/badge_painters.h"

#include <QPainter>
#include <QPainterPath>

namespace orvex {

namespace {

QPainterPath circle(const QPointF& c, qreal r)
{
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}

QPainterPath trapezoid(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d)
{
    QPainterPath path(a);
    path.lineTo(b);
    path.lineTo(c);
    path.lineTo(d);
    path.closeSubpath();
    return path;
}

} // namespace

void PersonAvatarPainter::paint(QPainter& p, const QSizeF& size) const
{
    // The shorter side sets the disc: 40 x 60 gives a radius of 20 centred at (20, 30).
    const qreal r = std::min(size.width(), size.height()) / 2;
    const QPointF c(size.width() / 2, size.height() / 2);
    const qreal x = c.x();
    const qreal y = c.y();
    const QPainterPath disc = circle(c, r);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The trapezoids below end in straight bottoms whose corners lie outside the disc; the clip
    // trims them to its curve.
    p.setClipPath(disc);
    p.fillPath(disc, Qt::white);
    const QPainterPath opening
        = circle(c, 0.53 * r)
              .united(trapezoid({x - 0.31 * r, y}, {x + 0.31 * r, y}, {x + 0.52 * r, y + r}, {x - 0.52 * r, y + r}));
    // The opening is cut out of the orange, so the white disc beneath shows through it and frames
    // the smaller keyhole.
    p.fillPath(disc.subtracted(opening), QColor(0xF58220));
    const QPainterPath keyhole = circle({x, y + 0.02 * r}, 0.3125 * r)
                                     .united(trapezoid({x - 0.1 * r, y + 0.2 * r}, {x + 0.1 * r, y + 0.2 * r},
                                         {x + 0.27 * r, y + r}, {x - 0.27 * r, y + r}));
    p.fillPath(keyhole, QColor(0xBCBDC0));
    p.restore();
}

void PdfFileBadgePainter::paint(QPainter& p, const QSizeF& size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    // `k` rounds three corners and `f` cuts the top right one: a width of 50 gives 7 and 17.
    const qreal k = 0.14 * w;
    const qreal f = 0.34 * w;
    QPainterPath page(QPointF(k, 0));
    page.lineTo(w - f, 0);
    page.lineTo(w, f);
    page.lineTo(w, h - k);
    page.quadTo(QPointF(w, h), QPointF(w - k, h));
    page.lineTo(k, h);
    page.quadTo(QPointF(0, h), QPointF(0, h - k));
    page.lineTo(0, k);
    page.quadTo(QPointF(0, 0), QPointF(k, 0));
    page.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Stroked before the fill, which then hides the inner half of the line. At a width of 50 the
    // pen is 6 wide and 3 stay visible, outside `size`.
    if (outlined) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 0.12 * w, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        p.drawPath(page);
    }
    p.fillPath(page, QColor(0xE5252A));
    // Closing the path runs along the page's own diagonal cut, so the flap meets that edge
    // exactly.
    QPainterPath fold(QPointF(w - f, 0));
    fold.lineTo(w - f, 0.72 * f);
    fold.quadTo(QPointF(w - f, f), QPointF(w - 0.72 * f, f));
    fold.lineTo(w, f);
    fold.closeSubpath();
    p.fillPath(fold, QColor(0xFF8A8C));
    p.restore();
}

} // namespace orvex
