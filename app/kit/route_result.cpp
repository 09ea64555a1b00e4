#include "app/kit/route_result.h"

#include <QTimer>

namespace orvex {

RouteResult::~RouteResult()
{
    // Whoever still waits hears none rather than waiting for ever.
    if (!m_delivered)
        deliver();
}

void RouteResult::complete(std::optional<QVariant> result)
{
    if (m_completed)
        return;
    m_completed = true;
    m_value = std::move(result);
    QTimer::singleShot(0, this, [this] {
        deliver();
        deleteLater();
    });
}

void RouteResult::deliver()
{
    m_delivered = true;
    emit completed(m_value);
    const QList<Waiter> waiters = std::exchange(m_waiters, {});
    for (const Waiter& w : waiters) {
        w.awaiter->m_value = m_value;
        w.handle.resume();
    }
}

QCoro::Task<std::optional<QVariant>> awaitRoute(RouteResult* route)
{
    // A named awaiter: GCC 12 can destroy a temporary of a co_await expression twice.
    RouteResult::Awaiter awaiter(route);
    auto result = co_await awaiter;
    co_return result;
}

} // namespace orvex
