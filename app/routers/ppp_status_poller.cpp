/*
 * Polls one subscriber's session with a timer that runs only while the page is visible and the
 * program is in the foreground. Both conditions meet in reconsider(), which starts or stops the
 * timer. Ticks lead to load(), which allows one request at a time and emits changed() when it
 * ends. Stopping the timer does not cancel a running read, so its result still arrives.
 */
#include "app/routers/ppp_status_poller.h"

#include "app/base/app_foreground.h"
#include "app/base/clock.h"
#include "app/routers/routers_api.h"

namespace orvex {

PppStatusPoller::PppStatusPoller(
    std::shared_ptr<BackendClient> client, QString routerId, QString username, QObject* parent)
    : QObject(parent), m_client(std::move(client)), m_routerId(std::move(routerId)), m_username(std::move(username))
{
    setTimerInterval(m_timer, kInterval);
    connect(&m_timer, &QTimer::timeout, this, &PppStatusPoller::onTimer);
    connect(&AppForeground::instance(), &AppForeground::valueChanged, this, &PppStatusPoller::reconsider);
}

void PppStatusPoller::setPageVisible(bool visible)
{
    m_pageVisible = visible;
    reconsider();
}

void PppStatusPoller::reconsider()
{
    const bool wanted = m_pageVisible && AppForeground::instance().value();
    if (!wanted) {
        m_timer.stop();
        return;
    }
    // Already polling: a repeated "visible" call must not cause an extra read.
    if (m_timer.isActive())
        return;
    m_timer.start();
    // The first showing reads at once; coming back reads at once too, rather than a tick late.
    tick();
}

void PppStatusPoller::onTimer()
{
    ++m_ticks;
    tick();
}

void PppStatusPoller::tick()
{
    if (m_inFlight)
        return;
    load();
}

QCoro::Task<> PppStatusPoller::load()
{
    if (m_inFlight)
        co_return;
    m_inFlight = true;
    ++m_loadsStarted;
    // The poller may be destroyed during the await; the guard is then null and no member may be
    // touched.
    QPointer<PppStatusPoller> guard(this);
    const RoutersApi api(m_client);
    auto reading = api.userStatus(m_routerId, m_username);
    const ApiResult<PppSessionStatus> result = co_await reading;
    if (!guard)
        co_return;
    m_inFlight = false;
    m_loading = false;
    if (result.isSuccess()) {
        m_status = result.value();
        m_error.clear();
    } else {
        // m_status keeps the last good reading, so an error can stand beside older figures.
        m_error = result.error().message;
    }
    emit changed();
}

PppUserForm pppUserFormOf(const PppUserDetails& details)
{
    return {details, formExpiryOf(details.user.expirationDate)};
}

} // namespace orvex
