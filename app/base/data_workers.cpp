#include "app/base/data_workers.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace orvex {

QThreadPool& dataWorkers()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool; // lives for the whole run
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return p;
    }();
    return *pool;
}

} // namespace orvex
