/*
 * Watches a scroll area for a pull at its top or a refresh key, then runs a callback. One event
 * filter on both the area and its viewport adds up upward wheel turns, compares where a mouse drag
 * began and ended, and checks key presses. Wheel and mouse events still reach the area, so it
 * scrolls as usual, while a refresh key is consumed.
 */
#include "app/kit/pull_to_refresh.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace orvex {

namespace {

// Wheel steps (eighths of a degree) and drag distance past the top that count as a pull.
constexpr int kWheelPull = 360;
constexpr qreal kDragPull = 90;

class PullWatcher final : public QObject
{
public:
    PullWatcher(QAbstractScrollArea* scroll, std::function<void()> refresh)
        : QObject(scroll), m_scroll(scroll), m_refresh(std::move(refresh))
    {
        scroll->viewport()->installEventFilter(this);
        scroll->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The viewport and the area still send events while the area is being destroyed, when it
        // is no scroll area any more.
        if (!qobject_cast<QAbstractScrollArea*>(parent()))
            return false;
        // A list too short to scroll also stays at 0, so it can be pulled too.
        const bool atTop = m_scroll->verticalScrollBar()->value() == 0;
        switch (event->type()) {
        case QEvent::Wheel: {
            const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (atTop && dy > 0) {
                m_pull += dy;
                // At 120 units a wheel notch, the third notch fires (120, 240, 360) and the count
                // starts afresh.
                if (m_pull >= kWheelPull) {
                    m_pull = 0;
                    m_refresh();
                }
            } else {
                // Turning down or leaving the top discards a partial pull.
                m_pull = 0;
            }
            break;
        }
        case QEvent::MouseButtonPress:
            // -1 marks a press away from the top, whose release is then no pull.
            if (watched == m_scroll->viewport())
                m_pressY = atTop ? static_cast<QMouseEvent*>(event)->position().y() : -1;
            break;
        case QEvent::MouseButtonRelease:
            // A press at y 20 needs a release beyond y 110.
            if (watched == m_scroll->viewport() && m_pressY >= 0
                && static_cast<QMouseEvent*>(event)->position().y() - m_pressY > kDragPull)
                m_refresh();
            m_pressY = -1;
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F5 || key->matches(QKeySequence::Refresh)) {
                m_refresh();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    QAbstractScrollArea* m_scroll;
    std::function<void()> m_refresh;
    int m_pull = 0;
    qreal m_pressY = -1;
};

} // namespace

void installPullToRefresh(QAbstractScrollArea* scroll, std::function<void()> refresh)
{
    // An empty callback is refused here because calling it later would throw.
    if (scroll && refresh)
        new PullWatcher(scroll, std::move(refresh));
}

} // namespace orvex
