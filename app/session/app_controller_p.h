#pragma once

// Small helpers shared by the controller's source files.

#include "app/net/api_result.h"

#include <QCoro/QCoroTask>

#include <variant>

namespace orvex {

// Starts work that nobody awaits; the coroutine frees itself when it ends.
template <typename T> inline void detach(QCoro::Task<T>&& task)
{
    [[maybe_unused]] auto started = std::move(task);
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
