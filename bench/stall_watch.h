#pragma once

// The longest stall of the UI thread while something runs: a timer ticks every 2 ms and the watch
// keeps the longest gap between ticks, less the tick. Waits that spin the event loop (QCoro's
// waitFor, QTest::qWaitFor) let it tick, so it sees every stall of what they wait for.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace orvex::bench {

struct StallWatch
{
    StallWatch()
    {
        timer.setInterval(2);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0)
                worst = std::max(worst, (now - last) / 1e6 - 2.0);
            last = now;
        });
    }
    // Starts counting; `worst` keeps what it held (set it to 0 for a fresh figure).
    void start()
    {
        clock.start();
        last = -1;
        timer.start();
    }
    void stop() { timer.stop(); }

    QTimer timer;
    QElapsedTimer clock;
    qint64 last = -1;
    double worst = 0;
};

} // namespace orvex::bench
