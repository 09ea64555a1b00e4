#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QSize>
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
    // border, and the liquid clipped to the disc. It is the three layers below, in their order.
    void paintUnder(QPainter& painter, const QRectF& square) const;
    // The pulse's ripple (nothing for the other looks), under the ring.
    void paintRipple(QPainter& painter, const QRectF& square) const;
    // The ripple at a phase in a colour of its own.
    static void paintRippleRing(QPainter& painter, const QRectF& square, qreal phase, const QColor& colour);
    // What stays still while the phase runs: the ring and the disc with its shadows, and the disc's
    // border unless the liquid comes over the disc.
    void paintStill(QPainter& painter, const QRectF& square) const;
    // The liquid clipped to the disc and the border over its edge (nothing for the other looks).
    void paintLiquid(QPainter& painter, const QRectF& square) const;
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
    void setDirtyRegion(std::function<QRegion()> dirty) { m_dirty = std::move(dirty); }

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
    std::function<QRegion()> m_dirty;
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
    // Where the moving parts are at a phase: the band round the disc for the looks that move round
    // it, the liquid's part of the disc for the liquid (nothing for the still looks). A step repaints
    // that of the new phase and of the last, so the centre content is left alone where it can be.
    QRegion movingRegion(qreal phase) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCentre();
    // What a picture of the ring was drawn for.
    struct StillKey
    {
        QString style;
        qreal value = -1;
        QRgb color = 0;
        bool light = false;
        QSize size;
        qreal dpr = 0;
        bool operator==(const StillKey&) const = default;
    };
    static constexpr int kRippleSteps = 18;

    // The still layer, drawn again only when what it shows changes.
    const QPixmap& stillLayer(const HeroRingFrame& frame);
    // The pulse's ripple at full strength at the frame's step of growth.
    const QPixmap& rippleLayer(const HeroRingFrame& frame);

    QString m_style;
    qreal m_value = 0;
    QColor m_color;
    HeroRingPhase* m_phase;
    QPointer<QWidget> m_centre;
    QPixmap m_still;
    StillKey m_stillKey;
    QList<QPixmap> m_ripples;
    StillKey m_rippleKey;
    QRegion m_lastBand;
};

} // namespace orvex
