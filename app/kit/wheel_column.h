#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

namespace orvex {

// One scrolling wheel of values: the middle row is the choice, on an accent band with round
// ends. Drag, fling, the mouse wheel and the arrow keys move it; when it settles on another
// value it reports the new index.
class WheelColumn final : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kItemExtent = 40;

    explicit WheelColumn(const QStringList& values = {}, int initialIndex = 0, QWidget* parent = nullptr);

    // Starts afresh with other values, at `initialIndex` clamped to them.
    void reset(const QStringList& values, int initialIndex);
    // Invalid: the accent of the palette.
    void setAccent(const QColor& accent);
    // Text size of the rows (22 by default).
    void setFontSize(int px);
    // A row marked apart (today), drawn green while it is not the choice; -1 for none.
    void setMarkedIndex(int index);

    const QStringList& values() const { return m_values; }
    int currentIndex() const { return m_current; }
    // Scroll position in items (the value under the band when whole).
    qreal position() const { return m_position; }
    // Moves to an index as if the user had scrolled there, settling and reporting.
    void scrollToIndex(int index, bool animated = true);

    QSize sizeHint() const override { return {72, 216}; }

signals:
    void indexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void settleAt(qreal target, int durationMs);
    void settled();

    QStringList m_values;
    int m_current = 0;
    qreal m_position = 0;
    QColor m_accent;
    int m_fontSize = 22;
    int m_marked = -1;
    QVariantAnimation m_motion;
    bool m_dragging = false;
    qreal m_pressY = 0;
    qreal m_pressPosition = 0;
    qreal m_lastY = 0;
    qint64 m_lastT = 0;
    qreal m_velocity = 0; // items per second
    QElapsedTimer m_clock;
    int m_wheelRemainder = 0;
};

} // namespace orvex
