#pragma once

#include "app/kit/value_animation.h"

#include <QColor>
#include <QObject>
#include <QPointF>

#include <chrono>

class QPainter;
class QPainterPath;
class QWidget;

namespace orvex {

// Paints the ink of a press: a disc growing from `centre` and fading, clipped to the caller's
// shape. `progress` runs 0..1; `ink` is the colour at the start (white at 22 % by default, for
// filled buttons).
void paintInkRipple(QPainter& painter, const QPainterPath& clip, const QPointF& centre, qreal progress,
    const QColor& ink = QColor(255, 255, 255, 56));

// The ink of light surfaces (tiles, rows, chips): the accent, faint.
QColor surfaceInkColor();

// One press's ink on a tappable widget: started from the press point, it spreads and fades over
// 420 ms while the widget repaints, and lands at once while the widget is hidden.
class InkRipple final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDuration{420};

    explicit InkRipple(QWidget* owner);

    void start(const QPointF& centre);
    bool isRunning() const { return m_progress.isRunning(); }
    qreal progress() const { return m_progress.value(); }
    // Holds a running ink at `progress` of its course, as a still frame (previews).
    void holdAt(qreal progress) { m_progress.holdAt(progress); }
    // Paints the ink (nothing while none runs).
    void paint(QPainter& painter, const QPainterPath& clip, const QColor& ink) const;

private:
    ValueAnimation m_progress;
    QPointF m_centre;
};

} // namespace orvex
