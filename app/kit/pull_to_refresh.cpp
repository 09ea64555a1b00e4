#include "app/kit/pull_to_refresh.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace orvex {

namespace {

class PullWatcher final : public QObject
{
public:
    PullWatcher(QScrollArea* scroll, std::function<void()> refresh)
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
        const bool atTop = m_scroll->verticalScrollBar()->value() == 0;
        switch (event->type()) {
        case QEvent::Wheel: {
            const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
            if (atTop && dy > 0) {
                m_pull += dy;
                if (m_pull >= 360) {
                    m_pull = 0;
                    m_refresh();
                }
            } else {
                m_pull = 0;
            }
            break;
        }
        case QEvent::MouseButtonPress:
            if (watched == m_scroll->viewport())
                m_pressY = atTop ? static_cast<QMouseEvent*>(event)->position().y() : -1;
            break;
        case QEvent::MouseButtonRelease:
            if (watched == m_scroll->viewport() && m_pressY >= 0
                && static_cast<QMouseEvent*>(event)->position().y() - m_pressY > 90)
                m_refresh();
            m_pressY = -1;
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
                m_refresh();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QScrollArea* m_scroll;
    std::function<void()> m_refresh;
    int m_pull = 0;
    qreal m_pressY = -1;
};

} // namespace

void installPullToRefresh(QScrollArea* scroll, std::function<void()> refresh)
{
    new PullWatcher(scroll, std::move(refresh));
}

} // namespace orvex
