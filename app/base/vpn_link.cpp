/*
 * Words the age of a link's state and polls an indicator with a timer that runs only while canRead
 * holds. start, setActive, watch and foreground changes lead to reschedule, which restarts the
 * timer with a freshly chosen period; besides the ticks, only start and setActive read.
 */
#include "app/base/vpn_link.h"

#include "app/base/app_foreground.h"
#include "app/base/clock.h"

using namespace Qt::StringLiterals;

namespace orvex {

QString vpnAgeText(qint64 seconds, const QString& lang)
{
    const bool ar = lang == u"ar"_s;
    // Negative ages land here too.
    if (seconds < 60)
        return ar ? u"الآن"_s : u"just now"_s;
    const auto text = [ar](qint64 n, const QString& arUnit, const QString& enUnit) -> QString {
        if (ar)
            return u"منذ "_s + QString::number(n) + u' ' + arUnit;
        return QString::number(n) + enUnit;
    };
    // Divisions round down: 3599 s gives 59 minutes, 172799 s gives 47 hours and so 1 day.
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return text(minutes, u"د"_s, u"m ago"_s);
    const qint64 hours = seconds / 3600;
    if (hours >= 24)
        return text(hours / 24, u"يوم"_s, u"d ago"_s);
    return text(hours, u"س"_s, u"h ago"_s);
}

VpnLinkPoller::VpnLinkPoller(
    std::function<void()> read, std::function<std::chrono::milliseconds()> period, QObject* parent)
    : QObject(parent), m_read(std::move(read)), m_periodOf(std::move(period))
{
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_read)
            m_read();
    });
    connect(&AppForeground::instance(), &AppForeground::valueChanged, this, [this] { reschedule(); });
}

bool VpnLinkPoller::canRead() const
{
    return m_read && m_active && AppForeground::instance().value();
}

void VpnLinkPoller::start()
{
    if (canRead())
        m_read();
    reschedule();
}

void VpnLinkPoller::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (canRead())
        m_read();
    reschedule();
}

void VpnLinkPoller::watch(const Key& key)
{
    if (key == m_seen)
        return;
    m_seen = key;
    reschedule();
}

void VpnLinkPoller::reschedule()
{
    // Stopping before the check is what ends the polling when the indicator is hidden or the
    // program leaves the foreground.
    m_timer.stop();
    if (!canRead())
        return;
    m_period = m_periodOf ? m_periodOf() : std::chrono::milliseconds(30'000);
    setTimerInterval(m_timer, m_period);
    m_timer.start();
}

} // namespace orvex
