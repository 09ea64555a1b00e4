#pragma once

#include "app/subscribers/reseller_dashboard.h"

#include <optional>

namespace orvex {

// What the dashboard's online ring shows and where it is heading. The accent is green while the
// device is online and red while it is not; offline the ring runs full.
class HeroRingMotion
{
public:
    enum class Step { none, jump, animate };

    // The value the ring heads for: the ratio clamped to 0..1 online, a full ring offline.
    static qreal targetFor(bool online, qreal onlineRatio);

    // Takes a new target. A ring resting at 0 jumps to it; a change of accent or a move of at least
    // 0.001 animates from the value shown; anything smaller changes nothing.
    Step setTarget(bool online, qreal value);
    // Progress of a running animation, 0..1 (linear over 700 ms).
    void advance(qreal t);

    qreal shown() const { return m_shown; }
    qreal target() const { return m_target; }
    std::optional<bool> online() const { return m_online; }

private:
    qreal m_shown = 0;
    qreal m_start = 0;
    qreal m_target = 0;
    std::optional<bool> m_online;
};

// The interface the live chart follows: the router's monitor interface, else its first interface.
QString dashboardMainInterface(const ResellerDashboard& dashboard);

} // namespace orvex
