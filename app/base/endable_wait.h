#pragma once

#include <QMetaObject>

#include <coroutine>
#include <optional>

class QObject;

namespace orvex {

// One suspension of a coroutine that something else ends with `finish()`. It also ends early when
// its context is destroyed or when the application's run ends, because a frame that is never
// resumed keeps itself and every frame awaiting it allocated for ever. `co_await` gives true when
// the wait ran its course and false when it was ended early; on false the coroutine returns at
// once and touches nothing of its owner, which may be half destroyed by then. UI thread only.
class EndableWait
{
public:
    explicit EndableWait(const QObject* context = nullptr);
    EndableWait(const EndableWait&) = delete;
    EndableWait& operator=(const EndableWait&) = delete;
    ~EndableWait();

    void finish() { end(true); }
    void endEarly() { end(false); }
    bool isSuspended() const { return bool(m_waiting); }

    struct Awaiter
    {
        EndableWait* wait;
        bool await_ready() const noexcept { return wait->m_outcome.has_value(); }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { wait->m_waiting = waiting; }
        bool await_resume() const noexcept { return wait->m_outcome.value_or(false); }
    };
    Awaiter operator co_await() & noexcept { return {this}; }

private:
    void end(bool ranItsCourse);

    std::coroutine_handle<> m_waiting;
    std::optional<bool> m_outcome;
    QMetaObject::Connection m_contextGone;
};

// Ends every wait still suspended, as ended early. Runs by itself when the application object
// goes; the waits of the coroutines it resumes meanwhile are ended too.
void endAllWaits();

} // namespace orvex
