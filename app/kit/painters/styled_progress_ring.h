#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

class QPainter;

namespace orvex {

class AnimationActivity;

// One frame of the hero ring: its look, value, colour, theme and animation phase, drawn into a
// 132 by 132 square (scaled when the square is smaller). The overlays reach up to 10 outside it.
struct HeroRingFrame
{
    static constexpr qreal kSide = 132;
    static constexpr qreal kBleed = 10; // how far the overlays and the pulse reach outside the square

    QString style; // normalised
    qreal value = 0; // 0..1
    QColor color;
    bool light = true;
    qreal phase = 0; // 0..1

    // The centre disc inside `square` (inset 13, 16 for the gauge).
    QRectF discRect(const QRectF& square) const;
    // Everything under the centre content: the pulse ripple, the ring, the disc with its shadows and
    // border, and the liquid clipped to the disc.
    void paintUnder(QPainter& painter, const QRectF& square) const;
    // The overlays over it: the cockpit bezel and the turning satellites or spark.
    void paintOver(QPainter& painter, const QRectF& square) const;
};

// The phase of an animated hero look, stepped by the shared 40 ms ticker while its owner is on
// screen with its animations on and the look is one of the animated ones. The period follows the
// raw style text (orbital 10 s, neon 4 s, liquid 2.6 s, else 1.4 s); a change of look keeps the
// phase and goes on with the new period.
class HeroRingPhase final : public QObject
{
    Q_OBJECT
public:
    explicit HeroRingPhase(QWidget* owner);
    ~HeroRingPhase() override;

    static std::chrono::milliseconds periodOf(const QString& rawStyle);

    void setStyle(const QString& rawStyle);
    qreal value() const { return m_value; }
    std::chrono::milliseconds period() const { return m_period; }
    bool isTicking() const { return m_ticking; }
    // One 40 ms step (what the ticker calls).
    void step();
    // The part of the owner a step repaints (all of it when none is given).
    void setDirtyRect(std::function<QRect()> dirty) { m_dirty = std::move(dirty); }

signals:
    void changed(qreal value);

private:
    void updateTicking();

    QPointer<QWidget> m_owner;
    AnimationActivity* m_activity;
    QString m_style;
    std::chrono::milliseconds m_period{1400};
    qreal m_value = 0;
    bool m_ticking = false;
    std::function<QRect()> m_dirty;
};

// The dashboard hero: a ring of one of eight looks round a centre disc holding the caller's content.
// The widget is the 132 square with 10 of room on every side for the overlays.
class StyledProgressRing final : public QWidget
{
    Q_OBJECT
public:
    explicit StyledProgressRing(QWidget* parent = nullptr);

    void setStyle(const QString& style);
    void setValue(qreal value);
    void setColor(const QColor& color);
    // The centre content (owned by the ring), centred in the disc.
    void setCentre(QWidget* content);

    QString style() const { return m_style; }
    qreal value() const { return m_value; }
    const HeroRingPhase& phase() const { return *m_phase; }
    HeroRingFrame frame() const;
    QRectF square() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCentre();

    QString m_style;
    qreal m_value = 0;
    QColor m_color;
    HeroRingPhase* m_phase;
    QPointer<QWidget> m_centre;
};

} // namespace orvex
