/*
 * Applies theme, app settings and UI preferences locally and exchanges them with the server.
 * Preference changes are merged into a pending set in the store, which is removed only once the
 * server accepts it, so failed changes go out with the next sync. Syncs run one at a time, through
 * m_uiPrefsSyncRunning and the queue in m_uiPrefsWaiters. A load sends what is pending, applies
 * the server's values, then uploads local choices the server lacks.
 */
#include "app/session/app_controller.h"

#include "app/base/clock.h"
#include "app/base/json_read.h"
#include "app/base/texts.h"
#include "app/net/theme_sync.h"
#include "app/session/app_controller_p.h"
#include "app/session/local_store.h"
#include "app/session/session_api.h"
#include "app/session/tab_rules.h"
#include <QCoreApplication>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
// Shared by the whole process, so it does not start again at 0 with a new controller.
int g_uiPrefsRevision = 0;

// One key per user, so an account's unsent changes are not sent for another one.
QString uiPrefsPendingKey(const QString& userId)
{
    return u"ui_prefs_pending_v1:"_s + userId;
}

// The temporary std::string lives until the end of the full expression, so the view is valid
// during the lookup. Storing it in a variable would leave it dangling; the same holds for put().
bool has(const JsonObject& map, const QString& key)
{
    return map.contains(std::string_view(key.toStdString()));
}

void put(JsonObject& map, const QString& key, JsonValue value)
{
    map[std::string_view(key.toStdString())] = std::move(value);
}
} // namespace

// Lets a sync through at once when none is running, otherwise parks its handle at the end of the
// queue.
struct AppController::UiPrefsTurn
{
    AppController* self;
    bool await_ready() const noexcept { return !self->m_uiPrefsSyncRunning; }
    void await_suspend(std::coroutine_handle<> waiter) { self->m_uiPrefsWaiters.append(waiter); }
    void await_resume() const noexcept { }
};

QCoro::Task<> AppController::setThemeMode(QString mode)
{
    const QString theme = normalizeThemeMode(mode);
    // Without a user only the state's theme decides. With one, a profile that differs still gets
    // the change, even if the theme shown is already right.
    const QString userTheme = m_state.user ? normalizeThemeMode(m_state.user->themeMode) : theme;
    if (theme == m_state.themeMode && theme == userTheme)
        co_return;
    m_store->saveThemeMode(theme);
    update([&](AppState& s) {
        s.themeMode = theme;
        if (s.user)
            s.user->themeMode = theme;
    });
    if (m_state.token.isEmpty() || !m_state.user)
        co_return;
    // A collector's choice stays on the device, saved with the user, and is not sent.
    if (isCollector()) {
        m_store->saveUser(*m_state.user);
        co_return;
    }
    // The profile's endpoint is the account area's.
    const ThemeSync* sync = m_registry.part<ThemeSync>();
    if (!sync || !sync->send)
        co_return;
    const QString token = m_state.token;
    QPointer<AppController> guard(this);
    auto syncing = sync->send(m_client, *m_state.user, theme);
    const std::optional<SessionUser> answered = co_await syncing;
    if (!guard || !m_alive || m_state.token != token || !answered)
        co_return;
    // The server's answer replaces the whole user and decides the theme. Without an answer the
    // local choice stays.
    update([&](AppState& s) {
        s.user = *answered;
        s.themeMode = normalizeThemeMode(answered->themeMode);
    });
}

int AppController::uiPrefsRevision()
{
    return g_uiPrefsRevision;
}

void AppController::setAppSettings(const AppSettings& settings)
{
    if (settings == m_state.appSettings)
        return;
    update([&](AppState& s) { s.appSettings = settings; });
    m_store->saveAppSettings(settings);
}

// Blank text, broken JSON and anything but an object all read as nothing pending.
JsonObject AppController::readPendingUiPrefs(const QString& userId) const
{
    const auto text = m_store->text(uiPrefsPendingKey(userId));
    if (!text || text->trimmed().isEmpty())
        return {};
    const auto parsed = parseJson(text->toUtf8());
    return parsed && parsed->is_object() ? parsed->get_object() : JsonObject();
}

void AppController::writePendingUiPrefs(const QString& userId, const JsonObject& map)
{
    if (map.empty())
        m_store->remove(uiPrefsPendingKey(userId));
    else
        m_store->setText(uiPrefsPendingKey(userId), writeJsonText(map));
}

// Nobody waits for the sync; a change the server refuses stays in the pending set.
void AppController::saveUiPref(const QString& key, const JsonValue& value)
{
    JsonObject changes;
    put(changes, key, value);
    detach(syncUiPrefs(std::move(changes)));
}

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
        // A waiter woken by the disposal leaves without taking the turn.
        if (!guard || !m_alive)
            co_return; // released by dispose()
    }
    m_uiPrefsSyncRunning = true;
    auto runUiPrefsSyncCall = runUiPrefsSync(std::move(changes));
    // Early returns of the run come back here as well, so the turn is still passed on.
    co_await runUiPrefsSyncCall;
    if (!guard)
        co_return;
    passUiPrefsTurn();
}

// The flag stays true while the turn goes to the next waiter. If A ends with B and C waiting, a
// call D made before B wakes queues behind C instead of running beside B.
void AppController::passUiPrefsTurn()
{
    if (m_uiPrefsWaiters.isEmpty()) {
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
    if (token.isEmpty() || userId.isEmpty() || !m_alive)
        co_return;
    JsonObject merged = readPendingUiPrefs(userId);
    // New values win over pending ones: with {a:1, b:2} pending, the change {b:3} sends {a:1,
    // b:3}.
    for (const auto& entry : changes)
        merged[entry.key()] = entry.value();
    if (merged.empty())
        co_return;
    QPointer<AppController> guard(this);
    const SessionApi sessionApi(m_client);
    auto saveUiPrefsCall = sessionApi.saveUiPrefs(merged);
    const auto result = co_await saveUiPrefsCall;
    // Only the controller's existence matters here. The outcome belongs to the user the set was
    // sent for, so it is stored under that id even if the session has changed.
    if (!guard)
        co_return;
    // Success leaves an empty set, which makes the write below remove the key. A failure stores
    // the merged set, new changes included.
    if (isOk(result))
        merged.clear();
    writePendingUiPrefs(userId, merged);
}

QCoro::Task<> AppController::loadUiPrefs()
{
    const QString token = m_state.token;
    const QString userId = m_state.user ? m_state.user->id : QString();
    if (token.isEmpty() || userId.isEmpty())
        co_return;
    QPointer<AppController> guard(this);
    // Pending changes go first, or the fetch could bring older values that overwrite them. The
    // empty object adds nothing and just sends what is stored.
    if (!readPendingUiPrefs(userId).empty()) {
        auto syncUiPrefsCall = syncUiPrefs(JsonObject());
        co_await syncUiPrefsCall;
    }
    if (!guard || !m_alive || m_state.token != token)
        co_return;
    const SessionApi sessionApi(m_client);
    auto fetchingPrefs = sessionApi.fetchUiPrefs();
    const auto result = co_await fetchingPrefs;
    if (!guard || !m_alive || m_state.token != token || !isOk(result))
        co_return;
    const JsonObject server = valueOf(result);
    applyRemoteUiPrefs(server);

    AppSettings next = m_state.appSettings;
    // A missing key or a value that is not a string gives an empty text, and the current style is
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
    // Raised after the store and the settings are written, so a listener that reads them on the
    // signal finds the new values.
    ++g_uiPrefsRevision;
    emit uiPrefsRevisionChanged(g_uiPrefsRevision);

    QStringList routerIds;
    for (const RouterEntry& r : m_state.routers)
        routerIds << r.id;
    JsonObject local = collectLocalUiPrefs(server, routerIds, userId);
    // The style is uploaded only if the server has no such key and the current one is not
    // "classic"; for the chart, "bars" plays that part.
    if (!server.contains("hero_style") && m_state.appSettings.heroStyle != u"classic")
        local["hero_style"] = jsonString(m_state.appSettings.heroStyle);
    if (!server.contains("chart_style") && m_state.appSettings.chartStyle != u"bars")
        local["chart_style"] = jsonString(m_state.appSettings.chartStyle);
    if (!local.empty()) {
        auto syncUiPrefsCall2 = syncUiPrefs(std::move(local));
        co_await syncUiPrefsCall2;
    }
}

// Copies the server's entries to the store under the local keys, and skips those with another
// prefix or type. The numbers given to mid() are the prefix lengths: "traffic_iface|" has 14
// characters, so "traffic_iface|7" is stored as "live_traffic_iface:7".
void AppController::applyRemoteUiPrefs(const JsonObject& server)
{
    for (const auto& entry : server) {
        const QString key = toQString(entry.key());
        const JsonValue& value = entry.value();
        if (key.startsWith(u"hero_device|")) {
            const QString rest = key.mid(12);
            if (!value.is_object())
                continue;
            const QString id = textOf(member(value.get_object(), "id"));
            // An entry without an id leaves the stored device as it was.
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

// The reverse of applyRemoteUiPrefs: it builds server keys from the local ones. A key the server
// already has is left out, so an upload does not overwrite it.
JsonObject AppController::collectLocalUiPrefs(
    const JsonObject& server, const QStringList& routerIds, const QString& userId) const
{
    JsonObject local;
    // User 5 gives "hero_device|5" and "hero_device|5|sas4". On the way back everything after the
    // first bar is kept, so both find their own local key.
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
    for (const QString& routerId : routerIds) {
        // A missing entry reads as empty and is not uploaded.
        const QString iface = m_store->text(u"live_traffic_iface:"_s + routerId).value_or(QString());
        if (!iface.isEmpty() && !has(server, u"traffic_iface|"_s + routerId))
            put(local, u"traffic_iface|"_s + routerId, jsonString(iface));
        const QString feeders = m_store->text(u"live_traffic_feeders:"_s + routerId).value_or(QString());
        if (!feeders.isEmpty() && !has(server, u"traffic_feeders|"_s + routerId))
            put(local, u"traffic_feeders|"_s + routerId, jsonString(feeders));
    }
    return local;
}

} // namespace orvex
