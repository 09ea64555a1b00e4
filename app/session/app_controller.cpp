// Construction, start, the session bootstrap and the announcements refresh.

#include "app/session/app_controller.h"

#include "app/platform/host_bridge.h"
#include "app/session/tab_rules.h"

#include "app/base/clock.h"
#include "app/base/data_workers.h"
#include "app/base/deployment.h"
#include "app/base/enums.h"
#include "app/base/texts.h"
#include "app/net/session_context.h"
#include "app/session/app_controller_p.h"
#include "app/session/local_store.h"
#include "app/session/session_api.h"
#include "app/session/session_areas.h"
#include "app/session/startup_state.h"
#include "app/store/prefs_store.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

using namespace std::chrono_literals;

namespace orvex {

Q_LOGGING_CATEGORY(lcController, "orvex.controller")

namespace {

// Reads the areas' caches of the router in the order they registered; stops between them once
// `stop` is set (the program is closing), leaving the rest unread. The preferences alone: a worker
// holding them may outlive the store.
RouterCacheValues readRouterCaches(const QList<RouterCache>& caches, const PrefsStore& prefs, const QString& routerId,
    const QString& owner, const std::atomic<bool>* stop)
{
    RouterCacheValues out;
    for (const RouterCache& cache : caches) {
        if (stop && stop->load())
            break;
        std::any value = cache.read(prefs, routerId, owner);
        if (value.has_value())
            out.insert(cache.name, std::move(value));
    }
    return out;
}

} // namespace

AppController::AppController(std::shared_ptr<LocalStore> store, std::shared_ptr<const StartupState> startup,
    const SessionAreas& areas, Options options, QObject* parent)
    : QObject(parent),
      m_store(std::move(store)),
      m_startupReaders(areas.startupReaders),
      m_options(std::move(options)),
      m_clientContext(std::make_shared<ClientContext>()),
      m_random(std::random_device{}())
{
    m_session = new SessionContext(m_clientContext, this);
    // A later call that the backend answers 401 for the session's token ends the session as an
    // expiry does, whatever the role: every further call would fail until a restart.
    m_clientContext->onTokenRefused
        = [guard = QPointer<AppController>(this)](const QString& token, const QString& message) {
              if (!guard)
                  return;
              QTimer::singleShot(0, guard, [guard, token, message] {
                  if (!guard || !guard->m_alive || token.isEmpty() || guard->m_state.token != token
                      || !guard->m_state.user || guard->m_bootstrappingToken == token)
                      return;
                  detach(guard->expireSession(ApiError{401, message, false, {}, {}}));
              });
          };
    connect(m_session, &SessionContext::noticePosted, this, &AppController::pushNotice);
    startSessionActions();
    SessionHosts hosts = startAreaHosts();
    if (areas.registerAll)
        areas.registerAll(m_registry, *m_session, m_store->prefs(), std::move(hosts));
    // The shared default start-up state means "nothing was parsed": start reads
    // the store.
    if (startup && startup != defaultStartupState())
        m_startup = std::move(startup);
    if (!m_options.probe)
        m_options.probe = probeInternet;
    useSession(QString());
    // Said once per streak of failed saves; what failed to save stays in memory and is retried.
    m_store->setWriteFailureListener([guard = QPointer<AppController>(this)](const QString& error) {
        if (guard && guard->m_alive && !error.isEmpty())
            guard->pushNotice(
                Notice{appText(guard->m_state.language, "saving_failed"), false, false, NoticeKind::warning});
    });
    start();
}

AppController::~AppController()
{
    dispose();
}

void AppController::dispose()
{
    if (!m_alive)
        return;
    // A worker still decoding caches stops at its next step: closing the program waits for it.
    m_stopReading->store(true);
    for (QTimer** timer : {&m_connectivityTimer, &m_refreshTimer, &m_outboxRetryTimer}) {
        if (*timer) {
            (*timer)->stop();
            delete *timer;
            *timer = nullptr;
        }
    }
    m_alive = false;
    m_session->end();
    // Syncs still waiting for their turn end now instead of staying suspended for good; each sees
    // the controller gone and returns.
    const QList<std::coroutine_handle<>> waiters = std::exchange(m_uiPrefsWaiters, {});
    for (const std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

void AppController::setState(AppState next)
{
    if (!m_alive)
        return;
    const bool ownersChanged = sortOutboxByOwner(m_state, next);
    AppState previous = std::exchange(m_state, std::move(next));
    if (previous.language != m_state.language)
        LanguageScope::current().setCode(m_state.language);
    syncSession();
    emit changed(previous, m_state);
    if (!m_alive)
        return;
    if (ownersChanged)
        m_store->saveOutbox(withQueuedOperations(m_state.outbox));
    // The account now signed in may have operations that waited while another one was.
    if (outboxOwnerOf(previous) != outboxOwnerOf(m_state) && !m_state.outbox.isEmpty() && !m_state.token.isEmpty())
        QMetaObject::invokeMethod(
            this, [this] { detach(replayOutbox()); }, Qt::QueuedConnection);
}

void AppController::syncSession()
{
    m_session->setKeys(m_state.token, m_state.routerId, m_state.routerName);
    m_session->set({m_client, m_state.user, RouterRef::fromId(m_state.effectiveRouterId()), m_state.displayLanguage(),
        m_state.online});
}

AppState AppController::freshState(const QString& language, const QString& themeMode) const
{
    AppState fresh;
    fresh.language = language;
    fresh.themeMode = themeMode;
    return fresh;
}

void AppController::setFreshState(AppState fresh)
{
    for (const std::function<void()>& end : m_registry.sessionEnds())
        end();
    setState(std::move(fresh));
}

void AppController::start()
{
    Settings settings;
    RouterCacheValues caches;
    std::optional<SessionUser> user;
    AppSettings appSettings;
    if (m_startup) {
        settings = m_startup->settings;
        caches = m_startup->routerCaches;
        user = m_startup->user;
        appSettings = m_startup->appSettings;
    } else {
        settings = m_store->loadSettings();
        user = m_store->readUser();
        caches = readRouterCaches(
            m_registry.routerCaches(), *m_store->prefs(), settings.routerId, user ? user->id : QString(), nullptr);
        appSettings = m_store->readAppSettings();
    }

    if (!settings.token.isEmpty())
        useSession(settings.token);

    QString routerName = settings.routerName;
    if (const QString cached = routerNameIn(caches); !cached.isEmpty())
        routerName = cached;

    AppTab tab = enumFromName<AppTab>(settings.lastTab).value_or(AppTab::reseller);
    if (!appSettings.openOnLastTab || tab == AppTab::admin)
        tab = AppTab::reseller;

    QList<RouterEntry> routers;
    if (!settings.routerId.isEmpty())
        routers.append(RouterEntry{settings.routerId, routerName, QString()});

    // What the areas' start-up readers brought goes to their parts.
    if (m_startup) {
        for (auto it = m_startup->areaValues.cbegin(); it != m_startup->areaValues.cend(); ++it)
            m_registry.restoreStartup(it.key(), it.value());
    } else {
        for (const StartupReader& reader : std::as_const(m_startupReaders)) {
            const std::any value
                = reader.parse(m_store->text(reader.key), settings.routerId, user ? user->id : QString());
            if (value.has_value())
                m_registry.restoreStartup(reader.name, value);
        }
    }
    update([&](AppState& s) {
        s.token = settings.token;
        if (user)
            s.user = user;
        s.routerId = settings.routerId;
        s.routerName = routerName;
        s.routers = routers;
        s.language = settings.language;
        s.themeMode = normalizeThemeMode(settings.themeMode);
        s.currentTab = tab;
        s.appSettings = appSettings;
        s.outbox = m_store->readOutbox();
    });
    showRouterCaches(caches);
    LanguageScope::current().setCode(m_state.language);

    for (const SessionHooks& hooks : m_registry.hooks())
        if (hooks.opened)
            hooks.opened();
    if (m_startup && m_startup->routerCachesPending) {
        // The first screen's frame goes first; the caches are decoded in a worker after it.
        afterSplash(this, [this, routerId = settings.routerId] { detach(loadRouterCaches(routerId)); });
    }

    if (!m_state.token.isEmpty() && m_state.token != m_sessionToken) {
        m_sessionToken = m_state.token;
        detach(sessionBootstrap());
        detach(replayOutbox());
    }

    startConnectivityTimer();
    startRefreshTimer();
    m_store->setText(QString(storekeys::baseUrl), defaultSettings().baseUrl);
}

QString AppController::routerNameIn(const RouterCacheValues& caches) const
{
    for (const RouterCache& cache : m_registry.routerCaches()) {
        const auto value = caches.constFind(cache.name);
        if (value == caches.cend() || !cache.routerName)
            continue;
        if (QString name = cache.routerName(*value); !name.isEmpty())
            return name;
    }
    return QString();
}

void AppController::showRouterCaches(const RouterCacheValues& caches)
{
    for (const RouterCache& cache : m_registry.routerCaches())
        if (cache.show)
            cache.show(caches.value(cache.name));
}

RouterCacheValues AppController::readRouterCachesNow(const QString& routerId) const
{
    return readRouterCaches(m_registry.routerCaches(), *m_store->prefs(), routerId, currentUserId(), nullptr);
}

QCoro::Task<> AppController::loadRouterCaches(QString routerId)
{
    if (routerId.isEmpty())
        co_return;
    // The preferences themselves, not the store: the store may go while the worker reads.
    const std::shared_ptr<PrefsStore> prefs = m_store->prefs();
    const QList<RouterCache> readers = m_registry.routerCaches();
    QList<std::function<bool(const std::any&)>> fills;
    for (const RouterCache& cache : readers)
        fills.append(cache.prepareFill ? cache.prepareFill() : std::function<bool(const std::any&)>());
    QPointer<AppController> guard(this);
    const QString owner = currentUserId();
    const std::shared_ptr<std::atomic<bool>> stop = m_stopReading;
    const auto read = [prefs, readers, routerId, owner, stop] {
        return readRouterCaches(readers, *prefs, routerId, owner, stop.get());
    };
    std::optional<RouterCacheValues> caches;
    try {
        // Awaited through a local: GCC 12 destroys temporaries of a co_await expression twice.
        QFuture<RouterCacheValues> reading = QtConcurrent::run(&dataWorkers(), read);
        caches = co_await reading;
    } catch (...) { }
    if (!guard || !m_alive || m_state.routerId != routerId)
        co_return;
    if (!caches)
        caches = read();
    // A load that finished first brought newer data than the cache: each area keeps it.
    for (qsizetype i = 0; i < readers.size(); ++i) {
        const RouterCache& cache = readers[i];
        const std::any value = caches->value(cache.name);
        if (!fills[i] || !fills[i](value) || !cache.routerName || m_state.isPanelDebts())
            continue;
        const QString name = cache.routerName(value);
        if (name.isEmpty())
            continue;
        update([&](AppState& s) {
            for (RouterEntry& r : s.routers)
                if (r.id == routerId && r.name == s.routerName)
                    r.name = name;
            s.routerName = name;
        });
    }
}

QCoro::Task<> AppController::sessionBootstrap()
{
    const QString token = m_state.token;
    if (token.isEmpty())
        co_return;
    QPointer<AppController> guard(this);
    // The bootstrap ends a refused session its own way; the refusal hook waits for it.
    m_bootstrappingToken = token;
    struct BootstrapEnd
    {
        QPointer<AppController> controller;
        QString token;
        ~BootstrapEnd()
        {
            if (controller && controller->m_bootstrappingToken == token)
                controller->m_bootstrappingToken.clear();
        }
    } bootstrapEnd{guard, token};
    const SessionApi sessionApi(m_client);
    auto fetchingUser = sessionApi.fetchCurrentUser();
    const auto result = co_await fetchingUser;
    // A sign-out, expiry or another sign-in meanwhile owns the state now.
    if (!guard || !m_alive || m_state.token != token)
        co_return;

    if (isOk(result)) {
        const CurrentAccount& account = valueOf(result);
        const QString theme = normalizeThemeMode(account.user.themeMode);
        update([&](AppState& s) {
            s.user = account.user;
            s.routers = account.routers;
            s.themeMode = theme;
        });
        m_store->saveUser(account.user);
        detach(rememberAccount(account.user, token));
        detach(loadUiPrefs());
        m_store->saveLanguage(account.user.lang);
        m_store->saveThemeMode(theme);
        update([&](AppState& s) { s.language = account.user.lang; });

        if (account.user.isCollector()) {
            auto applyCollectorRoutersCall = applyCollectorRouters(account.routers);
            co_await applyCollectorRoutersCall;
            co_return;
        }
        if (m_state.routerId.isEmpty() && !account.routers.isEmpty()) {
            auto selectRouterCall = selectRouter(account.routers.first());
            co_await selectRouterCall;
        } else if (!m_state.routerId.isEmpty())
            refreshAfterRouterChange();
        if (!guard)
            co_return;
        runLater([this] { runSessionStarts(); }, 900ms);
        co_return;
    }

    const ApiError& error = errorOf(result);
    if (error.code == 401) {
        qCInfo(lcController) << "session bootstrap: token refused";
        // Unlike a collector's expiry mid-session, the stored token is refused before
        // anything ran: the dashboard look returns to its defaults, the stored
        // language and theme stay.
        const QString language = m_state.language;
        const QString theme = m_state.themeMode;
        const QString message
            = collectorSessionExpiredText(error).value_or(appText(language, "session_expired_login_again"));
        auto forgetting = forgetTokenInSavedAccounts(token, false);
        co_await forgetting;
        if (!guard || !m_alive || m_state.token != token)
            co_return;
        m_store->clearSession(m_registry.signOutKeys());
        m_sessionToken.clear();
        useSession(QString());
        AppState fresh = freshState(language, theme);
        fresh.error = message;
        setFreshState(std::move(fresh));
    } else if (error.code == 403) {
        auto waiting = startEachThenWait(m_registry.hooks(), &SessionHooks::userRefused,
            [](const SessionHooks& hooks) { return hooks.userRefused(); });
        co_await waiting;
    }
    // Any other failure: the cached state stays and the timers try again later.
}

bool AppController::isCollector() const
{
    return m_state.user && m_state.user->isCollector();
}

void AppController::clearWelcome()
{
    if (!m_state.welcome.isEmpty())
        update([](AppState& s) { s.welcome.clear(); });
}

void AppController::pushNotice(const Notice& notice)
{
    if (!m_alive)
        return;
    emit noticePosted(notice);
}

void AppController::runSessionStarts()
{
    for (const std::function<void()>& start : m_registry.sessionStarts())
        start();
}

void AppController::postNotice(const QString& text, bool quiet)
{
    pushNotice(Notice{text, quiet, false, NoticeKind::success});
}

void AppController::hapticPulse()
{
    emit hapticRequested();
    pushNotice(Notice{std::nullopt, false, true, NoticeKind::success});
}

void AppController::runLater(std::function<void()> callback, std::chrono::milliseconds delay)
{
    QPointer<AppController> guard(this);
    runAfter(this, delay, [guard, callback = std::move(callback)] {
        if (guard && guard->m_alive)
            callback();
    });
}

bool AppController::guardCollectorPermission(const std::optional<QString>& permission)
{
    if (userHasPermission(m_state.user, permission))
        return false;
    pushNotice(Notice{appText(m_state.language, "col_not_permitted"), false, false, NoticeKind::warning});
    detach(refreshCurrentUser(true));
    return true;
}

void AppController::setTab(AppTab tab)
{
    switch (decideTabChange(m_state.user, tab)) {
    case TabChange::notPermitted:
        // A refusal, shown as one: never a quiet or a success notice.
        pushNotice(Notice{appText(m_state.language, "col_not_permitted"), false, false, NoticeKind::warning});
        return;
    case TabChange::ignored:
        return;
    case TabChange::apply:
        break;
    }
    update([tab](AppState& s) { s.currentTab = tab; });
    m_store->saveLastTab(enumName(tab));
    for (const SessionHooks& hooks : m_registry.hooks())
        if (hooks.tabShown)
            hooks.tabShown(tab);
}

} // namespace orvex
