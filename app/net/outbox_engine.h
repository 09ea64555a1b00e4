#pragma once

#include "app/net/pending_operation.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace orvex {

// The session's queue of operations as an area's runners reach it: an operation is queued on disk
// before its request leaves, marked in flight so that no replay sends it meanwhile, and removed
// once the backend has answered for good. UI thread.
class OutboxEngine
{
public:
    virtual ~OutboxEngine() = default;

    virtual QString newOperationId() = 0;
    // True once the operation is on disk. False: the disk refused it; it waits in memory until the
    // caller removes it, and the caller tells the user what became of it.
    virtual QCoro::Task<bool> enqueueOperation(PendingOperation operation) = 0;
    virtual void removePendingOperation(const QString& operationId) = 0;
    virtual void markInFlight(const QString& operationId) = 0;
    virtual void releaseInFlight(const QString& operationId) = 0;
    // Asks for another replay round later (a queued operation failed offline).
    virtual void scheduleRetry() = 0;
};

} // namespace orvex
