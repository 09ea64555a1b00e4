// App settings, UI-preference sync, dashboard, subscriber views, templates,
// router choice, push token, device alert settings and the expiry reminders'
// hand-over.

#include "app/session/app_controller.h"
#include "app/session/tab_rules.h"

#include "app/base/clock.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/data/push_service.h"
#include "app/session/app_controller_p.h"
#include "app/session/expiry_reminder_hooks.h"
#include "app/session/local_store.h"
#include "app/session/repository.h"
#include "app/session/tab_rules.h"

#include <QCoreApplication>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace orvex {

namespace {
// Keeps the signed-in account's view of the app in step with the server and the local store.
// Preference changes pass through a pending set that syncUiPrefs sends one call at a time and that
// is emptied only when the server accepts it. The router-bound loads copy token and router id,
// wait, and drop the answer if either has changed. Choosing a router shows its caches in one
// update and then starts the loads that refresh them. The counter here rises each time server
// preferences have been applied.
int g_uiPrefsRevision = 0;

// The number of names must stay a multiple of three, because prefetchSubscriberViews reads them in
// threes: nine names give the starts 0, 3 and 6, and the last group ends at index 8.
const QStringList& subscriberViewNames()
{
    static const QStringList names{u"users"_s, u"all_except_expired"_s, u"total_active"_s, u"online"_s, u"offline"_s,
        u"expiring_soon"_s, u"recently_expired"_s, u"expired"_s, u"disabled_active_subscription"_s};
    return names;
}

// The user id is part of the key, so changes waiting for one account are not sent under another.
QString uiPrefsPendingKey(const QString& userId)
{
    return u"ui_prefs_pending_v1:"_s + userId;
}

bool has(const JsonObject& map, const QString& key)
{
    // The temporary std::string lives until the end of the full expression, so the view into it is
    // valid for the lookup.
    return map.contains(std::string_view(key.toStdString()));
}

void put(JsonObject& map, const QString& key, JsonValue value)
{
    map[std::string_view(key.toStdString())] = std::move(value);
}
} // namespace

// The counter belongs to the process and not to one controller, so it can be read without an
// instance.
int AppController::uiPrefsRevision()
{
    return g_uiPrefsRevision;
}

// --- app settings
// --------------------------------------------------------------------------------

void AppController::setAppSettings(const AppSettings& settings)
{
    // Equal settings end here, which spares a state update and a write to the store. loadUiPrefs
    // relies on this, since it calls in even when the server changed nothing.
    if (settings == m_state.appSettings)
        return;
    update([&](AppState& s) { s.appSettings = settings; });
    m_store->saveAppSettings(settings);
}

void AppController::setHeroStyle(const QString& id)
{
    if (id == m_state.appSettings.heroStyle)
        return;
    AppSettings next = m_state.appSettings;
    next.heroStyle = id;
    // The style is applied and saved on the device before it is sent, so the screen does not wait
    // for the server.
    setAppSettings(next);
    saveUiPref(u"hero_style"_s, jsonString(id));
}

void AppController::setChartStyle(const QString& id)
{
    if (id == m_state.appSettings.chartStyle)
        return;
    AppSettings next = m_state.appSettings;
    next.chartStyle = id;
    setAppSettings(next);
    saveUiPref(u"chart_style"_s, jsonString(id));
}

void AppController::setOpenOnLastTab(bool value)
{
    if (value == m_state.appSettings.openOnLastTab)
        return;
    AppSettings next = m_state.appSettings;
    next.openOnLastTab = value;
    // Unlike the two styles, this setting is not passed to saveUiPref and stays on the device.
    setAppSettings(next);
}

// --- UI preferences
// ------------------------------------------------------------------------------

JsonObject AppController::readPendingUiPrefs(const QString& userId) const
{
    // Missing, blank or unreadable text, and JSON that is not an object, all count as nothing
    // pending.
    const auto text = m_store->text(uiPrefsPendingKey(userId));
    if (!text || text->trimmed().isEmpty())
        return {};
    const auto parsed = parseJson(text->toUtf8());
    return parsed && parsed->is_object() ? parsed->get_object() : JsonObject();
}

void AppController::writePendingUiPrefs(const QString& userId, const JsonObject& map)
{
    // An empty set removes the key, so an account with nothing pending leaves no entry behind.
    if (map.empty())
        m_store->remove(uiPrefsPendingKey(userId));
    else
        m_store->setText(uiPrefsPendingKey(userId), writeJsonText(map));
}

void AppController::saveUiPref(const QString& key, const JsonValue& value)
{
    JsonObject changes;
    put(changes, key, value);
    // The caller does not wait. A failed send leaves the change in the pending set, where a later
    // sync picks it up.
    detach(syncUiPrefs(std::move(changes)));
}

// Lets a coroutine wait for its turn to sync. It goes straight on when no sync is running;
// otherwise its handle joins the end of the waiter list, and passUiPrefsTurn resumes it from
// there.
struct AppController::UiPrefsTurn
{
    AppController* self;
    bool await_ready() const noexcept { return !self->m_uiPrefsSyncRunning; }
    void await_suspend(std::coroutine_handle<> waiter) { self->m_uiPrefsWaiters.append(waiter); }
    void await_resume() const noexcept { }
};

QCoro::Task<> AppController::syncUiPrefs(JsonObject changes)
{
    // One sync at a time, in call order: each reads the pending set after the
    // previous one wrote it, so another call's success never drops a change the
    // server did not accept. Our own awaiter, not a signal wait, which a second
    // emit could resume twice.
    QPointer<AppController> guard(this);
    if (m_uiPrefsSyncRunning) {
        UiPrefsTurn turn{this};
        co_await turn;
    }
    // A resumed waiter finds the flag already true, because the turn is handed over without
    // lowering it. The line matters for a call that did not have to wait.
    m_uiPrefsSyncRunning = true;
    auto awaited1 = runUiPrefsSync(std::move(changes));
    co_await awaited1;
    if (!guard)
        co_return;
    // Reached after a failed send as well, so one refusal does not leave the waiters stuck.
    passUiPrefsTurn();
}

void AppController::passUiPrefsTurn()
{
    if (m_uiPrefsWaiters.isEmpty()) {
        // The flag falls only when nobody waits. While A hands over to B it stays true, so a call
        // C that arrives before the timer fires queues up and does not overtake B.
        m_uiPrefsSyncRunning = false;
        return;
    }
    // Resumed from the event loop, so a chain of waiters never nests; a controller
    // gone by then resumes nobody.
    const std::coroutine_handle<> next = m_uiPrefsWaiters.takeFirst();
    QTimer::singleShot(0, this, [next] { next.resume(); });
}

QCoro::Task<> AppController::runUiPrefsSync(JsonObject changes)
{
    const QString token = m_state.token;
    const QString userId = m_state.user ? m_state.user->id : QString();
    // Without a user there is no key to keep the changes under, so they end here.
    if (token.isEmpty() || userId.isEmpty() || !m_alive)
        co_return;
    JsonObject merged = readPendingUiPrefs(userId);
    // New values go over the pending ones: a pending hero_style "a" and chart_style "b" with a new
    // hero_style "c" are sent as "c" and "b".
    for (const auto& entry : changes)
        merged[entry.key()] = entry.value();
    if (merged.empty())
        co_return;
    QPointer<AppController> guard(this);
    auto repository = m_repository;
    auto awaited2 = repository->saveUiPrefs(merged);
    const auto result = co_await awaited2;
    if (!guard)
        co_return;
    if (isOk(result))
        merged.clear();
    // After a success the set is empty and this removes the key; after a failure it keeps the
    // merged set. The user id was copied before the wait, so the result lands with the account
    // that made the changes even if another has signed in.
    writePendingUiPrefs(userId, merged);
}

QCoro::Task<> AppController::loadUiPrefs()
{
    const QString token = m_state.token;
    const QString userId = m_state.user ? m_state.user->id : QString();
    if (token.isEmpty() || userId.isEmpty())
        co_return;
    QPointer<AppController> guard(this);
    // Pending changes are sent before the fetch. In the other order the answer would still hold
    // the older server values, and these would replace the newer local ones.
    if (!readPendingUiPrefs(userId).empty()) {
        auto awaited3 = syncUiPrefs(JsonObject());
        co_await awaited3;
    }
    if (!guard || !m_alive || m_state.token != token)
        co_return;
    auto repository = m_repository;
    const auto result = co_await repository->fetchUiPrefs();
    if (!guard || !m_alive || m_state.token != token || !isOk(result))
        co_return;
    const JsonObject server = valueOf(result);
    applyRemoteUiPrefs(server);

    AppSettings next = m_state.appSettings;
    // A missing value or one that is not a string gives an empty text, and the local style is then
    // kept.
    const auto styleOf = [&server](std::string_view key) -> QString {
        const JsonValue* v = member(server, key);
        return v && v->is_string() ? textOf(v) : QString();
    };
    if (const QString hero = styleOf("hero_style"); !hero.isEmpty())
        next.heroStyle = hero;
    if (const QString chart = styleOf("chart_style"); !chart.isEmpty())
        next.chartStyle = chart;
    setAppSettings(next);
    // Raised after the store and the settings hold the new values, so whoever reads them on the
    // signal gets the current ones.
    ++g_uiPrefsRevision;
    emit uiPrefsRevisionChanged(g_uiPrefsRevision);

    QStringList routerIds;
    for (const RouterEntry& r : m_state.routers)
        routerIds << r.id;
    // The other direction: values this device has and the server lacks are gathered for upload. It
    // runs on the same answer that was just applied, so a key the server knows is not sent back.
    JsonObject local = collectLocalUiPrefs(server, routerIds, userId);
    // A style goes up only when the server has none and the local one differs from the value
    // compared here; with "classic" nothing is sent.
    if (!server.contains("hero_style") && m_state.appSettings.heroStyle != u"classic")
        local["hero_style"] = jsonString(m_state.appSettings.heroStyle);
    if (!server.contains("chart_style") && m_state.appSettings.chartStyle != u"bars")
        local["chart_style"] = jsonString(m_state.appSettings.chartStyle);
    if (!local.empty()) {
        auto awaited4 = syncUiPrefs(std::move(local));
        co_await awaited4;
    }
}

void AppController::applyRemoteUiPrefs(const JsonObject& server)
{
    // Each server key is a prefix and a suffix, and the suffix is carried over to the local key.
    // "traffic_iface|7" loses its 14 leading characters and is stored under
    // "live_traffic_iface:7". Keys with other prefixes are passed over.
    for (const auto& entry : server) {
        const QString key = toQString(entry.key());
        const JsonValue& value = entry.value();
        if (key.startsWith(u"hero_device|")) {
            const QString rest = key.mid(12);
            if (!value.is_object())
                continue;
            const QString id = textOf(member(value.get_object(), "id"));
            // A device without an id is skipped, which leaves the stored one in place.
            if (id.isEmpty())
                continue;
            m_store->setText(u"el_hero_device_id_v1:"_s + rest, id);
            m_store->setText(u"el_hero_device_name_v1:"_s + rest, textOf(member(value.get_object(), "name")));
        } else if (key.startsWith(u"traffic_iface|") && value.is_string()) {
            m_store->setText(u"live_traffic_iface:"_s + key.mid(14), textOf(&value));
        } else if (key.startsWith(u"traffic_feeders|") && value.is_string()) {
            m_store->setText(u"live_traffic_feeders:"_s + key.mid(16), textOf(&value));
        }
    }
}

JsonObject AppController::collectLocalUiPrefs(
    const JsonObject& server, const QStringList& routerIds, const QString& userId) const
{
    JsonObject local;
    // For a user id of "5" this looks under "5" and "5|sas4", the same suffixes that
    // applyRemoteUiPrefs would write for that user.
    for (const QString& suffix : QStringList{userId, userId + u"|sas4"_s}) {
        const QString id = m_store->text(u"el_hero_device_id_v1:"_s + suffix).value_or(QString());
        const QString key = u"hero_device|"_s + suffix;
        if (id.isEmpty() || has(server, key))
            continue;
        JsonObject device;
        device["id"] = jsonString(id);
        device["name"] = jsonString(m_store->text(u"el_hero_device_name_v1:"_s + suffix).value_or(QString()));
        put(local, key, std::move(device));
    }
    // The traffic choices are stored by router id alone, so they are looked up for the routers
    // given and not for the user.
    for (const QString& routerId : routerIds) {
        const QString iface = m_store->text(u"live_traffic_iface:"_s + routerId).value_or(QString());
        if (!iface.isEmpty() && !has(server, u"traffic_iface|"_s + routerId))
            put(local, u"traffic_iface|"_s + routerId, jsonString(iface));
        const QString feeders = m_store->text(u"live_traffic_feeders:"_s + routerId).value_or(QString());
        if (!feeders.isEmpty() && !has(server, u"traffic_feeders|"_s + routerId))
            put(local, u"traffic_feeders|"_s + routerId, jsonString(feeders));
    }
    return local;
}

// --- dashboard and subscriber views
// ----------------------------------------------------------------

QCoro::Task<> AppController::refreshResellerDashboard()
{
    const QString token = m_state.token;
    const QString routerId = m_state.routerId;
    if (token.isEmpty() || routerId.isEmpty())
        co_return;
    update([](AppState& s) {
        s.dashboardError.clear();
        s.dashboardRefreshing = false;
        // Loading is shown only when there is no dashboard yet; otherwise the present one stays
        // while the new one is fetched.
        s.dashboardLoading = !s.resellerDashboard.has_value();
    });
    QPointer<AppController> guard(this);
    auto repository = m_repository;
    auto awaited5 = repository->fetchResellerDashboard(routerId);
    const auto result = co_await awaited5;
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
        // Saved under the id copied at the start, which is the router the answer belongs to.
        m_store->saveResellerCache(routerId, dashboard);
        co_return;
    }
    const ApiError& error = errorOf(result);
    // For a collector a refused token ends the session here. For other roles the same refusal is
    // shown as the dashboard's error.
    if (isCollector() && error.code == 401) {
        auto awaited6 = expireSession(error);
        co_await awaited6;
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
    // What the state holds for this view now, or nullopt if it was never loaded; the early returns
    // below hand this back without a request.
    const auto held = [this, &view]() -> std::optional<SubscriberView> {
        if (m_state.subscriberViews.contains(view))
            return m_state.subscriberViews.value(view);
        return std::nullopt;
    };
    if (!force && maxAge) {
        const qint64 loadedAt = m_state.subscriberViewsLoadedAt.value(view, 0);
        const qint64 age = nowMs() - loadedAt;
        // With a maxAge of 60000, a view loaded 59999 ms ago is reused and one loaded 60000 ms ago
        // is fetched. A negative age, as after the clock was set back, also leads to a fetch.
        if (loadedAt > 0 && m_state.subscriberViews.contains(view) && age >= 0 && age < maxAge->count())
            co_return held();
    }
    // An unforced call does not start a second request for a view that is loading. It gets what is
    // held, which may be nullopt.
    if (!force && m_state.subscriberViewsLoading.contains(view))
        co_return held();

    update([&](AppState& s) { s.subscriberViewsLoading.insert(view); });
    // Numbers the loads of each view. If a forced load starts while load 1 runs, it gets 2, and
    // load 1 can tell that it is no longer the newest.
    const int generation = ++m_viewLoadGeneration[view];
    QPointer<AppController> guard(this);
    auto repository = m_repository;
    auto awaited7 = repository->fetchSubscriberView(routerId, view);
    const auto result = co_await awaited7;
    if (!guard || !m_alive)
        co_return std::nullopt;
    const bool latest = m_viewLoadGeneration.value(view) == generation;
    // A late view of the router chosen before must not show as the new router's
    // view.
    if (m_state.token != token || m_state.routerId != routerId || !isOk(result)) {
        // Only the newest load may take the mark away on failure; an older one would hide that a
        // newer request is still running.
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
    // An unforced load leaves the reminders for 1200 ms later, while a forced one reschedules them
    // at once and passes the force on.
    if (!force)
        runLater([this] { detach(scheduleExpiryReminders(false)); }, 1200ms);
    else
        detach(scheduleExpiryReminders(true));
    co_return loaded;
}

QCoro::Task<> AppController::prefetchSubscriberViews()
{
    const QString token = m_state.token;
    const QString routerId = m_state.routerId;
    if (token.isEmpty() || routerId.isEmpty())
        co_return;
    QPointer<AppController> guard(this);
    QMap<QString, SubscriberView> collected;
    const QStringList& names = subscriberViewNames();
    // Three views at a time, with a pause before each group, so that nine requests do not start
    // together while the screen is being drawn.
    for (qsizetype start = 0; start < names.size(); start += 3) {
        if (!guard || !m_alive)
            co_return;
        co_await waitForIdleFrames();
        if (!guard || !m_alive)
            co_return;
        // A QCoro task starts running when it is called, so these three requests overlap. The
        // waits below only collect the results, and a group takes about as long as its slowest
        // view.
        auto a = loadSubscriberView(names[start]);
        auto b = loadSubscriberView(names[start + 1]);
        auto c = loadSubscriberView(names[start + 2]);
        auto awaited8 = std::move(a);
        const std::optional<SubscriberView> ra = co_await awaited8;
        auto awaited9 = std::move(b);
        const std::optional<SubscriberView> rb = co_await awaited9;
        auto awaited10 = std::move(c);
        const std::optional<SubscriberView> rc = co_await awaited10;
        if (!guard || !m_alive)
            co_return;
        // Views of another router must not be cached under this one, nor this one's
        // under it.
        if (m_state.routerId != routerId || m_state.token != token)
            co_return;
        // A view that failed is left out, so the cache write below does not carry an empty one for
        // it.
        for (const auto& [name, r] : {std::pair{names[start], ra}, {names[start + 1], rb}, {names[start + 2], rc}})
            if (r)
                collected.insert(name, *r);
    }
    if (!collected.isEmpty())
        detach(m_store->savePppCache(routerId, collected));
    detach(scheduleExpiryReminders(false));
}

QCoro::Task<> AppController::waitForIdleFrames()
{
    QPointer<AppController> guard(this);
    const qint64 started = nowMs();
    // Looks again every 16 ms while a frame is pending. The limit of 5000 ms keeps an endless
    // animation from holding the caller for good, and without a m_framePending callback the loop
    // is skipped.
    while (guard && m_alive && m_framePending && m_framePending() && nowMs() - started < 5000)
        co_await delay(16ms);
    // A short extra pause once the loop has ended, whether the frames stopped or the time ran out.
    if (guard && m_alive)
        co_await delay(80ms);
}

// --- templates, routers, accounts, push, device alerts
// -----------------------------------------

QCoro::Task<> AppController::loadWhatsAppTemplates()
{
    const QString token = m_state.token;
    const QString routerId = m_state.effectiveRouterId();
    if (token.isEmpty() || routerId.isEmpty())
        co_return;
    std::optional<WhatsAppTemplates> loaded;
    // The permission is asked only of collectors; other roles, and a state without a user, may
    // fetch.
    const bool allowed
        = !m_state.user || !m_state.user->isCollector() || hasPermission(*m_state.user, u"send_messages"_s);
    QPointer<AppController> guard(this);
    if (allowed) {
        auto repository = m_repository;
        auto awaited11 = repository->whatsappTemplates(routerId);
        const auto result = co_await awaited11;
        // The effective router is compared here, as that is the id the templates were asked for.
        if (!guard || !m_alive || m_state.effectiveRouterId() != routerId || m_state.token != token)
            co_return;
        if (isOk(result))
            loaded = valueOf(result);
    }
    const QString lang = m_state.language;
    const QString clear = appText(lang, "default_clear_template");
    const QString reminder = appText(lang, "default_reminder_template");
    const QString partial = appText(lang, "default_partial_template");
    WhatsAppTemplates templates;
    if (loaded) {
        // Server texts are kept and only the empty ones are filled from the app's language, so a
        // router with one text of its own still gets all three.
        templates = *loaded;
        if (templates.clearTemplate.isEmpty())
            templates.clearTemplate = clear;
        if (templates.reminderTemplate.isEmpty())
            templates.reminderTemplate = reminder;
        if (templates.partialTemplate.isEmpty())
            templates.partialTemplate = partial;
    } else {
        // Not permitted or not fetched: the set comes wholly from the app's texts, with both flags
        // off.
        templates = WhatsAppTemplates{false, clear, reminder, false, partial};
    }
    update([&](AppState& s) {
        s.whatsAppTemplates = templates;
        // Set after a failed or forbidden fetch as well, so it means that there are texts to use
        // and not that the server sent them.
        s.whatsAppTemplatesLoaded = true;
    });
}

QCoro::Task<> AppController::selectRouter(RouterEntry router)
{
    m_store->saveRouter(router.id, router.name);
    detach(updateSavedAccountRouter(router));
    // The caches are read before the update, so the new id and its data appear in one step and the
    // old router's debts or views never show under the new name.
    const auto debts = m_store->readDebtsCache(router.id);
    const auto dashboard = m_store->readResellerCache(router.id);
    const auto views = m_store->readPppCache(router.id);
    update([&](AppState& s) {
        s.routerId = router.id;
        s.routerName = debts && !debts->router.name.isEmpty() ? debts->router.name : router.name;
        s.debts = debts ? debts->debts : QList<Debtor>();
        s.debtsSummary = debts ? debts->summary : DebtsSummary();
        // Templates belong to a router, so the ones in the state no longer count as loaded.
        s.whatsAppTemplatesLoaded = false;
        s.resellerDashboard = dashboard;
        s.subscriberViews = views;
        // Loads in flight belong to the previous router; they must not hold back this one's.
        s.subscriberViewsLoading.clear();
    });
    // Runs after the update because it collects subscribers from the views in the state, which are
    // now the new router's cached ones.
    detach(scheduleExpiryReminders(false));
    detach(refreshResellerDashboard());
    detach(prefetchSubscriberViews());
    // The argument is true when this router had no cached debts, and false when there is already a
    // list to show.
    auto awaited12 = refreshDebts(!debts.has_value());
    co_await awaited12;
}

QCoro::Task<> AppController::updateSavedAccountRouter(RouterEntry router)
{
    if (!m_state.user || m_state.user->id.isEmpty())
        co_return;
    for (SavedAccount account : m_store->readSavedAccounts()) {
        // Only the entry of the signed-in user gets the new router; other saved accounts keep
        // theirs.
        if (account.userId != m_state.user->id)
            continue;
        account.routerId = router.id;
        account.routerName = router.name;
        m_store->upsertSavedAccount(account);
        co_return;
    }
}

QCoro::Task<> AppController::applyCollectorRouters(QList<RouterEntry> routers, QString preferredRouterId)
{
    if (routers.isEmpty()) {
        update([](AppState& s) { s.routers.clear(); });
        co_return;
    }
    // A preferred id goes before the current one. With a current "2", a preferred "3" and a list
    // of "1" and "2", the result is "1", because the current id is not tried after the preferred
    // one.
    const QString wanted = preferredRouterId.isEmpty() ? m_state.routerId : preferredRouterId;
    RouterEntry chosen = routers.first();
    for (const RouterEntry& r : routers)
        if (r.id == wanted)
            chosen = r;
    update([&](AppState& s) {
        // Checked before the router loads, so a collector without the right is off the devices tab
        // by then. A state without a user counts as not permitted.
        if (s.currentTab == AppTab::devices && (!s.user || !hasPermission(*s.user, u"view_devices"_s)))
            s.currentTab = AppTab::debts;
        s.routers = routers;
    });
    QPointer<AppController> guard(this);
    auto awaited13 = selectRouter(chosen);
    co_await awaited13;
    if (guard && m_alive)
        detach(loadWhatsAppTemplates());
}

QCoro::Task<> AppController::registerPushToken()
{
    if (isCollector())
        co_return;
    // Taken before the wait, so that the code after it reads only locals and needs no guard on the
    // controller.
    auto repository = m_repository;
    auto awaited14 = PushService::instance().currentToken();
    const std::optional<QString> token = co_await awaited14;
    // Without a push token there is nothing to register, so no request is made.
    if (!token || token->isEmpty())
        co_return;
    const QString version = QCoreApplication::applicationVersion().trimmed();
    // The host names the build number in this application property.
    const QString build = QCoreApplication::instance()
        ? QCoreApplication::instance()->property("orvexBuild").toString().trimmed()
        : QString();
    auto awaited15 = repository->registerPushToken(version, build, *token);
    co_await awaited15;
}

QCoro::Task<> AppController::loadDeviceAlertSettings()
{
    // The loading flag also serves as a lock: a second call during a load returns here.
    if (m_state.token.isEmpty() || isCollector() || m_state.deviceAlertSettingsLoading)
        co_return;
    const QString token = m_state.token;
    update([](AppState& s) { s.deviceAlertSettingsLoading = true; });
    QPointer<AppController> guard(this);
    auto repository = m_repository;
    const auto result = co_await repository->fetchDeviceAlertSettings();
    if (!guard || !m_alive)
        co_return;
    // An answer for an earlier session is dropped, yet the flag is lowered in either case, since
    // it would otherwise block later loads.
    const bool sameSession = m_state.token == token;
    update([&](AppState& s) {
        if (sameSession && isOk(result))
            s.deviceAlertSettings = valueOf(result);
        s.deviceAlertSettingsLoading = false;
    });
}

QCoro::Task<> AppController::saveDeviceAlertSettings(JsonObject changes)
{
    if (m_state.token.isEmpty())
        co_return;
    const QString token = m_state.token;
    // Kept for the way back: the change is shown at once and undone from this copy if the server
    // refuses it.
    const std::optional<DeviceAlertSettings> previous = m_state.deviceAlertSettings;
    // The changes are laid over the known settings, or over the defaults if none were loaded, so
    // the shown set is complete even when one field changes.
    JsonObject merged = previous.value_or(defaultDeviceAlertSettings).toJson();
    for (const auto& entry : changes)
        merged[entry.key()] = entry.value();
    DeviceAlertSettings shown = DeviceAlertSettings::fromJson(merged);
    // The time of the last known settings is kept, or 0 without any, because the server has not
    // stored this change yet.
    shown.updatedAt = previous ? previous->updatedAt : 0;
    update([&](AppState& s) { s.deviceAlertSettings = shown; });

    QPointer<AppController> guard(this);
    auto repository = m_repository;
    // Only the changed fields are sent, not the merged set, so defaults filled in for display do
    // not reach the server as choices.
    auto awaited16 = repository->saveDeviceAlertSettings(changes);
    const auto result = co_await awaited16;
    if (!guard || !m_alive || m_state.token != token)
        co_return;
    if (isOk(result)) {
        const DeviceAlertSettings stored = valueOf(result);
        // The server's version replaces the one shown in advance, including any value it stored
        // differently.
        update([&](AppState& s) { s.deviceAlertSettings = stored; });
        postNotice(appText(m_state.language, "settings_saved"));
        co_return;
    }
    const QString message = errorOf(result).message;
    // Goes back to the earlier settings, or to none if there were none, so that the defaults do
    // not pass for loaded values.
    update([&](AppState& s) {
        if (previous)
            s.deviceAlertSettings = previous;
        else
            s.deviceAlertSettings.reset();
    });
    postNotice(message, true);
}

QCoro::Task<> AppController::scheduleExpiryReminders(bool force)
{
    // Ends early when the setting is off or no schedule hook is installed; calling an empty hook
    // would throw.
    if (!m_state.appSettings.notifySubscriberExpiry || !expiryReminderHooks().schedule)
        co_return;
    QList<Subscriber> subscribers;
    // The views overlap, so a subscriber found in several of them is in the list several times.
    // The hook gets the list as it is.
    for (const SubscriberView& view : m_state.subscriberViews)
        subscribers += view.users;
    const QString language = m_state.user ? m_state.user->lang : m_state.language;
    auto awaited17 = expiryReminderHooks().schedule(std::move(subscribers), language, force);
    co_await awaited17;
}

void AppController::setTab(AppTab tab)
{
    // The decision comes before any change: a forbidden tab gives a notice, an ignored one gives
    // nothing, and in both cases the current tab stays.
    switch (decideTabChange(m_state.user, tab)) {
    case TabChange::notPermitted:
        postNotice(appText(m_state.language, "col_not_permitted"), true);
        return;
    case TabChange::ignored:
        return;
    case TabChange::apply:
        break;
    }
    update([tab](AppState& s) { s.currentTab = tab; });
    m_store->saveLastTab(enumName(tab));
    // Decided from the state after the update. The task starts at the call and runs on by itself,
    // so the tab change does not wait for the dashboard.
    if (tabChangeLoadsDashboard(tab, m_state.resellerDashboard.has_value(), m_state.dashboardLoading))
        refreshResellerDashboard();
}

} // namespace orvex
