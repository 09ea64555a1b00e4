#pragma once

#include <QAbstractAnimation>
#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRandomGenerator>
#include <QRectF>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvex {

class AnimationActivity;

// The colour between `a` and `b` at `t` (0..1), interpolated in OKLab; the opacity linearly.
QColor lerpOklab(const QColor& a, const QColor& b, qreal t);

// One frame's input of the pointer, in the container's coordinates.
struct GuidePointerTargets
{
    QRectF origin;
    QColor originColour;
    QList<std::pair<QColor, QRectF>> targets; // those that could be measured this frame
    qreal cornerRadius = 24;
};

// The comet that circles the origin, drops onto the first target, runs around it and flies from
// target to target, with a trail, sparks, landing bursts and lit outlines. Every step notifies.
class GuidePointerModel final : public QObject
{
    Q_OBJECT
public:
    enum class Phase { none, circle, drop, orbit, fly };

    struct TrailPoint
    {
        QPointF position;
        QColor colour;
    };
    struct Spark
    {
        QPointF position;
        QPointF velocity;
        qreal lifeLeft;
        qreal life;
        QColor colour;
    };
    struct Burst
    {
        QPointF position;
        QColor colour;
        qreal age;
    };

    explicit GuidePointerModel(std::optional<quint32> seed = std::nullopt, QObject* parent = nullptr);

    // Advances the choreography by `dt` seconds over this frame's input.
    void step(const GuidePointerTargets& input, qreal dt);
    // Back to the start: no phase, no head, nothing drawn.
    void reset();

    Phase phase() const { return m_phase; }
    const std::optional<GuidePointerTargets>& input() const { return m_input; }
    std::optional<QPointF> head() const { return m_head; }
    QColor tint() const { return m_tint; }
    qreal circleness() const { return m_circleness; }
    int orbitIndex() const { return m_orbitIndex; }
    int orbitDirection() const { return m_orbitDirection; }
    int flyTarget() const { return m_flyTarget; }
    qreal orbitLeft() const { return m_orbitLeft; }
    const QList<TrailPoint>& trail() const { return m_trail; }
    const QList<Spark>& sparks() const { return m_sparks; }
    const QList<Burst>& bursts() const { return m_bursts; }
    qreal highlight(int index) const { return m_highlight.value(index, 0); }
    const QHash<int, qreal>& highlights() const { return m_highlight; }
    int outlineCacheSize() const { return int(m_outlines.size()); }
    // The outline of target `index` as measured last (empty path when not cached).
    QPainterPath outline(int index) const;

    // The trail's length from the newest point (trimmed to about 64 px).
    qreal trailLength() const;

signals:
    void changed();

private:
    struct Outline
    {
        QRectF rect;
        QPainterPath path;
        qreal length = 0;
    };

    const Outline& outlineOf(int index);
    QPointF outlinePoint(const Outline& outline, qreal distance) const;
    QPointF outlineTangent(const Outline& outline, qreal distance) const;
    void enterOrbit(int index, const QPointF& p);
    void startFlight();
    void spray(int n, const QPointF& p, const QColor& c, bool upward);
    qreal random() { return m_random.generateDouble(); }
    qreal randomIn(qreal lo, qreal hi) { return lo + (hi - lo) * random(); }

    QRandomGenerator m_random;
    Phase m_phase = Phase::none;
    std::optional<GuidePointerTargets> m_input;
    qreal m_circleAngle = 0;
    qreal m_circleLeft = 0;
    int m_circleDirection = 1;
    qreal m_circleness = 0;
    QPointF m_dropFrom;
    QPointF m_dropTo;
    qreal m_dropTime = 0;
    int m_orbitIndex = 0;
    qreal m_orbitPosition = 0;
    qreal m_orbitLeft = 0;
    qreal m_orbitSpeed = 300;
    int m_orbitDirection = 1;
    QHash<int, Outline> m_outlines;
    QPainterPath m_flyPath;
    qreal m_flyLength = 0;
    qreal m_flown = 0;
    qreal m_flySpeed = 420;
    int m_flyTarget = 0;
    QColor m_flyStartColour = Qt::white;
    std::optional<QPointF> m_head;
    QColor m_tint = Qt::white;
    QList<TrailPoint> m_trail;
    QList<Spark> m_sparks;
    QList<Burst> m_bursts;
    QHash<int, qreal> m_highlight;
};

// Paints the pointer's effects from its model (a ring about the origin, lit outlines, bursts, the
// trail, the head and the sparks), softened over the light theme.
struct GuidePointerPainter
{
    const GuidePointerModel* model = nullptr;
    bool lightTheme = true;

    void paint(QPainter& painter) const;
    // The area this frame draws in (for repainting only what changes).
    QRectF bounds() const;
    // The same area as a few boxes (the origin's ring, a target's lit outline only while its glow
    // changes, one box round the moving trail, sparks and bursts), so that a frame repaints little
    // of what lies underneath.
    QRegion region(const QHash<int, qreal>& paintedHighlights) const;
    bool shouldRepaint(const GuidePointerPainter& old) const { return old.model != model; }
};

// A frame clock for animations that run every frame for as long as they are wanted.
class FrameTicker final : public QAbstractAnimation
{
    Q_OBJECT
public:
    explicit FrameTicker(std::function<void()> onFrame, QObject* parent = nullptr)
        : QAbstractAnimation(parent), m_onFrame(std::move(onFrame))
    { }
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override
    {
        if (m_onFrame)
            m_onFrame();
    }

private:
    std::function<void()> m_onFrame;
};

// Laid over a container, it lets every pointer event through and draws the pointer in the
// container's coordinates: from the origin element to the targets in turn, each in its colour. It
// starts 1.1 s after it is shown, pauses while its page is covered and disappears under reduced
// motion.
class GuidePointer final : public QWidget
{
    Q_OBJECT
public:
    struct Target
    {
        QPointer<QWidget> widget;
        QColor colour;
    };

    GuidePointer(
        QWidget* container, QWidget* origin, QColor originColour, QList<Target> targets, qreal cornerRadius = 24);
    ~GuidePointer() override;

    void setTargets(QList<Target> targets);
    GuidePointerModel* model() const { return m_model; }
    bool isTicking() const;
    bool isStartPending() const { return m_start.isActive(); }
    // This frame's input, or none when the container, the origin or every target cannot be measured.
    std::optional<GuidePointerTargets> measure() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dependenciesChanged();
    void tick();
    void setTicking(bool ticking);

    QPointer<QWidget> m_container;
    QPointer<QWidget> m_origin;
    QColor m_originColour;
    QList<Target> m_targets;
    qreal m_radius;
    GuidePointerModel* m_model;
    AnimationActivity* m_activity;
    bool m_ticking = false;
    QTimer m_start;
    qint64 m_lastTickMs = 0;
    bool m_started = false;
    QRegion m_lastRegion;
    QHash<int, qreal> m_paintedHighlights;
    QTimer m_retry; // while nothing can be measured, the frame clock rests and this looks again
};

} // namespace orvex
