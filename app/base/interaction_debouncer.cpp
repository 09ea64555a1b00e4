/*
 * Turns a stream of scroll events into one callback once scrolling stops, through a busy flag and
 * a restartable timer.
 */
#include "app/base/interaction_debouncer.h"

namespace orvex {

InteractionDebouncer::InteractionDebouncer(
    std::function<void()> onFlush, Clock& clock, std::chrono::milliseconds quiet, QObject* parent)
    : QObject(parent), m_onFlush(std::move(onFlush))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(int(std::min<qint64>(clock.realDuration(quiet).count(), INT_MAX)));
    connect(&m_timer, &QTimer::timeout, this, [this] { flush(); });
}

bool InteractionDebouncer::onScroll(Scroll event)
{
    switch (event) {
    case Scroll::end:
        flush();
        break;
    case Scroll::start:
    case Scroll::update:
    case Scroll::overscroll:
        m_busy = true;
        // Restarts a running countdown: with a 400 ms interval, events at 0 and 300 flush at 700.
        m_timer.start();
        break;
    case Scroll::other:
        break;
    }
    return false;
}

void InteractionDebouncer::flush()
{
    m_timer.stop();
    if (!m_busy)
        return;
    // Cleared first, so the callback sees busy() false and a nested flush() does nothing.
    m_busy = false;
    if (m_onFlush)
        m_onFlush();
}

} // namespace orvex
