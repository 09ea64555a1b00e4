#pragma once

#include "app/kit/easing.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>

namespace orvex {

// One animated real value owned by a widget: every step repaints the widget. Durations are logical
// and go through the clock seam; while the widget is hidden or its subtree's animations are off,
// a change lands at once.
class ValueAnimation final : public QObject
{
    Q_OBJECT
public:
    explicit ValueAnimation(QWidget* owner, qreal initial = 0);

    qreal value() const { return m_value; }
    qreal target() const { return m_target; }
    bool isRunning() const;
    // True while `holdAt` keeps a frame still.
    bool isHeld() const { return m_animation.state() == QAbstractAnimation::Paused; }

    // Jumps to `value` and stops a running animation.
    void setValue(qreal value);
    // Runs from the current value to `target`. Emits `finished` at the end, also when it lands at
    // once.
    void animateTo(qreal target, std::chrono::milliseconds duration,
        const QEasingCurve& curve = QEasingCurve(QEasingCurve::Linear));
    void stop();
    // Holds a running animation at `progress` (0..1) of its course, as a still frame (previews).
    void holdAt(qreal progress);
    // Moves a running animation on to `progress` (0..1) of its course; it runs on from there.
    void skipTo(qreal progress);
    // Off: a step repaints nothing itself; whoever follows the value repaints only what moves.
    void setRepaintsOwner(bool repaints) { m_repaintsOwner = repaints; }

signals:
    void valueChanged(qreal value);
    void finished();

private:
    void apply(qreal value);

    QPointer<QWidget> m_owner;
    QVariantAnimation m_animation;
    qreal m_value;
    qreal m_target;
    bool m_repaintsOwner = true;
};

} // namespace orvex
