#pragma once

#include "app/base/notice.h"
#include "app/net/api_result.h"
#include "app/net/internet_probe.h"
#include "app/net/session_registry.h"
#include "app/session/app_state.h"
#include "app/session/google_sign_in.h"
#include "app/session/settings.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <atomic>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <variant>

namespace orvex {

struct SessionAreas;
struct SessionHosts;
struct SuperAdminForm;
class LocalStore;
class OutboxEngine;
class BackendClient;
struct ClientContext;
class SessionContext;
struct StartupState;
struct ApiError;

// The one state notifier of the application: holds the immutable AppState and
// replaces it whole on every change, owns the session's client,
// the outbox replay, the timers and the throttles. Every await re-checks what
// its reply belongs to (controller alive, token, router, user, generation)
// before it touches the state.
class AppController final : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        // One connectivity look-up; tests inject their own so that nothing leaves
        // the machine.
        InternetProbe probe;
    };

    // Registers what the areas hand the session (`areas`, their owner's list), seeds the state from
    // the start-up state (none: read from the store) and runs start.
    AppController(std::shared_ptr<LocalStore> store, std::shared_ptr<const StartupState> startup,
        const SessionAreas& areas, Options options = {}, QObject* parent = nullptr);
    ~AppController() override;

    const AppState& state() const { return m_state; }
    bool alive() const { return m_alive; }
    LocalStore& store() const { return *m_store; }
    // The session's client (without token while signed out); the areas' API classes run over it.
    const std::shared_ptr<BackendClient>& client() const { return m_client; }
    const QString& sessionToken() const { return m_sessionToken; }
    // The client, user, router, language and online state as the areas read them; kept current
    // with every change of the state.
    SessionContext& session() const { return *m_session; }
    // What the areas handed the session: their queued operations' kinds, their sign-out keys, the
    // state they keep for the session (`registry().part<T>()`).
    const SessionRegistry& registry() const { return m_registry; }
    // Runs what the areas load when a session is up (their registered session starts).
    void runSessionStarts();
    // The session's management system ("orvex", "earthlink", "sas4"); the shell sets it.
    void setSystemName(const QString& name);

    // Cancels every timer, closes the notice stream and marks the controller
    // gone; later replies are dropped. The destructor does it too.
    void dispose();

    // --- lifecycle
    void onResumed();
    void onPaused();

    QCoro::Task<> signIn(QString username, QString password, bool remember);
    QCoro::Task<> signInWithGoogle();
    QCoro::Task<> refreshCurrentUser(bool force = false);
    // The gate of an action a collector may lack, for the screens of every area: lets managers
    // through, and collectors whose permissions grant `permission`; otherwise warns
    // ("col_not_permitted", a warning notice), reloads the signed-in user and answers true
    // (blocked). Without a permission every collector is blocked.
    bool guardCollectorPermission(const std::optional<QString>& permission);
    QCoro::Task<> expireSession(ApiError error);
    QCoro::Task<> signOut();
    QList<SavedAccount> savedAccountsByRecency() const;
    // One-shot user name that prefills the sign-in screen (account switching sets
    // it).
    std::optional<QString> takePendingSignInUsername() { return std::exchange(m_pendingSignInUsername, std::nullopt); }

    // --- account switching and saved accounts
    // The id of the state's user; empty without one.
    QString currentUserId() const;
    // Moves the application to a saved account without a password once the backend accepted its
    // token. None: switched, or nothing to do; otherwise a key of the app table or the server's
    // message.
    QCoro::Task<std::optional<QString>> switchAccount(SavedAccount account);
    // Ends the session on this device only (the saved accounts stay) and leaves the sign-in screen
    // with `prefillUsername`. None: done; "switch_pending_ops" while debt operations wait.
    QCoro::Task<std::optional<QString>> leaveForSignIn(std::optional<QString> prefillUsername);
    // Removes a saved account, never the current user's.
    QCoro::Task<> forgetSavedAccount(QString userId);

    // --- the first setup (the account's own operations run in the area's AccountOperations)
    // Creates the first super admin and signs him in; false with the message in the state's error.
    QCoro::Task<bool> createSuperAdmin(SuperAdminForm form);

    // --- the outbox
    QCoro::Task<> replayOutbox(bool force = false);
    // Queues a debt operation: in the state (the card shows it queued) once it is on disk. When
    // the disk refuses it, it is kept in memory all the same, and the user is told unless
    // `tellWhenNotSaved` is false (the caller says what became of it); false then.
    QCoro::Task<bool> enqueueOperation(PendingOperation operation, bool tellWhenNotSaved = true);
    // Sends one queued operation at once, whatever its attempts; a failure is always told, and
    // the operation stays queued unless the backend refused it for good.
    QCoro::Task<> sendPendingOperationNow(QString operationId);
    // Forgets a queued operation the user chose to give up; it is never sent.
    void deletePendingOperation(const QString& operationId);
    QString newOperationId();

    bool isCollector() const;
    // The root shows the welcome once, then clears it.
    void clearWelcome();

    // --- router choice, theme
    QCoro::Task<> setActiveRouterId(QString id);
    QCoro::Task<> setThemeMode(QString mode);

    // --- settings, UI preferences, the own system's tab
    void saveUiPref(const QString& key, const JsonValue& value);
    QCoro::Task<> selectRouter(RouterEntry router);
    // The one way to change the own system's shell tab.
    void setTab(AppTab tab);
    void setAppSettings(const AppSettings& settings);

signals:
    void changed(const orvex::AppState& previous, const orvex::AppState& next);
    void noticePosted(const orvex::Notice& notice);
    // Ask for a light haptic feedback at once (the widget side plays it).
    void hapticRequested();
    void uiPrefsRevisionChanged(int revision);

private:
    // The session's own steps and readings, reached by the controller's files and its tests
    // (AppControllerTest) only.
    std::optional<QString> pendingSignInUsername() const { return m_pendingSignInUsername; }
    QCoro::Task<> checkConnectivity();
    void setOnline(bool online);
    // `outbox` with what the store must keep besides it: operations still being written and those
    // of the other accounts of this device.
    QList<PendingOperation> withQueuedOperations(QList<PendingOperation> outbox) const;
    // This account's operations not yet sent: in the outbox or still being written to it.
    bool hasUnsentOperations() const { return !m_state.outbox.isEmpty() || !m_queuedOperations.isEmpty(); }
    // Queued operations of other accounts, held until their account signs in again.
    const QList<PendingOperation>& heldOperations() const { return m_heldOperations; }
    // The account whose operations the state's outbox holds: the signed-in user's id, empty when
    // signed out.
    static QString outboxOwnerOf(const AppState& state);
    // Ids of the debt operations being sent right now; a replay skips them.
    QSet<QString>& inFlightOperationIds() { return m_inFlightOperationIds; }
    bool replayRunning() const { return m_replayRunning; }
    int failedProbes() const { return m_failedProbes; }
    bool connectivityTimerActive() const { return m_connectivityTimer != nullptr; }
    bool refreshTimerActive() const { return m_refreshTimer != nullptr; }
    QCoro::Task<> syncUiPrefs(JsonObject changes);
    QCoro::Task<> loadUiPrefs();
    QCoro::Task<> applyCollectorRouters(QList<RouterEntry> routers, QString preferredRouterId = {});
    // Raised each time server UI preferences were written into the local keys.
    static int uiPrefsRevision();
    void runLater(std::function<void()> callback, std::chrono::milliseconds delay);
    void postNotice(const QString& text, bool quiet = false);

    // Steps of the operations above, run by the controller itself.
    // --- start and session bootstrap
    QCoro::Task<> sessionBootstrap();
    // --- sign-in, sign-out, expiry
    void useSession(const QString& token);
    QCoro::Task<> applySignIn(SignInResult result);
    std::optional<QString> collectorSessionExpiredText(const ApiError& error) const;
    QCoro::Task<> forgetTokenInSavedAccounts(QString token, bool remove = false);
    QCoro::Task<> rememberAccount(SessionUser user, QString token);
    void setPendingSignInUsername(const QString& username) { m_pendingSignInUsername = username; }
    QCoro::Task<> tearDownSession();
    // --- connectivity, timers, outbox
    void startConnectivityTimer();
    void startRefreshTimer();
    void refreshAfterRouterChange();
    // Sends one queued operation by its kind; a kind it does not know counts as a
    // success.
    QCoro::Task<CommandResult> replayOperation(PendingOperation operation);
    void removePendingOperation(const QString& operationId);
    void bumpOperationAttempts(const PendingOperation& operation);
    void scheduleOutboxRetry();
    // Puts into `next.outbox` only the operations of the account signed in there, holding the
    // others aside; an operation without owner joins that account. True when the stored outbox
    // must be written again.
    bool sortOutboxByOwner(const AppState& previous, AppState& next);
    // --- notices
    void pushNotice(const Notice& notice);
    void hapticPulse();
    // The areas' large caches of the router, read and decoded in a worker after the first screen;
    // what a load brought meanwhile is kept.
    QCoro::Task<> loadRouterCaches(QString routerId);
    // The areas' caches of `routerId` for the signed-in user, read on this thread.
    RouterCacheValues readRouterCachesNow(const QString& routerId) const;
    // The router's name the first cache that names one holds; empty when none does.
    QString routerNameIn(const RouterCacheValues& caches) const;
    // Each area shows its value of the router that became current.
    void showRouterCaches(const RouterCacheValues& caches);
    // The areas reload what queued operations changed; waits for them all.
    QCoro::Task<> outboxSettled();
    QCoro::Task<> updateSavedAccountRouter(RouterEntry router);

    friend class AppControllerTest;
    void start();
    void setState(AppState next);
    void syncSession();
    template <typename Fn> void update(Fn&& change)
    {
        AppState next = m_state;
        change(next);
        setState(std::move(next));
    }
    AppState freshState(const QString& language, const QString& themeMode) const;
    // A session ended or another began: the areas' parts forget what they showed, then the state
    // is replaced.
    void setFreshState(AppState fresh);
    // A sign-in attempt ended without a session: the screen's buttons come back with `message`.
    void failSignIn(const QString& message);
    QCoro::Task<> runUiPrefsSync(JsonObject changes);
    // Waits for the running UI-preference sync to hand over its turn.
    struct UiPrefsTurn;
    void passUiPrefsTurn();
    QCoro::Task<> replayRound(bool force);
    void onOutboxRetryTimer();
    JsonObject readPendingUiPrefs(const QString& userId) const;
    void writePendingUiPrefs(const QString& userId, const JsonObject& map);
    void applyRemoteUiPrefs(const JsonObject& server);
    // No router is current any more: the stored choice, the debts and the dashboard go with it.
    void clearCurrentRouter();
    JsonObject collectLocalUiPrefs(const JsonObject& server, const QStringList& routerIds, const QString& userId) const;

    AppState m_state;
    bool m_alive = true;
    QString m_bootstrappingToken; // the token whose bootstrap runs
    std::shared_ptr<std::atomic<bool>> m_stopReading = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<LocalStore> m_store;
    std::shared_ptr<const StartupState> m_startup;
    // The areas' start-up readers, for a start without a parsed start-up state.
    QList<StartupReader> m_startupReaders;
    Options m_options;
    std::shared_ptr<ClientContext> m_clientContext;
    std::shared_ptr<BackendClient> m_client;
    SessionContext* m_session = nullptr;
    // What the areas whose state the session holds read and change of it; it goes after the
    // registry, whose notifiers run over it.
    class AreaHosts;
    std::shared_ptr<AreaHosts> m_areaHosts;
    // The session's outbox as the areas' runners reach it; it goes after the registry too.
    class OutboxBridge;
    std::shared_ptr<OutboxBridge> m_outbox;
    OutboxEngine& outboxEngine();
    // What the areas may ask of the session through its context.
    void startSessionActions();
    SessionRegistry m_registry;
    SessionHosts startAreaHosts();
    QString m_sessionToken;
    QTimer* m_connectivityTimer = nullptr;
    QTimer* m_refreshTimer = nullptr;
    QTimer* m_outboxRetryTimer = nullptr;
    int m_outboxRetryStep = 0;
    int m_failedProbes = 0;
    QDateTime m_lastUserRefresh = QDateTime::fromMSecsSinceEpoch(0);
    std::optional<QString> m_pendingSignInUsername;
    std::mt19937 m_random;
    bool m_replayRunning = false;
    QSet<QString> m_inFlightOperationIds;
    QSet<QString> m_reportedUnknownOperations;
    QList<PendingOperation> m_queuedOperations; // being written before they join the state
    QList<PendingOperation> m_heldOperations; // other accounts' operations, never sent in this session
    bool m_probeRunning = false;
    // Overlapping UI-preference syncs run one after another, so no pending change
    // is lost.
    bool m_uiPrefsSyncRunning = false;
    // Syncs waiting for their turn, first come first served.
    QList<std::coroutine_handle<>> m_uiPrefsWaiters;
};

} // namespace orvex
