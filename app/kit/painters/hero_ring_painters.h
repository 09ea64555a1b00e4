#pragma once

#include <QColor>
#include <QPainterPath>
#include <QSizeF>
#include <QString>

class QPainter;

// The painters of the dashboard's hero ring and its overlays. Each is an immutable record that its
// widget makes anew on every build; paint() draws into a square of `size`, shouldRepaint() tells
// whether a new record may draw a different picture than the one it replaces.
namespace orvex {

// The ring's eight looks: the text when it is one of them, else "classic".
QString normalizeHeroStyle(const QString& style);
// The looks that move on the shared ticker.
bool isAnimatedHeroStyle(const QString& style);

// A gradient arc from 12 o'clock over the value with a pale start and a light end dot.
struct ClassicRingPainter
{
    qreal value = 0;
    QColor color;
    bool light = true;
    qreal strokeWidth = 8;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const ClassicRingPainter& old) const;
};

// A watch bezel of 48 ticks just outside the ring, lit up to the value, with a comet tail behind the
// classic ring's end dot.
struct CockpitBezelPainter
{
    qreal value = 0;
    QColor color;
    bool light = true;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const CockpitBezelPainter& old) const;
};

// An orbit of 24 marks with three satellites, drawn still (the ring turns it).
struct OrbitalSatellitesPainter
{
    QColor color;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const OrbitalSatellitesPainter& old) const { return old.color != color; }
};

// 36 LED segments, the lit ones running from a pale tint to the full accent.
struct SegmentsRingPainter
{
    qreal value = 0;
    QColor color;
    bool light = true;

    // How many segments `value` lights (halves away from zero).
    static int litSegments(qreal value);

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const SegmentsRingPainter& old) const;
};

// A speedometer of 270 degrees with 21 ticks and a knob at the value.
struct GaugeDialPainter
{
    qreal value = 0;
    QColor color;
    bool light = true;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const GaugeDialPainter& old) const;
};

// A neon tube: three strokes wide to narrow and a hot head.
struct NeonRingPainter
{
    qreal value = 0;
    QColor color;
    bool light = true;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const NeonRingPainter& old) const;
};

// A spark with a seven-dot tail at 12 o'clock on the neon tube, drawn still (the ring turns it).
struct NeonSparkPainter
{
    QColor color;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const NeonSparkPainter& old) const { return old.color != color; }
};

// A rippling fill up to the value inside the centre disc (the widget clips it to the disc).
struct LiquidWavePainter
{
    qreal value = 0;
    QColor color;
    qreal phase = 0;

    // The closed wave of amplitude `a`, wavelength `l` and offset `p` at level `y0` over w by h,
    // sampled every 3 px; open, it is only the crest.
    static QPainterPath wavePath(
        qreal w, qreal h, qreal y0, qreal a, qreal l, qreal phaseAngle, qreal p, bool closed = true);

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const LiquidWavePainter& old) const;
};

} // namespace orvex
