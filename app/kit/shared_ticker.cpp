/*
 * Runs the registered steps from one shared timer that exists only while there are steps and the
 * application is in the foreground. Adding, removing, an owner's destruction and a foreground
 * change all end in update, which creates or drops the timer; calling it again without a change
 * does nothing.
 */
#include "app/kit/shared_ticker.h"

#include "app/base/app_foreground.h"
#include "app/base/clock.h"

namespace orvex {

SharedTicker& SharedTicker::instance()
{
    static SharedTicker* ticker = new SharedTicker; // lives for the whole run
    return *ticker;
}

SharedTicker::SharedTicker()
{
    connect(&AppForeground::instance(), &AppForeground::valueChanged, this, [this] { update(); });
}

void SharedTicker::add(QObject* owner, Step step, int key)
{
    if (!owner)
        return;
    const auto same = [&](const Entry& e) { return e.identity == owner && e.key == key; };
    // A repeated registration keeps the first step and drops the new one.
    if (std::none_of(m_steps.cbegin(), m_steps.cend(), same)) {
        m_steps.append(Entry{owner, owner, key, std::move(step)});
        // A destroyed owner must not stay registered: its step would touch freed memory.
        if (!m_watched.contains(owner)) {
            m_watched.insert(owner, connect(owner, &QObject::destroyed, this, [this, owner] {
                // The identity is only compared, as the guarded pointer may already be null while
                // destroyed is emitted.
                m_watched.remove(owner);
                m_steps.removeIf([owner](const Entry& e) { return e.identity == owner; });
                update();
            }));
        }
    }
    update();
}

void SharedTicker::remove(QObject* owner, int key)
{
    m_steps.removeIf([&](const Entry& e) { return e.identity == owner && e.key == key; });
    update();
}

void SharedTicker::update()
{
    const bool wanted = !m_steps.isEmpty() && AppForeground::instance().value();
    const bool running = m_timer != nullptr;
    if (wanted == running)
        return;
    if (wanted) {
        m_timer = std::make_unique<QTimer>();
        setTimerInterval(*m_timer, kPeriod);
        connect(m_timer.get(), &QTimer::timeout, this, &SharedTicker::tick);
        m_timer->start();
    } else {
        m_timer.reset();
    }
}

void SharedTicker::tick()
{
    // Steps may add or remove themselves; this tick runs on a copy.
    const QList<Entry> steps = m_steps;
    for (const Entry& e : steps) {
        // An earlier step of this tick may have destroyed this owner; a step merely removed still
        // runs once more from the copy.
        if (e.owner)
            e.step();
    }
}

} // namespace orvex
