/*
 * Counts the live RunEndHold objects in one plain integer and lets a caller wait, up to a limit,
 * for zero.
 */
#include "app/base/run_end_holds.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace orvex {

namespace {
int g_runEndHolds = 0;
} // namespace

RunEndHold::RunEndHold()
{
    ++g_runEndHolds;
}

RunEndHold::~RunEndHold()
{
    --g_runEndHolds;
}

int runEndHolds()
{
    return g_runEndHolds;
}

bool waitForRunEndHolds(std::chrono::milliseconds limit)
{
    if (g_runEndHolds == 0)
        return true;
    QElapsedTimer elapsed;
    elapsed.start();
    // The nested loop keeps delivering events, so pending work can still finish and release its
    // holds.
    QEventLoop loop;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (g_runEndHolds == 0 || elapsed.elapsed() >= limit.count())
            loop.quit();
    });
    look.start();
    loop.exec();
    return g_runEndHolds == 0;
}

} // namespace orvex
