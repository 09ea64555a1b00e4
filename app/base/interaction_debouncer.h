#pragma once

#include "app/base/clock.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace orvex {

// Holds results back while the user scrolls: a scroll that starts, moves or overscrolls marks him
// busy and (re)starts a quiet timer; the end of the scroll, or the quiet time after its last event,
// ends the hold and runs the callback once when he was busy.
class InteractionDebouncer final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kQuiet{400};

    enum class Scroll { start, update, overscroll, end, other };

    explicit InteractionDebouncer(std::function<void()> onFlush, Clock& clock = appClock(),
        std::chrono::milliseconds quiet = kQuiet, QObject* parent = nullptr);

    bool busy() const { return m_busy; }
    // Never consumes the notification (false), so it travels further up.
    bool onScroll(Scroll event);
    // Ends the hold now.
    void flush();
    // Stops the timer without running the callback (the owner goes).
    void stop() { m_timer.stop(); }
    bool timerPending() const { return m_timer.isActive(); }

private:
    std::function<void()> m_onFlush;
    QTimer m_timer;
    bool m_busy = false;
};

} // namespace orvex
