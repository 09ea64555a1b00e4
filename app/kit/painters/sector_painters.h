#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QSizeF>

#include <memory>
#include <optional>

class QPainter;

// The painters of the sector tools: a frequency scan as a spectrum chart and a score ring.
namespace orvex {

// What the spectrum chart reads of a sector's frequency scan.
struct FrequencyScanResult
{
    struct AccessPoint
    {
        qreal lo = 0; // band edges in MHz
        qreal hi = 0;
        int signal = -100; // dBm, -100 when unknown
    };
    struct Use
    {
        int freq = 0; // MHz
        qreal use = 0;
    };
    struct Candidate
    {
        int freq = 0;
        qreal lo = 0;
        qreal hi = 0;
    };
    QList<AccessPoint> aps;
    QList<Use> usage;
    QList<Candidate> ranking;
    bool recommendChange = false;
    int recommendFreq = 0;
};

// The neighbouring access points as bars over their band coloured by signal, the channel use below
// the axis, the band in use, the recommended channel and the frequency labels.
struct FrequencyScanPainter
{
    QFont textFont; // the screen's base text font; sizes and weights are the chart's own
    std::shared_ptr<const FrequencyScanResult> scan;
    int currentFreq = 0; // 0 or below when unknown
    qreal currentLo = 0;
    qreal currentHi = 0;
    QColor gridColour;
    QColor labelColour{0x71717A};
    QColor currentColour;
    QColor recommendedColour;
    QColor useBarColour;
    QColor weakColour;

    // The horizontal scale of a canvas `width` wide: the frequencies' span widened by 5 MHz on
    // each side over the width less the 28 px of level labels. None when nothing can be drawn.
    struct Scale
    {
        qreal fMin = 0;
        qreal fMax = 0;
        qreal width = 0;
        qreal x(qreal f) const { return (f - fMin) / (fMax - fMin) * (width - 28) + 28; }
    };
    std::optional<Scale> scale(qreal width) const;

    struct Label
    {
        int freq = 0;
        enum class Kind { current, recommended, ranking } kind = Kind::ranking;
    };
    // The frequency labels drawn on a canvas `width` wide, in drawing order: a label is left out
    // when one drawn before it lies closer than 34 px.
    QList<Label> labels(qreal width) const;

    // The colour of an access point at `signal` dBm: red from -64, amber from -74, else weak.
    QColor signalColour(int signal) const;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const FrequencyScanPainter& old) const;
};

// A ring that fills clockwise from 12 o'clock.
struct ScoreRingPainter
{
    qreal progress = 0; // 1 is full; clamped
    QColor progressColour;
    QColor trackColour;
    qreal strokeWidth = 6;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const ScoreRingPainter& old) const
    {
        return old.progress != progress || old.progressColour != progressColour || old.trackColour != trackColour;
    }
};

} // namespace orvex
