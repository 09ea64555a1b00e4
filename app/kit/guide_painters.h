#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QVariantAnimation>

#include <chrono>
#include <optional>

class QPainter;
class QWidget;

namespace orvex {

// The dimming of a running tour with a lit hole around the current step's anchor, its rim and an
// expanding pulse ring.
struct SpotlightPainter
{
    std::optional<QRectF> targetRect;
    bool roundHole = false; // a circle (radius half the shorter side) instead of corners of 16
    qreal pulse = 0; // 0..1 of the repeating pulse
    QColor dimColour;
    QColor accentColour;

    // The hole's outline for a rectangle (the rectangle grown by `grow` on every side).
    static QRectF grown(const QRectF& rect, qreal grow) { return rect.adjusted(-grow, -grow, grow, grow); }
    qreal holeRadius(const QRectF& hole) const;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const SpotlightPainter& old) const;
};

// Black at 62 % over the light theme, 74 % over the dark one.
QColor guideDimColour(bool lightTheme);

// The small triangle between a step card and its anchor: tip up when the card sits below the
// anchor, tip down when above.
struct GuideCaretPainter
{
    QColor color;
    bool pointsUp = true;

    static constexpr QSizeF kSize{18, 9};
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const GuideCaretPainter& old) const { return old.color != color || old.pointsUp != pointsUp; }
};

class AnimationActivity;

// A value that runs from 0 to 1 over and over (a sawtooth) while its owner is on screen with its
// animations on; every step repaints the owner. The period is logical (through the clock seam).
class SawtoothLoop final : public QObject
{
    Q_OBJECT
public:
    SawtoothLoop(QWidget* owner, std::chrono::milliseconds period);

    qreal value() const { return m_value; }
    bool isRunning() const { return m_animation.state() == QAbstractAnimation::Running; }
    // Off: the owner decides itself when a step is worth a repaint.
    void setRepaintsOwner(bool repaints) { m_repaintsOwner = repaints; }

signals:
    void valueChanged(qreal value);

private:
    void follow(bool active);

    QPointer<QWidget> m_owner;
    std::chrono::milliseconds m_period;
    QVariantAnimation m_animation;
    AnimationActivity* m_activity;
    qreal m_value = 0;
    bool m_repaintsOwner = true;
};

} // namespace orvex
