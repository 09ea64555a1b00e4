#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QPainter;

namespace orvex {

class AnimationActivity;

// One monitored link of a box of the strip: its key, which of its rates is shown ("tx" shows the
// transmit rate, anything else the receive rate) and the current rates in Mbps.
struct LinkRate
{
    QString key;
    QString mode;
    qreal rx = 0;
    qreal tx = 0;

    qreal shownRate() const { return mode == u"tx" ? tx : rx; }
};

// Cycles per second the dots of a link run at: none below 0.01 Mbps, then faster with the square
// root of the rate up to 2.4.
qreal linkFlowSpeed(qreal rate);

// One phase (0..1) per link, advanced by the time between frames. A frame more than 0.5 s after the
// last one only resets the clock, so the dots never jump; an idle link loses its phase.
class LinkFlowPhases
{
public:
    // Advances by `dt` seconds; true when a dot moved.
    bool step(const QList<LinkRate>& items, qreal dt);
    const QHash<QString, qreal>& phases() const { return m_phases; }

private:
    QHash<QString, qreal> m_phases;
};

// The lines from each box up to the source point with two dots running along the active ones.
struct LinkFlowPainter
{
    QList<QRectF> boxes;
    QPointF source;
    QList<LinkRate> items;
    QHash<QString, qreal> phases;
    QColor txColour;
    QColor otherColour;
    qreal firstRowTop = 26;
    qreal rowPitch = 52;

    // Each line with points at equal lengths along it, which the dots step through; empty: the
    // painter makes them (a strip keeps them while its geometry stays).
    struct Line
    {
        QPainterPath path;
        QList<QPointF> even;
    };
    QList<Line> lines;

    // The line from box `j` to the source.
    QPainterPath linePath(int j) const;
    QList<Line> makeLines() const;
    // Where the running dots stand now, each with its glow: what a frame repaints.
    QList<QRectF> dotRects() const;
    void paint(QPainter& painter, const QSizeF& size) const;

private:
    // The centres of the two dots on `line` at `phase`, with their strength (0..1).
    static std::array<std::pair<QPointF, qreal>, 2> dotsOn(const Line& line, qreal phase);
};

// The small live diagram of a dashboard: a source point at the top and a row of boxes, one per link,
// each joined to the source by a curve on which dots run faster with the link's traffic.
class LinkFlowStrip final : public QWidget
{
    Q_OBJECT
public:
    // Makes the box of one link, `width` wide and 44 high; the strip places it.
    using BoxFactory = std::function<QWidget*(const LinkRate& item, qreal width, QWidget* parent)>;

    static constexpr int kHeight = 70;
    static constexpr qreal kRowTop = 26;

    explicit LinkFlowStrip(QWidget* parent = nullptr);
    ~LinkFlowStrip() override;

    void setItems(const QList<LinkRate>& items);
    // New rates of the same links (same keys and modes, in order) without making the boxes again;
    // false, changing nothing, when the links differ.
    bool updateRates(const QList<LinkRate>& items);
    const QList<QWidget*>& boxes() const { return m_boxes; }
    void setSourceAt(qreal fraction);
    void setOnTap(std::function<void(const LinkRate&)> onTap);
    void setBoxFactory(BoxFactory factory);
    // The flat colour the strip stands on (its card's fill): with an opaque one the strip paints it
    // itself, so that a frame of the dots repaints nothing under it.
    void setBackdrop(std::function<QColor()> backdrop);

    // The boxes of `count` links in a strip `width` wide.
    static QList<QRectF> layoutBoxes(int count, qreal width);
    const LinkFlowPhases& phases() const { return m_phases; }
    int revision() const { return m_revision; }
    // One frame at `elapsedMs` on the strip's clock (what the frame ticker calls).
    void frame(qint64 elapsedMs);

    QSize sizeHint() const override { return {360, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LinkFlowPainter painter() const;
    // The lines of the boxes as they stand, made again when the boxes or the source move.
    const QList<LinkFlowPainter::Line>& lines() const;
    void rebuildBoxes();
    void follow(bool active);

    QList<LinkRate> m_items;
    qreal m_sourceAt = 0.5;
    std::function<void(const LinkRate&)> m_onTap;
    BoxFactory m_factory;
    std::function<QColor()> m_backdrop;
    mutable QList<LinkFlowPainter::Line> m_lines;
    mutable QString m_linesKey;
    QList<QWidget*> m_boxes;
    LinkFlowPhases m_phases;
    int m_revision = 0;
    qint64 m_lastElapsed = -1;
    AnimationActivity* m_activity;
};

} // namespace orvex
