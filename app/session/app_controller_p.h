#pragma once

// Small helpers shared by the controller's source files.

#include "app/net/api_result.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <variant>
#include <vector>

namespace orvex {

// Starts work that nobody awaits; the coroutine frees itself when it ends.
template <typename T> inline void detach(QCoro::Task<T>&& task)
{
    [[maybe_unused]] auto started = std::move(task);
}

// Starts `start(entry)` for every entry whose `hook` is set, each before the first is awaited, then
// waits for them all: the areas' work runs side by side and is over when this returns.
template <typename Entry, typename Hook, typename Start>
QCoro::Task<> startEachThenWait(const QList<Entry>& entries, Hook Entry::*hook, Start start)
{
    std::vector<QCoro::Task<>> running;
    for (const Entry& entry : entries)
        if (entry.*hook)
            running.push_back(start(entry));
    for (QCoro::Task<>& task : running)
        co_await task;
}

template <typename T> inline bool isOk(const ApiResult<T>& result)
{
    return result.isSuccess();
}
template <typename T> inline const T& valueOf(const ApiResult<T>& result)
{
    return result.value();
}
template <typename T> inline const ApiError& errorOf(const ApiResult<T>& result)
{
    return result.error();
}
inline CommandResult okResult()
{
    return CommandResult(ApiSuccess<NoValue>{});
}
inline CommandResult failedResult(const ApiError& error)
{
    return CommandResult(ApiFailure{error});
}

} // namespace orvex
