#pragma once

#include "app/base/clock.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>

namespace orvex::test {

// A clock whose waits run `scale` times faster than real time and whose "now" runs as much faster,
// plus a manual offset; it records every logical wait so tests can assert the back-off sequence.
// Installs itself on construction and restores the system clock on destruction.
class ScaledClock final : public Clock
{
public:
    explicit ScaledClock(double scale = 1000.0, QDateTime start = QDateTime(QDate(2026, 12, 1), QTime(12, 0)))
        : m_scale(scale), m_start(std::move(start))
    {
        m_elapsed.start();
        setAppClock(this);
    }
    // A clock put in its place before this one went stays installed.
    ~ScaledClock() override
    {
        if (&appClock() == this)
            setAppClock(nullptr);
    }

    QDateTime now() const override
    {
        const qint64 logical = qint64(double(m_elapsed.elapsed()) * m_scale) + m_offsetMs;
        return m_start.addMSecs(logical);
    }
    std::chrono::milliseconds realDuration(std::chrono::milliseconds logical) const override
    {
        const auto real = qint64(double(logical.count()) / m_scale);
        return std::chrono::milliseconds(logical.count() > 0 ? std::max<qint64>(real, 1) : 0);
    }
    void noteWait(std::chrono::milliseconds logical) override
    {
        QMutexLocker lock(&m_mutex);
        m_waits.append(logical);
    }

    // Moves logical time forward without waiting.
    void advance(std::chrono::milliseconds by) { m_offsetMs += by.count(); }

    QList<std::chrono::milliseconds> waits() const
    {
        QMutexLocker lock(&m_mutex);
        return m_waits;
    }
    void clearWaits()
    {
        QMutexLocker lock(&m_mutex);
        m_waits.clear();
    }

private:
    double m_scale;
    QDateTime m_start;
    QElapsedTimer m_elapsed;
    qint64 m_offsetMs = 0;
    mutable QMutex m_mutex;
    QList<std::chrono::milliseconds> m_waits;
};

} // namespace orvex::test
