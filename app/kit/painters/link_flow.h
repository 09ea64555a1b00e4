#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;
class QPainterPath;

namespace orvex {

class AnimationActivity;
class FrameTicker;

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

    // The line from box `j` to the source.
    QPainterPath linePath(int j) const;
    void paint(QPainter& painter, const QSizeF& size) const;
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
    void rebuildBoxes();
    void follow(bool active);

    QList<LinkRate> m_items;
    qreal m_sourceAt = 0.5;
    std::function<void(const LinkRate&)> m_onTap;
    BoxFactory m_factory;
    QList<QWidget*> m_boxes;
    LinkFlowPhases m_phases;
    int m_revision = 0;
    qint64 m_lastElapsed = -1;
    FrameTicker* m_ticker;
    AnimationActivity* m_activity;
};

} // namespace orvex
