#pragma once

#include "app/base/clock.h"

#include <QDateTime>

#include <algorithm>

namespace orvex::test {

// A state's own clock: "now" moves only when the test says, and the timers either never fire by
// themselves (the test drives the ticks) or fire a hundred times faster than logical time.
class SteppedClock final : public Clock
{
public:
    explicit SteppedClock(bool timersRun = false, QDateTime start = QDateTime(QDate(2026, 12, 1), QTime(12, 0)))
        : m_timersRun(timersRun), m_now(std::move(start))
    { }
    QDateTime now() const override { return m_now; }
    std::chrono::milliseconds realDuration(std::chrono::milliseconds logical) const override
    {
        return m_timersRun ? std::max(std::chrono::milliseconds(1), logical / 100) : std::chrono::hours(1);
    }
    void advance(std::chrono::milliseconds by) { m_now = m_now.addMSecs(by.count()); }

private:
    bool m_timersRun;
    QDateTime m_now;
};

} // namespace orvex::test
