#include "app/base/endable_wait.h"

#include <QCoreApplication>
#include <QObject>
#include <QSet>

namespace orvex {

namespace {

QSet<EndableWait*>& liveWaits()
{
    static QSet<EndableWait*> waits;
    return waits;
}

void endWaitsWithTheRun()
{
    static const bool registered = (qAddPostRoutine(endAllWaits), true);
    Q_UNUSED(registered);
}

} // namespace

EndableWait::EndableWait(const QObject* context)
{
    endWaitsWithTheRun();
    liveWaits().insert(this);
    if (context)
        m_contextGone = QObject::connect(context, &QObject::destroyed, [this] { endEarly(); });
}

EndableWait::~EndableWait()
{
    liveWaits().remove(this);
    QObject::disconnect(m_contextGone);
}

void EndableWait::end(bool ranItsCourse)
{
    if (m_outcome)
        return;
    m_outcome = ranItsCourse;
    QObject::disconnect(m_contextGone);
    // The frame holding this wait may end inside resume(): nothing is touched after it.
    if (auto waiting = std::exchange(m_waiting, {}))
        waiting.resume();
}

void endAllWaits()
{
    // A coroutine resumed here may start another wait on its way out: rounds until none is left.
    for (int round = 0; round < 100; ++round) {
        const QSet<EndableWait*> waits = liveWaits();
        bool ended = false;
        for (EndableWait* wait : waits) {
            if (liveWaits().contains(wait) && wait->isSuspended()) {
                wait->endEarly();
                ended = true;
            }
        }
        if (!ended)
            return;
    }
}

} // namespace orvex
