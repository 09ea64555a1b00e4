/*
 * Holds one session's subscriber data and moves it between the backend, the cache and the screens.
 * State edits go through `change`, which swaps in a new state and emits the old and the new one. A
 * load notes the token and router before it waits and drops the reply if either has changed; an
 * accepted result enters the state first and is then saved. The registration at the end connects
 * this to the session through callbacks for reading, showing and loading a router's data.
 */
#include "app/subscribers/subscribers_notifier.h"

#include "app/base/clock.h"
#include "app/base/detach.h"
#include "app/net/session_context.h"
#include "app/net/session_registry.h"
#include "app/store/cache_writer.h"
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

// The number of names must stay a multiple of three, because prefetchSubscriberViews reads `start
// + 1` and `start + 2` without a bounds check; the nine names make three rounds. The list is
// static, so the returned reference stays valid across that coroutine's waits.
const QStringList& prefetchedViewNames()
{
    static const QStringList names{u"users"_s, u"all_except_expired"_s, u"total_active"_s, u"online"_s, u"offline"_s,
        u"expiring_soon"_s, u"recently_expired"_s, u"expired"_s, u"disabled_active_subscription"_s};
    return names;
}

} // namespace

SubscribersNotifier::SubscribersNotifier(SessionContext& session, std::function<bool()> expiryRemindersOn,
    CacheWriter& cacheWriter, std::shared_ptr<PrefsStore> prefs, QObject* parent)
    : QObject(parent),
      m_session(session),
      m_expiryRemindersOn(std::move(expiryRemindersOn)),
      m_cacheWriter(cacheWriter),
      m_prefs(std::move(prefs))
{ }

bool SubscribersNotifier::alive() const
{
    return m_session.alive();
}

void SubscribersNotifier::change(const std::function<void(SubscribersState&)>& edit)
{
    if (!alive())
        return;
    // The edit works on a copy, and the new state is in place before the signal, so a slot that
    // calls state() already sees it. The signal is emitted even if the edit altered nothing, which
    // is why some callers test for that first.
    SubscribersState next = m_state;
    edit(next);
    const SubscribersState previous = std::exchange(m_state, std::move(next));
    emit changed(previous, m_state);
}

void SubscribersNotifier::showRouterCaches(
    std::optional<ResellerDashboard> dashboard, QMap<QString, SubscriberView> views)
{
    change([&](SubscribersState& s) {
        s.dashboard = std::move(dashboard);
        s.views = std::move(views);
        s.viewsLoading.clear();
    });
}

void SubscribersNotifier::fillFromCaches(
    const std::optional<ResellerDashboard>& dashboard, const QMap<QString, SubscriberView>& views)
{
    change([&](SubscribersState& s) {
        if (dashboard && !s.dashboard)
            s.dashboard = dashboard;
        for (auto it = views.cbegin(); it != views.cend(); ++it) {
            if (!s.views.contains(it.key()))
                s.views.insert(it.key(), it.value());
        }
    });
}

void SubscribersNotifier::clearDashboard()
{
    change([](SubscribersState& s) { s.dashboard.reset(); });
}

void SubscribersNotifier::forget()
{
    change([](SubscribersState& s) { s = SubscribersState(); });
}

void SubscribersNotifier::setDebtTextsMaker(DebtTextsMaker make)
{
    // Going through debtorsChanged drops the texts that the previous maker produced.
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
    // The optional tells "not made yet" from "made and empty", so an empty result is kept as well
    // and the maker is not run again until debtorsChanged. That call also ends the life of the
    // reference returned here.
    if (!m_debtTexts)
        m_debtTexts = m_makeDebtTexts ? m_makeDebtTexts() : QHash<QString, QString>();
    return *m_debtTexts;
}

QCoro::Task<> SubscribersNotifier::refreshResellerDashboard(bool force)
{
    const QString token = m_session.token();
    const QString routerId = m_session.ownRouterId();
    if (token.isEmpty() || routerId.isEmpty())
        co_return;
    change([force](SubscribersState& s) {
        s.dashboardError.clear();
        // With a dashboard held, a forced call marks it as refreshing and an unforced one reloads
        // it with neither mark set. With none held, the loading mark is set whether forced or not.
        s.dashboardRefreshing = force && s.dashboard.has_value();
        s.dashboardLoading = !s.dashboard.has_value();
    });
    // The notifier can be destroyed while the request runs. The guard therefore has to be tested
    // first after the wait, before `alive()` or any member is touched.
    QPointer<SubscribersNotifier> guard(this);
    const SubscribersApi subscribersApi(m_session.client());
    auto fetchResellerDashboardCall = subscribersApi.fetchResellerDashboard(routerId);
    const auto result = co_await fetchResellerDashboardCall;
    // A reply for the router chosen before belongs to no screen now.
    if (!guard || !alive() || m_session.token() != token || m_session.ownRouterId() != routerId)
        co_return;
    if (result.isSuccess()) {
        const ResellerDashboard dashboard = result.value();
        change([&](SubscribersState& s) {
            s.dashboard = dashboard;
            s.dashboardError.clear();
            s.dashboardLoading = false;
            s.dashboardRefreshing = false;
        });
        // Saved under the router id noted before the request, which the check above has just
        // matched with the current one.
        if (m_prefs)
            saveResellerCache(*m_prefs, routerId, dashboard);
        co_return;
    }
    const ApiError& error = result.error();
    // For a collector a 401 expires the session instead of becoming the dashboard's error text. In
    // other sessions it is shown like any other error.
    if (m_session.isCollector() && error.code == 401) {
        auto expireSessionCall = m_session.expire(error);
        co_await expireSessionCall;
        co_return;
    }
    change([&](SubscribersState& s) {
        s.dashboardError = error.message;
        s.dashboardLoading = false;
        s.dashboardRefreshing = false;
    });
}

// `view` is taken by value because the coroutine uses it after the wait, when a caller's string
// might be gone.
QCoro::Task<std::optional<SubscriberView>> SubscribersNotifier::loadSubscriberView(
    QString view, bool force, std::optional<std::chrono::milliseconds> maxAge)
{
    const QString token = m_session.token();
    const QString routerId = m_session.ownRouterId();
    if (token.isEmpty() || routerId.isEmpty())
        co_return std::nullopt;
    const auto held = [this, &view]() -> std::optional<SubscriberView> {
        if (m_state.views.contains(view))
            return m_state.views.value(view);
        return std::nullopt;
    };
    // With a `maxAge` of 30 seconds, a view loaded at 100000 ms is answered from the state at
    // 129999 ms and requested again at 130000 ms. A view with no load time, as one that came only
    // from the cache, counts as too old, and so does a negative age after the clock was set back.
    if (!force && maxAge) {
        const qint64 loadedAt = m_state.viewsLoadedAt.value(view, 0);
        const qint64 age = nowMs() - loadedAt;
        if (loadedAt > 0 && m_state.views.contains(view) && age >= 0 && age < maxAge->count())
            co_return held();
    }
    // This does not wait for the running load: the caller gets what is held now, which may be
    // nothing.
    if (!force && m_state.viewsLoading.contains(view))
        co_return held();

    change([&](SubscribersState& s) { s.viewsLoading.insert(view); });
    // A forced load can start while another load of the same view is still running, so each takes
    // a number to tell them apart.
    const int generation = ++m_viewLoadGeneration[view];
    QPointer<SubscribersNotifier> guard(this);
    const SubscribersApi subscribersApi(m_session.client());
    auto fetchSubscriberViewCall = subscribersApi.fetchSubscriberView(routerId, view);
    const auto result = co_await fetchSubscriberViewCall;
    if (!guard || !alive())
        co_return std::nullopt;
    // If load 1 fails while load 2 is still running, the numbers differ and the loading mark stays
    // for load 2.
    const bool latest = m_viewLoadGeneration.value(view) == generation;
    // A late view of the router chosen before must not show as the new router's view.
    if (m_session.token() != token || m_session.ownRouterId() != routerId || !result.isSuccess()) {
        if (latest)
            change([&](SubscribersState& s) { s.viewsLoading.remove(view); });
        co_return std::nullopt;
    }
    const SubscriberView loaded = result.value();
    change([&](SubscribersState& s) {
        s.views.insert(view, loaded);
        s.viewsLoading.remove(view);
        s.viewsLoadedAt.insert(view, nowMs());
    });
    // The merge runs detached, so the caller gets the view without waiting for the cache to be
    // written.
    detach(m_cacheWriter.mergeCacheEntryInBackground(
        QString(storekeys::pppCache), routerId, subscriberViewMembers({{view, loaded}})));
    // After an unforced load the reminders follow 1.2 seconds later, and the notifier and session
    // are tested again because either may have ended by then. A forced load schedules them at once
    // and passes the force on.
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
    // The views themselves stay held; only their ages are lost, so the `maxAge` shortcut no longer
    // applies to them. With no times to clear, no change is signalled.
    if (m_state.viewsLoadedAt.isEmpty())
        return;
    change([](SubscribersState& s) { s.viewsLoadedAt.clear(); });
}

void SubscribersNotifier::selectSubscriberListView(const QString& view)
{
    if (view.isEmpty() || view == m_state.listView)
        return;
    change([&view](SubscribersState& s) { s.listView = view; });
}

QCoro::Task<> SubscribersNotifier::prefetchSubscriberViews()
{
    const QString token = m_session.token();
    const QString routerId = m_session.ownRouterId();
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
        // QCoro tasks start running when they are called, so the three requests overlap although
        // they are awaited one after another.
        auto second = loadSubscriberView(names[start + 1]);
        auto third = loadSubscriberView(names[start + 2]);
        co_await first;
        co_await second;
        co_await third;
        // Each load reads the session's current router itself, so going on after a switch would
        // spend the remaining rounds on a router this run was not started for.
        if (!guard || !alive() || m_session.ownRouterId() != routerId || m_session.token() != token)
            co_return;
    }
    detach(scheduleExpiryReminders(false));
}

QCoro::Task<bool> SubscribersNotifier::waitForIdleFrames()
{
    QPointer<SubscribersNotifier> guard(this);
    const qint64 started = nowMs();
    // Asks the probe about every 16 ms and gives up after 5 seconds, so a screen that keeps
    // drawing delays the prefetch but cannot block it. Without a probe the loop is skipped and
    // only the 80 ms pause below remains.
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
    const std::shared_ptr<ExpiryReminders> reminders = findService<ExpiryReminders>();
    // The setting is asked on each call, so turning it on takes effect the next time reminders are
    // scheduled.
    if (!m_expiryRemindersOn || !m_expiryRemindersOn() || !reminders)
        co_return;
    // The lists are joined without removing duplicates: a subscriber held in two views is handed
    // over twice.
    QList<Subscriber> subscribers;
    for (const SubscriberView& view : m_state.views)
        subscribers += view.users;
    // The signed-in user's language goes first; the session's is used when there is no user.
    const QString language = m_session.user() ? m_session.user()->lang : m_session.language();
    auto scheduling = reminders->schedule(std::move(subscribers), language, force);
    co_await scheduling;
}

SubscribersNotifier& subscribersOf(const SessionRegistry& registry)
{
    // Requires that registerSubscribersSession ran with a cache writer, since otherwise no
    // notifier is kept for this to refer to.
    return *registry.part<SubscribersNotifier>();
}

void registerSubscribersSession(SessionRegistry& registry, SessionContext& session,
    std::function<bool()> expiryRemindersOn, CacheWriter* cacheWriter, std::shared_ptr<PrefsStore> prefs)
{
    // Added before the cache writer is tested, so both keys are registered even when no notifier
    // is made.
    registry.addSignOutKeys({QString(storekeys::resellerCache), QString(storekeys::pppCache)});
    if (!cacheWriter)
        return;
    auto subscribers
        = std::make_shared<SubscribersNotifier>(session, std::move(expiryRemindersOn), *cacheWriter, std::move(prefs));
    // The callbacks below hold this plain pointer, while ownership goes to the registry in the
    // last step. They rely on the registry keeping the notifier for as long as they can be called.
    SubscribersNotifier* notifier = subscribers.get();
    registry.addSessionEnd([notifier] { notifier->forget(); });

    RouterCache cache;
    cache.name = QByteArray(SubscribersNotifier::kSessionPartName);
    cache.read = [](const PrefsStore& store, const QString& routerId, const QString&) {
        return std::any(SubscribersCaches{readResellerCache(store, routerId), readSubscriberViews(store, routerId)});
    };
    cache.show = [notifier](const std::any& value) {
        SubscribersCaches caches = cachedSubscribersIn(value);
        notifier->showRouterCaches(std::move(caches.dashboard), std::move(caches.views));
    };
    cache.prepareFill = [notifier] {
        return [notifier](const std::any& value) {
            const SubscribersCaches caches = cachedSubscribersIn(value);
            notifier->fillFromCaches(caches.dashboard, caches.views);
            return true;
        };
    };
    cache.load = [notifier](const std::any&) -> QCoro::Task<> {
        // All three jobs are detached, so this load ends at once. The reminders start from the
        // views already held, before the prefetch brings newer ones.
        detach(notifier->scheduleExpiryReminders(false));
        detach(notifier->refreshResellerDashboard());
        detach(notifier->prefetchSubscriberViews());
        co_return;
    };
    registry.addRouterCache(std::move(cache));

    SessionHooks hooks;
    hooks.opened = [notifier] { detach(notifier->scheduleExpiryReminders(false)); };
    hooks.routerKept = [notifier, &session] {
        detach(notifier->refreshResellerDashboard());
        // The session can end during the 1.5 seconds, so it is asked again before the prefetch
        // starts.
        runAfter(notifier, std::chrono::milliseconds(1500), [notifier, &session] {
            if (session.alive())
                detach(notifier->prefetchSubscriberViews());
        });
    };
    hooks.routerCleared = [notifier] { notifier->clearDashboard(); };
    hooks.tabShown = [notifier](AppTab tab) {
        const SubscribersState& state = notifier->state();
        if (tabChangeLoadsDashboard(tab, state.dashboard.has_value(), state.dashboardLoading))
            detach(notifier->refreshResellerDashboard());
    };
    registry.addHooks(std::move(hooks));
    registry.keep(std::move(subscribers));
}

bool tabChangeLoadsDashboard(AppTab tab, bool hasDashboard, bool dashboardLoading)
{
    return tab == AppTab::reseller && !hasDashboard && !dashboardLoading;
}

SubscribersCaches cachedSubscribersIn(const std::any& value)
{
    // Given a pointer, `any_cast` returns null instead of throwing when the value is empty or of
    // another type.
    const auto* caches = std::any_cast<SubscribersCaches>(&value);
    return caches ? *caches : SubscribersCaches();
}

} // namespace orvex
