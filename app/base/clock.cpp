/*
 * Sends time reads and waits through one replaceable clock, which turns each logical duration into
 * a real one just before a Qt timer gets it.
 */
#include "app/base/clock.h"

#include "app/base/endable_wait.h"

namespace orvex {

namespace {
SystemClock g_systemClock;
Clock* g_clock = &g_systemClock;
} // namespace

Clock& appClock()
{
    return *g_clock;
}

void setAppClock(Clock* clock)
{
    g_clock = clock ? clock : &g_systemClock;
}

qint64 nowMs()
{
    return appClock().now().toMSecsSinceEpoch();
}

QCoro::Task<bool> delay(std::chrono::milliseconds logical, const QObject* context)
{
    appClock().noteWait(logical);
    // The timer is declared after the wait its lambda refers to, so it is destroyed first and
    // cannot call into a wait that is gone.
    EndableWait wait(context);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&wait] { wait.finish(); });
    timer.start(appClock().realDuration(logical));
    co_return co_await wait;
}

void runAfter(QObject* context, std::chrono::milliseconds logical, std::function<void()> fn)
{
    appClock().noteWait(logical);
    QTimer::singleShot(appClock().realDuration(logical), context, std::move(fn));
}

void setTimerInterval(QTimer& timer, std::chrono::milliseconds logical)
{
    timer.setInterval(appClock().realDuration(logical));
}

} // namespace orvex
