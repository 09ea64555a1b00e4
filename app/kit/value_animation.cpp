/*
 * Drives one number through a QVariantAnimation and funnels its changes, whether animated, jumped
 * or landed at once, through `apply`, which stores the value, repaints the owner and signals.
 * `animateTo` picks between running and landing at once; `holdAt` and `skipTo` only move a run
 * that is already under way.
 */
#include "app/kit/value_animation.h"

#include "app/base/clock.h"
#include "app/kit/animation_switch.h"

namespace orvex {

ValueAnimation::ValueAnimation(QWidget* owner, qreal initial)
    : QObject(owner), m_owner(owner), m_value(initial), m_target(initial)
{
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { apply(v.toReal()); });
    // Lands on the exact target before listeners hear of the end. Stopping a run early emits no
    // `finished`.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        apply(m_target);
        emit finished();
    });
}

bool ValueAnimation::isRunning() const
{
    return m_animation.state() != QAbstractAnimation::Stopped; // a held frame is still under way
}

void ValueAnimation::setValue(qreal value)
{
    m_animation.stop();
    m_target = value;
    apply(value);
}

void ValueAnimation::animateTo(qreal target, std::chrono::milliseconds duration, const QEasingCurve& curve)
{
    m_animation.stop();
    m_target = target;
    const auto real = appClock().realDuration(duration);
    // Here `finished` comes before the call returns, so listeners must be connected beforehand.
    if (real.count() <= 0 || !animationsEnabledFor(m_owner)) {
        apply(target);
        emit finished();
        return;
    }
    m_animation.setStartValue(m_value);
    m_animation.setEndValue(target);
    m_animation.setDuration(int(real.count()));
    m_animation.setEasingCurve(curve);
    m_animation.start();
}

void ValueAnimation::stop()
{
    m_animation.stop();
}

void ValueAnimation::holdAt(qreal progress)
{
    if (m_animation.state() == QAbstractAnimation::Stopped)
        return;
    m_animation.pause();
    m_animation.setCurrentTime(int(qBound<qreal>(0, progress, 1) * m_animation.duration()));
}

void ValueAnimation::skipTo(qreal progress)
{
    if (m_animation.state() != QAbstractAnimation::Running)
        return;
    m_animation.setCurrentTime(int(qBound<qreal>(0, progress, 1) * m_animation.duration()));
}

void ValueAnimation::apply(qreal value)
{
    // An unchanged value neither repaints nor signals; a new one is stored first, so listeners can
    // read it from `value()`.
    if (value == m_value)
        return;
    m_value = value;
    if (m_owner && m_repaintsOwner)
        m_owner->update();
    emit valueChanged(value);
}

} // namespace orvex
