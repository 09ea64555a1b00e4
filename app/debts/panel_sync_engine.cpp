/*
 * Runs debts pushes one after another and shares each one's end among its callers. runSync skips,
 * joins the flight in m_inFlight or launches a new one chained behind it; launch detaches fly,
 * which does the push, records the outcome in the flight and signals the waiters in
 * awaitPanelSyncFlight. A flight has shared ownership, so its waiters still get a result if the
 * engine is destroyed meanwhile.
 */
#include "app/debts/panel_sync_engine.h"

#include "app/base/clock.h"
#include "app/base/detach.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace orvex {

QCoro::Task<> awaitPanelSyncFlight(std::shared_ptr<PanelSyncFlight> flight, bool ignoreFailure)
{
    if (!flight->done) {
        auto ending = qCoro(flight.get(), &PanelSyncFlight::finished);
        co_await ending;
    }
    if (flight->failure && !ignoreFailure)
        std::rethrow_exception(flight->failure);
}

PanelSyncEngine::PanelSyncEngine(QObject* parent) : QObject(parent) { }

PanelSyncEngine::~PanelSyncEngine() = default;

void PanelSyncEngine::forget()
{
    m_lastSyncAtMs.reset();
    m_subscribersSynced = false;
    ++m_epoch;
}

QCoro::Task<> PanelSyncEngine::fly(
    std::shared_ptr<PanelSyncFlight> flight, std::shared_ptr<PanelSyncFlight> after, Push push)
{
    // The engine can be destroyed while a push is awaited, so after a co_await its members are
    // touched only through this guard.
    QPointer<PanelSyncEngine> guard(this);
    if (after) {
        auto waiting = awaitPanelSyncFlight(after, true);
        co_await waiting;
    }
    try {
        if (guard) {
            ++m_pushes;
            const quint64 epoch = m_epoch;
            QCoro::Task<> pushing = push();
            co_await pushing;
            // Only a push the backend took counts for the throttle: after a refusal the next
            // trigger tries again.
            if (guard && epoch == m_epoch)
                m_lastSyncAtMs = nowMs();
        }
    } catch (...) {
        flight->failure = std::current_exception();
    }
    // Set before the signal: whoever comes later sees `done` and does not wait for a signal
    // already emitted.
    flight->done = true;
    // A forced call may have put a newer flight here; that one must stay.
    if (guard && m_inFlight == flight)
        m_inFlight.reset();
    emit flight->finished();
}

std::shared_ptr<PanelSyncFlight> PanelSyncEngine::launch(std::shared_ptr<PanelSyncFlight> after, Push push)
{
    auto flight = std::make_shared<PanelSyncFlight>();
    // Stored before fly starts, since a push that ends without suspending clears m_inFlight at
    // once.
    m_inFlight = flight;
    detach(fly(flight, std::move(after), std::move(push)));
    return flight;
}

QCoro::Task<> PanelSyncEngine::runSync(bool force, bool withSubscribers, Push push)
{
    const bool firstWithSubscribers = withSubscribers && !m_subscribersSynced;
    if (!force && !firstWithSubscribers && m_lastSyncAtMs && nowMs() - *m_lastSyncAtMs < kThrottleMs)
        co_return;
    if (withSubscribers)
        m_subscribersSynced = true;
    std::shared_ptr<PanelSyncFlight> flight;
    if (!m_inFlight)
        flight = launch(nullptr, std::move(push));
    else if (!force && !firstWithSubscribers)
        flight = m_inFlight;
    else
        flight = launch(m_inFlight, std::move(push));
    auto waiting = awaitPanelSyncFlight(flight, false);
    co_await waiting;
}

} // namespace orvex
