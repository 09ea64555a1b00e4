/*
 * Works out where the online ring should stand and moves it there. A caller passes the result of
 * targetFor to setTarget and, on Step::animate, feeds progress to advance.
 */
#include "app/subscribers/dashboard_ring.h"

#include <QtGlobal>

#include <cmath>

namespace orvex {

qreal HeroRingMotion::targetFor(bool online, qreal onlineRatio)
{
    if (!online)
        return 1.0;
    if (std::isnan(onlineRatio))
        return 0.0;
    return qBound(0.0, onlineRatio, 1.0);
}

HeroRingMotion::Step HeroRingMotion::setTarget(bool online, qreal value)
{
    const bool accentChanged = m_online && *m_online != online;
    m_online = online;
    if (m_shown == 0 && m_target == 0) {
        // With start and target equal, a later advance leaves the ring in place.
        m_shown = m_start = m_target = value;
        return Step::jump;
    }
    if (!accentChanged && std::abs(value - m_target) < 0.001)
        return Step::none;
    // Retargeting midway continues from the drawn value: 0.2 to 0.8 at half progress restarts from
    // 0.5.
    m_start = m_shown;
    m_target = value;
    return Step::animate;
}

void HeroRingMotion::advance(qreal t)
{
    const qreal clamped = qBound(0.0, t, 1.0);
    m_shown = m_start + (m_target - m_start) * clamped;
}

QString dashboardMainInterface(const ResellerDashboard& dashboard)
{
    if (!dashboard.router.monitorInterface.isEmpty())
        return dashboard.router.monitorInterface;
    if (!dashboard.interfaces.isEmpty())
        return dashboard.interfaces.first().name;
    return {};
}

} // namespace orvex
