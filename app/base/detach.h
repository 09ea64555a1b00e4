#pragma once

#include <QCoro/QCoroTask>

#include <utility>

namespace orvex {

// Starts work that nobody awaits; the coroutine frees itself when it ends. Saying so at the call
// keeps a dropped task from looking like a forgotten co_await.
template <typename T> inline void detach(QCoro::Task<T>&& task)
{
    [[maybe_unused]] auto started = std::move(task);
}

} // namespace orvex
