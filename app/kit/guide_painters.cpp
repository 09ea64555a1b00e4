/*
 * Paints a dimmed canvas with a lit hole and a small caret triangle, and runs a repeating 0-to-1
 * value for a widget. Both painters work from plain fields and hand the QPainter back in its
 * earlier state through save and restore. The loop is driven by its AnimationActivity: every
 * activity change goes to follow(), which starts, pauses or resumes one endless animation. Each
 * animation step stores the value first, then asks the owner to repaint, then emits the signal.
 */
#include "app/kit/guide_painters.h"

#include "app/base/clock.h"
#include "app/kit/animation_switch.h"
#include "app/kit/ui_style.h"

#include <QPainter>
#include <QPainterPath>

namespace orvex {

qreal SpotlightPainter::holeRadius(const QRectF& hole) const
{
    return roundHole ? std::min(hole.width(), hole.height()) / 2 : 16;
}

void SpotlightPainter::paint(QPainter& painter, const QSizeF& size) const
{
    const QRectF canvas(QPointF(0, 0), size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!targetRect) {
        painter.fillRect(canvas, dimColour);
        painter.restore();
        return;
    }
    const QRectF hole = *targetRect;
    const qreal radius = holeRadius(hole);
    QPainterPath holePath;
    holePath.addRoundedRect(hole, radius, radius);
    QPainterPath dim;
    // Under the odd-even rule the area inside both the canvas and the hole counts as outside, so
    // the hole stays undimmed.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(canvas);
    dim.addPath(holePath);
    painter.fillPath(dim, dimColour);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accentColour, 2.2));
    painter.drawPath(holePath);

    // The ring keeps the hole's shape while it grows and fades.
    const qreal grow = 12 * pulse + 3;
    const QRectF ring = grown(hole, grow);
    // At pulse 0 the ring lies 3 outside the hole at alpha 0.55, at pulse 1 it lies 15 outside and
    // is transparent. Adding the growth to a corner radius of 16 gives 19 to 31, which keeps the
    // corners concentric.
    const qreal ringRadius = roundHole ? std::min(ring.width(), ring.height()) / 2 : radius + grow;
    painter.setPen(QPen(style::withAlpha(accentColour, (1 - pulse) * 0.55), 2));
    painter.drawRoundedRect(ring, ringRadius, ringRadius);
    painter.restore();
}

bool SpotlightPainter::shouldRepaint(const SpotlightPainter& old) const
{
    return old.targetRect != targetRect || old.pulse != pulse || old.dimColour != dimColour
        || old.accentColour != accentColour || old.roundHole != roundHole;
}

QColor guideDimColour(bool lightTheme)
{
    return QColor(0, 0, 0, qRound(255 * (lightTheme ? 0.62 : 0.74)));
}

void GuideCaretPainter::paint(QPainter& painter, const QSizeF& size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath triangle;
    if (pointsUp) {
        triangle.moveTo(0, h);
        triangle.lineTo(w / 2, 0);
        triangle.lineTo(w, h);
    } else {
        triangle.moveTo(0, 0);
        triangle.lineTo(w / 2, h);
        triangle.lineTo(w, 0);
    }
    triangle.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(triangle, color);
    painter.restore();
}

SawtoothLoop::SawtoothLoop(QWidget* owner, std::chrono::milliseconds period)
    : QObject(owner), m_owner(owner), m_period(period), m_activity(new AnimationActivity(owner))
{
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setLoopCount(-1);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_value = v.toReal();
        if (m_owner && m_repaintsOwner)
            m_owner->update();
        emit valueChanged(m_value);
    });
    connect(m_activity, &AnimationActivity::activeChanged, this, [this](bool active) { follow(active); });
    // The signal covers later changes only, so the present state is applied once here.
    follow(m_activity->isActive());
}

void SawtoothLoop::follow(bool active)
{
    if (!active) {
        if (m_animation.state() == QAbstractAnimation::Running)
            m_animation.pause();
        return;
    }
    // Resuming continues from the stopped value instead of jumping back to 0.
    if (m_animation.state() == QAbstractAnimation::Paused) {
        m_animation.resume();
        return;
    }
    // At least 1 ms, because a duration of 0 leaves a loop nothing to run through.
    m_animation.setDuration(int(std::max<qint64>(1, appClock().realDuration(m_period).count())));
    m_animation.start();
}

} // namespace orvex
