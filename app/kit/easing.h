#pragma once

#include <QEasingCurve>

namespace orvex {

// The motion curves of the application by name.
enum class Curve {
    linear,
    easeOutCubic, // cubic (0.215, 0.61, 0.355, 1.0): entrances, tab and section changes
    easeInCubic, // cubic (0.55, 0.055, 0.675, 0.19)
    easeInOutCubic, // cubic (0.645, 0.045, 0.355, 1.0)
    easeOut, // cubic (0, 0, 0.58, 1)
    easeIn, // cubic (0.42, 0, 1, 1)
    easeInOut, // cubic (0.42, 0, 0.58, 1)
    fastOutSlowIn, // cubic (0.4, 0, 0.2, 1)
    decelerate, // cubic (0, 0, 0.2, 1)
    shellSlide, // fast start, slow settle: two cubic segments through (0.198, 0.541)
};

// A cubic Bezier curve through (0, 0) and (1, 1) with the two control points.
QEasingCurve cubicCurve(qreal x1, qreal y1, qreal x2, qreal y2);

QEasingCurve easingCurve(Curve curve);

// `t` (0..1) mapped onto the interval [begin, end] (clamped) and then through `curve`.
qreal intervalValue(qreal t, qreal begin, qreal end, const QEasingCurve& curve);

} // namespace orvex
