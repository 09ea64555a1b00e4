#include "app/session/app_controller.h"

#include "app/base/clock.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/data/push_service.h"
#include "app/session/app_controller_p.h"
#include "app/session/local_store.h"
#include "app/session/tab_rules.h"
#include "app/store/prefs_store.h"
#include "app/subscribers/expiry_reminders.h"
#include "app/subscribers/subscribers_api.h"
#include "app/subscribers/subscribers_cache.h"
#include <QCoreApplication>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const QStringList& subscriberViewNames()
{
    static const QStringList names{u"users"_s, u"all_except_expired"_s, u"total_active"_s, u"online"_s, u"offline"_s,
        u"expiring_soon"_s, u"recently_expired"_s, u"expired"_s, u"disabled_active_subscription"_s};
    return names;
}

} // namespace

QCoro::Task<> AppController::refreshResellerDashboard(bool force)
{
    const QString token = m_state.token;
    const QString routerId = m_state.routerId;
    if (token.isEmpty() || routerId.isEmpty())
        co_return;
    update([force](AppState& s) {
        s.dashboardError.clear();
        s.dashboardRefreshing = force && s.resellerDashboard.has_value();
        s.dashboardLoading = !s.resellerDashboard.has_value();
    });
    QPointer<AppController> guard(this);
    const SubscribersApi subscribersApi(m_client);
    auto fetchResellerDashboardCall = subscribersApi.fetchResellerDashboard(routerId);
    const auto result = co_await fetchResellerDashboardCall;
    // A reply for the router chosen before belongs to no screen now.
    if (!guard || !m_alive || m_state.token != token || m_state.routerId != routerId)
        co_return;
    if (isOk(result)) {
        const ResellerDashboard dashboard = valueOf(result);
        update([&](AppState& s) {
            s.resellerDashboard = dashboard;
            s.dashboardError.clear();
            s.dashboardLoading = false;
            s.dashboardRefreshing = false;
        });
        saveResellerCache(*m_store->prefs(), routerId, dashboard);
        co_return;
    }
    const ApiError& error = errorOf(result);
    if (isCollector() && error.code == 401) {
        auto expireSessionCall = expireSession(error);
        co_await expireSessionCall;
        co_return;
    }
    update([&](AppState& s) {
        s.dashboardError = error.message;
        s.dashboardLoading = false;
        s.dashboardRefreshing = false;
    });
}

QCoro::Task<std::optional<SubscriberView>> AppController::loadSubscriberView(
    QString view, bool force, std::optional<std::chrono::milliseconds> maxAge)
{
    const QString token = m_state.token;
    const QString routerId = m_state.routerId;
    if (token.isEmpty() || routerId.isEmpty())
        co_return std::nullopt;
    const auto held = [this, &view]() -> std::optional<SubscriberView> {
        if (m_state.subscriberViews.contains(view))
            return m_state.subscriberViews.value(view);
        return std::nullopt;
    };
    if (!force && maxAge) {
        const qint64 loadedAt = m_state.subscriberViewsLoadedAt.value(view, 0);
        const qint64 age = nowMs() - loadedAt;
        if (loadedAt > 0 && m_state.subscriberViews.contains(view) && age >= 0 && age < maxAge->count())
            co_return held();
    }
    if (!force && m_state.subscriberViewsLoading.contains(view))
        co_return held();

    update([&](AppState& s) { s.subscriberViewsLoading.insert(view); });
    const int generation = ++m_viewLoadGeneration[view];
    QPointer<AppController> guard(this);
    const SubscribersApi subscribersApi(m_client);
    auto fetchSubscriberViewCall = subscribersApi.fetchSubscriberView(routerId, view);
    const auto result = co_await fetchSubscriberViewCall;
    if (!guard || !m_alive)
        co_return std::nullopt;
    const bool latest = m_viewLoadGeneration.value(view) == generation;
    // A late view of the router chosen before must not show as the new router's
    // view.
    if (m_state.token != token || m_state.routerId != routerId || !isOk(result)) {
        if (latest)
            update([&](AppState& s) { s.subscriberViewsLoading.remove(view); });
        co_return std::nullopt;
    }
    const SubscriberView loaded = valueOf(result);
    update([&](AppState& s) {
        s.subscriberViews.insert(view, loaded);
        s.subscriberViewsLoading.remove(view);
        s.subscriberViewsLoadedAt.insert(view, nowMs());
    });
    detach(m_store->savePppCache(routerId, {{view, loaded}}));
    if (!force)
        runLater([this] { detach(scheduleExpiryReminders(false)); }, 1200ms);
    else
        detach(scheduleExpiryReminders(true));
    co_return loaded;
}

void AppController::forgetSubscriberViewLoadTimes()
{
    if (m_state.subscriberViewsLoadedAt.isEmpty())
        return;
    update([](AppState& s) { s.subscriberViewsLoadedAt.clear(); });
}

QCoro::Task<> AppController::prefetchSubscriberViews()
{
    const QString token = m_state.token;
    const QString routerId = m_state.routerId;
    if (token.isEmpty() || routerId.isEmpty())
        co_return;
    QPointer<AppController> guard(this);
    const QStringList& names = subscriberViewNames();
    // Each load saves its own view; saving them all again at the end cost one more merge of the
    // whole cache.
    for (qsizetype start = 0; start < names.size(); start += 3) {
        if (!guard || !m_alive)
            co_return;
        auto idle = waitForIdleFrames();
        const bool stillRunning = co_await idle;
        if (!stillRunning || !guard || !m_alive)
            co_return;
        // Three views at a time, all requested before the first is awaited.
        auto first = loadSubscriberView(names[start]);
        auto second = loadSubscriberView(names[start + 1]);
        auto third = loadSubscriberView(names[start + 2]);
        co_await first;
        co_await second;
        co_await third;
        if (!guard || !m_alive || m_state.routerId != routerId || m_state.token != token)
            co_return;
    }
    detach(scheduleExpiryReminders(false));
}

QCoro::Task<bool> AppController::waitForIdleFrames()
{
    QPointer<AppController> guard(this);
    const qint64 started = nowMs();
    while (guard && m_alive && m_framePending && m_framePending() && nowMs() - started < 5000) {
        auto frame = delay(16ms, this);
        if (!co_await frame)
            co_return false;
    }
    if (!guard || !m_alive)
        co_return false;
    auto settle = delay(80ms, this);
    co_return co_await settle;
}

QCoro::Task<> AppController::scheduleExpiryReminders(bool force)
{
    const std::shared_ptr<ExpiryReminders> reminders = findService<ExpiryReminders>();
    if (!m_state.appSettings.notifySubscriberExpiry || !reminders)
        co_return;
    QList<Subscriber> subscribers;
    for (const SubscriberView& view : m_state.subscriberViews)
        subscribers += view.users;
    const QString language = m_state.user ? m_state.user->lang : m_state.language;
    auto scheduling = reminders->schedule(std::move(subscribers), language, force);
    co_await scheduling;
}

} // namespace orvex
