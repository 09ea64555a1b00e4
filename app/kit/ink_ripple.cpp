/*
 * Spreads a fading disc from a press point. The free function paints one frame from a progress
 * value alone, while the class stores the point and runs the animation that supplies that value.
 */
#include "app/kit/ink_ripple.h"

#include "app/kit/app_theme.h"
#include "app/kit/ui_style.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orvex {

void paintInkRipple(
    QPainter& painter, const QPainterPath& clip, const QPointF& centre, qreal progress, const QColor& ink)
{
    if (progress <= 0 || progress >= 1)
        return;
    const QRectF bounds = clip.boundingRect();
    // The distance to the farthest corner, so the disc covers the whole shape by the end: in 100
    // by 40 bounds, a press at (20, 20) reaches hypot(80, 20), about 82.
    const qreal reach = std::hypot(std::max(centre.x() - bounds.left(), bounds.right() - centre.x()),
        std::max(centre.y() - bounds.top(), bounds.bottom() - centre.y()));
    painter.save();
    painter.setClipPath(clip);
    painter.setPen(Qt::NoPen);
    // Growth starts fast and slows while the ink fades evenly: at 0.5 the radius is at 87.5 % with
    // half the alpha left.
    const qreal eased = 1 - std::pow(1 - progress, 3);
    QColor fading = ink;
    fading.setAlphaF(ink.alphaF() * (1 - progress));
    painter.setBrush(fading);
    painter.drawEllipse(centre, reach * eased, reach * eased);
    painter.restore();
}

QColor surfaceInkColor()
{
    const AppColors& c = appColors();
    return style::withAlpha(c.accent, c.light ? 0.16 : 0.22);
}

InkRipple::InkRipple(QWidget* owner) : QObject(owner), m_progress(owner, 0) { }

void InkRipple::start(const QPointF& centre)
{
    m_centre = centre;
    m_progress.setValue(0);
    m_progress.animateTo(1, kDuration, QEasingCurve(QEasingCurve::Linear));
}

void InkRipple::paint(QPainter& painter, const QPainterPath& clip, const QColor& ink) const
{
    if (m_progress.isRunning())
        paintInkRipple(painter, clip, m_centre, m_progress.value(), ink);
}

} // namespace orvex
