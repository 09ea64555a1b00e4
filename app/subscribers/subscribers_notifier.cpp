#include "app/subscribers/subscribers_notifier.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/net/session_context.h"
#include "app/net/session_registry.h"
#include "app/store/prefs_store.h"
#include "app/subscribers/expiry_reminders.h"
#include "app/subscribers/subscriber_views_cache.h"
#include "app/subscribers/subscribers_api.h"
#include "app/subscribers/subscribers_cache.h"

#include <QPointer>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const QStringList& prefetchedViewNames()
{
    static const QStringList names{u"users"_s, u"all_except_expired"_s, u"total_active"_s, u"online"_s, u"offline"_s,
        u"expiring_soon"_s, u"recently_expired"_s, u"expired"_s, u"disabled_active_subscription"_s};
    return names;
}

} // namespace

SubscribersNotifier::SubscribersNotifier(
    SessionContext& session, SubscribersHost& host, std::shared_ptr<PrefsStore> prefs, QObject* parent)
    : QObject(parent), m_session(session), m_host(host), m_prefs(std::move(prefs))
{ }

bool SubscribersNotifier::alive() const
{
    return m_host.sessionAlive();
}

void SubscribersNotifier::setDebtTextsMaker(DebtTextsMaker make)
{
    m_makeDebtTexts = std::move(make);
    debtorsChanged();
}

void SubscribersNotifier::debtorsChanged()
{
    m_debtTexts.reset();
    emit debtTextsChanged();
}

const QHash<QString, QString>& SubscribersNotifier::debtTexts()
{
    if (!m_debtTexts)
        m_debtTexts = m_makeDebtTexts ? m_makeDebtTexts() : QHash<QString, QString>();
    return *m_debtTexts;
}

QCoro::Task<> SubscribersNotifier::refreshResellerDashboard(bool force)
{
    const SubscribersReading& now = m_host.subscribersReading();
    const QString token = now.token;
    const QString routerId = now.routerId;
    if (token.isEmpty() || routerId.isEmpty())
        co_return;
    m_host.changeSubscribers([force](SubscribersFields& s) {
        s.dashboardError.clear();
        s.dashboardRefreshing = force && s.dashboard.has_value();
        s.dashboardLoading = !s.dashboard.has_value();
    });
    QPointer<SubscribersNotifier> guard(this);
    const SubscribersApi subscribersApi(m_session.client());
    auto fetchResellerDashboardCall = subscribersApi.fetchResellerDashboard(routerId);
    const auto result = co_await fetchResellerDashboardCall;
    // A reply for the router chosen before belongs to no screen now.
    if (!guard || !alive() || now.token != token || now.routerId != routerId)
        co_return;
    if (result.isSuccess()) {
        const ResellerDashboard dashboard = result.value();
        m_host.changeSubscribers([&](SubscribersFields& s) {
            s.dashboard = dashboard;
            s.dashboardError.clear();
            s.dashboardLoading = false;
            s.dashboardRefreshing = false;
        });
        if (m_prefs)
            saveResellerCache(*m_prefs, routerId, dashboard);
        co_return;
    }
    const ApiError& error = result.error();
    if (m_session.isCollector() && error.code == 401) {
        auto expireSessionCall = m_host.expireSession(error);
        co_await expireSessionCall;
        co_return;
    }
    m_host.changeSubscribers([&](SubscribersFields& s) {
        s.dashboardError = error.message;
        s.dashboardLoading = false;
        s.dashboardRefreshing = false;
    });
}

QCoro::Task<std::optional<SubscriberView>> SubscribersNotifier::loadSubscriberView(
    QString view, bool force, std::optional<std::chrono::milliseconds> maxAge)
{
    const SubscribersReading& now = m_host.subscribersReading();
    const QString token = now.token;
    const QString routerId = now.routerId;
    if (token.isEmpty() || routerId.isEmpty())
        co_return std::nullopt;
    const auto held = [&now, &view]() -> std::optional<SubscriberView> {
        if (now.views.contains(view))
            return now.views.value(view);
        return std::nullopt;
    };
    if (!force && maxAge) {
        const qint64 loadedAt = now.viewsLoadedAt.value(view, 0);
        const qint64 age = nowMs() - loadedAt;
        if (loadedAt > 0 && now.views.contains(view) && age >= 0 && age < maxAge->count())
            co_return held();
    }
    if (!force && now.viewsLoading.contains(view))
        co_return held();

    m_host.changeSubscribers([&](SubscribersFields& s) { s.viewsLoading.insert(view); });
    const int generation = ++m_viewLoadGeneration[view];
    QPointer<SubscribersNotifier> guard(this);
    const SubscribersApi subscribersApi(m_session.client());
    auto fetchSubscriberViewCall = subscribersApi.fetchSubscriberView(routerId, view);
    const auto result = co_await fetchSubscriberViewCall;
    if (!guard || !alive())
        co_return std::nullopt;
    const bool latest = m_viewLoadGeneration.value(view) == generation;
    // A late view of the router chosen before must not show as the new router's view.
    if (now.token != token || now.routerId != routerId || !result.isSuccess()) {
        if (latest)
            m_host.changeSubscribers([&](SubscribersFields& s) { s.viewsLoading.remove(view); });
        co_return std::nullopt;
    }
    const SubscriberView loaded = result.value();
    m_host.changeSubscribers([&](SubscribersFields& s) {
        s.views.insert(view, loaded);
        s.viewsLoading.remove(view);
        s.viewsLoadedAt.insert(view, nowMs());
    });
    detach(
        m_host.mergeCacheInBackground(QString(storekeys::pppCache), routerId, subscriberViewMembers({{view, loaded}})));
    if (!force) {
        runAfter(this, 1200ms, [guard] {
            if (guard && guard->alive())
                detach(guard->scheduleExpiryReminders(false));
        });
    } else {
        detach(scheduleExpiryReminders(true));
    }
    co_return loaded;
}

void SubscribersNotifier::forgetSubscriberViewLoadTimes()
{
    if (m_host.subscribersReading().viewsLoadedAt.isEmpty())
        return;
    m_host.changeSubscribers([](SubscribersFields& s) { s.viewsLoadedAt.clear(); });
}

void SubscribersNotifier::selectSubscriberListView(const QString& view)
{
    if (view.isEmpty() || view == m_host.subscribersReading().listView)
        return;
    m_host.changeSubscribers([&view](SubscribersFields& s) { s.listView = view; });
}

QCoro::Task<> SubscribersNotifier::prefetchSubscriberViews()
{
    const SubscribersReading& now = m_host.subscribersReading();
    const QString token = now.token;
    const QString routerId = now.routerId;
    if (token.isEmpty() || routerId.isEmpty())
        co_return;
    QPointer<SubscribersNotifier> guard(this);
    const QStringList& names = prefetchedViewNames();
    // Each load saves its own view; saving them all again at the end cost one more merge of the
    // whole cache.
    for (qsizetype start = 0; start < names.size(); start += 3) {
        if (!guard || !alive())
            co_return;
        auto idle = waitForIdleFrames();
        const bool stillRunning = co_await idle;
        if (!stillRunning || !guard || !alive())
            co_return;
        // Three views at a time, all requested before the first is awaited.
        auto first = loadSubscriberView(names[start]);
        auto second = loadSubscriberView(names[start + 1]);
        auto third = loadSubscriberView(names[start + 2]);
        co_await first;
        co_await second;
        co_await third;
        if (!guard || !alive() || now.routerId != routerId || now.token != token)
            co_return;
    }
    detach(scheduleExpiryReminders(false));
}

QCoro::Task<bool> SubscribersNotifier::waitForIdleFrames()
{
    QPointer<SubscribersNotifier> guard(this);
    const qint64 started = nowMs();
    while (guard && alive() && m_framePending && m_framePending() && nowMs() - started < 5000) {
        auto frame = delay(16ms, this);
        if (!co_await frame)
            co_return false;
    }
    if (!guard || !alive())
        co_return false;
    auto settle = delay(80ms, this);
    co_return co_await settle;
}

QCoro::Task<> SubscribersNotifier::scheduleExpiryReminders(bool force)
{
    const SubscribersReading& now = m_host.subscribersReading();
    const std::shared_ptr<ExpiryReminders> reminders = findService<ExpiryReminders>();
    if (!now.expiryRemindersOn || !reminders)
        co_return;
    QList<Subscriber> subscribers;
    for (const SubscriberView& view : now.views)
        subscribers += view.users;
    const QString language = now.user ? now.user->lang : now.language;
    auto scheduling = reminders->schedule(std::move(subscribers), language, force);
    co_await scheduling;
}

void registerSubscribersSession(
    SessionRegistry& registry, SessionContext& session, SubscribersHost* host, std::shared_ptr<PrefsStore> prefs)
{
    registry.addSignOutKeys({QString(storekeys::resellerCache), QString(storekeys::pppCache)});
    if (host)
        registry.keep(std::make_shared<SubscribersNotifier>(session, *host, std::move(prefs)));
}

} // namespace orvex
