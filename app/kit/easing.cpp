/*
 * Builds the easing curves that animations ask for by name and maps a running progress value onto
 * a part of its range.
 */
#include "app/kit/easing.h"

#include <QPointF>

namespace orvex {

QEasingCurve cubicCurve(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

QEasingCurve easingCurve(Curve curve)
{
    switch (curve) {
    case Curve::linear:
        return QEasingCurve(QEasingCurve::Linear);
    case Curve::easeOutCubic:
        return cubicCurve(0.215, 0.61, 0.355, 1.0);
    case Curve::easeInCubic:
        return cubicCurve(0.55, 0.055, 0.675, 0.19);
    case Curve::easeInOutCubic:
        return cubicCurve(0.645, 0.045, 0.355, 1.0);
    case Curve::easeOut:
        return cubicCurve(0, 0, 0.58, 1);
    case Curve::easeIn:
        return cubicCurve(0.42, 0, 1, 1);
    case Curve::easeInOut:
        return cubicCurve(0.42, 0, 0.58, 1);
    case Curve::fastOutSlowIn:
        return cubicCurve(0.4, 0, 0.2, 1);
    case Curve::decelerate:
        return cubicCurve(0, 0, 0.2, 1);
    case Curve::shellSlide: {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.056, 0.024), QPointF(0.108, 0.3085), QPointF(0.198, 0.541));
        // This segment starts where the one before ended, at (0.198, 0.541), and ends at (1, 1),
        // where a spline easing curve has to finish.
        c.addCubicBezierSegment(QPointF(0.3655, 1.0), QPointF(0.5465, 0.989), QPointF(1, 1));
        return c;
    }
    }
    return QEasingCurve(QEasingCurve::Linear);
}

qreal intervalValue(qreal t, qreal begin, qreal end, const QEasingCurve& curve)
{
    // An empty interval would divide by zero, so it acts as a step: 0 before `end`, 1 from it on.
    if (end <= begin)
        return t >= end ? 1.0 : 0.0;
    // For the interval 0.2 to 0.6, t = 0.3 gives 0.25; before 0.2 it stays 0 and after 0.6 it
    // stays 1.
    const qreal local = qBound<qreal>(0, (t - begin) / (end - begin), 1);
    return curve.valueForProgress(local);
}

} // namespace orvex
