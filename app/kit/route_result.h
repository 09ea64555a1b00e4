#pragma once

#include <QObject>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <optional>

namespace orvex {

// The completion of one route (a page, a sheet or a dialog). It completes exactly once, with a
// result or with none, and delivers it from the event loop, so that an awaiting screen never runs
// inside the navigator's own call. It deletes itself after delivering.
class RouteResult final : public QObject
{
    Q_OBJECT
public:
    RouteResult() = default;
    ~RouteResult() override;

    bool isCompleted() const { return m_completed; }
    // The first call wins; later calls do nothing.
    void complete(std::optional<QVariant> result);

    // Awaits the result. The route must be alive when the wait starts; if it goes away before it
    // delivers, its destructor delivers none.
    class Awaiter
    {
    public:
        explicit Awaiter(RouteResult* route) : m_route(route) { }
        bool await_ready()
        {
            if (m_route && !m_route->m_delivered)
                return false;
            if (m_route)
                m_value = m_route->m_value;
            return true;
        }
        void await_suspend(std::coroutine_handle<> handle) { m_route->m_waiters.append(Waiter{handle, this}); }
        std::optional<QVariant> await_resume() { return m_value; }

    private:
        friend class RouteResult;
        RouteResult* m_route;
        std::optional<QVariant> m_value;
    };

signals:
    void completed(const std::optional<QVariant>& result);

private:
    void deliver();

    bool m_completed = false;
    bool m_delivered = false;
    std::optional<QVariant> m_value;
    struct Waiter
    {
        std::coroutine_handle<> handle;
        Awaiter* awaiter;
    };
    QList<Waiter> m_waiters;
};

// Awaits the completion of `route`.
QCoro::Task<std::optional<QVariant>> awaitRoute(RouteResult* route);

} // namespace orvex
