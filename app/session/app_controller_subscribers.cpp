/*
 * Lets the subscribers area work on the controller's session through a narrow host interface.
 * Reads go through one prepared view of the state, writes through the controller's own update
 * step, and saving views or expiring the session is passed on to the store and the controller.
 */
#include "app/session/app_controller.h"

#include "app/session/local_store.h"
#include "app/subscribers/subscribers_notifier.h"

namespace orvex {

// --- the subscribers area's operations run over this session

class AppController::SubscribersBridge final : public SubscribersHost
{
public:
    // The reading takes routerId itself, not effectiveRouterId(), so an active panel account does
    // not change it.
    explicit SubscribersBridge(AppController& c)
        : m_c(c),
          m_reading{c.m_state.token, c.m_state.routerId, c.m_state.user, c.m_state.language, c.m_state.subscriberViews,
              c.m_state.subscriberViewsLoading, c.m_state.subscriberViewsLoadedAt, c.m_state.subscriberListView,
              c.m_state.resellerDashboard, c.m_state.appSettings.notifySubscriberExpiry}
    { }

    bool sessionAlive() const override { return m_c.m_alive; }
    const SubscribersReading& subscribersReading() const override { return m_reading; }
    void changeSubscribers(const std::function<void(SubscribersFields&)>& change) override
    {
        // The change goes through update() instead of touching m_state, and the callback is
        // offered just these eight fields.
        m_c.update([&](AppState& s) {
            SubscribersFields fields{s.subscriberViews, s.subscriberViewsLoading, s.subscriberViewsLoadedAt,
                s.subscriberListView, s.resellerDashboard, s.dashboardLoading, s.dashboardRefreshing, s.dashboardError};
            change(fields);
        });
    }
    QCoro::Task<> saveViews(QString routerId, QMap<QString, SubscriberView> views) override
    {
        return m_c.m_store->savePppCache(std::move(routerId), std::move(views));
    }
    QCoro::Task<> expireSession(ApiError error) override { return m_c.expireSession(std::move(error)); }

private:
    AppController& m_c;
    SubscribersReading m_reading;
};

SubscribersHost* AppController::startSubscribers()
{
    m_subscribersBridge = std::make_shared<SubscribersBridge>(*this);
    // The controller keeps ownership; a second call replaces the bridge it holds.
    return m_subscribersBridge.get();
}

} // namespace orvex
