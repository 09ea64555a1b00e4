#include "app/base/data_workers.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace orvex {

QThreadPool& dataWorkers()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool; // lives for the whole run
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        // Waited for as the application ends, as Qt waits for its global pool: a job still reading
        // or freeing data must not run on while the rest of the program goes.
        qAddPostRoutine([] { pool->waitForDone(); });
        return p;
    }();
    return *pool;
}

} // namespace orvex
