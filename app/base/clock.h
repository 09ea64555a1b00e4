#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

namespace orvex {

// The one seam for time: every wait, timer interval and "now" of the application goes through the
// current Clock, so that tests run waits of seconds in milliseconds and can read what was waited.
class Clock
{
public:
    virtual ~Clock() = default;

    // Current wall-clock time as the application sees it.
    virtual QDateTime now() const = 0;
    // Real milliseconds to wait for a logical duration.
    virtual std::chrono::milliseconds realDuration(std::chrono::milliseconds logical) const = 0;
    // Called for every wait that goes through `delay` or `runLater`; tests record them.
    virtual void noteWait(std::chrono::milliseconds logical) { Q_UNUSED(logical); }
};

// The system clock: real time, unscaled.
class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::chrono::milliseconds realDuration(std::chrono::milliseconds logical) const override { return logical; }
};

Clock& appClock();
// Replaces the process clock (tests); nullptr restores the system clock. The caller keeps ownership.
void setAppClock(Clock* clock);

// Logical now in milliseconds since the epoch.
qint64 nowMs();

// Awaitable wait of a logical duration: true once it has passed, false when `context` was destroyed
// or the application's run ended first (the caller then returns without touching its owner).
QCoro::Task<bool> delay(std::chrono::milliseconds logical, const QObject* context);

// Runs `fn` once after a logical duration, unless `context` is destroyed first.
void runAfter(QObject* context, std::chrono::milliseconds logical, std::function<void()> fn);

// Sets a timer's interval to the real duration of a logical period.
void setTimerInterval(QTimer& timer, std::chrono::milliseconds logical);

} // namespace orvex
