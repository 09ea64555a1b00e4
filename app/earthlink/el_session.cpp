/*
 * Runs restore, sign-in, refresh and retry for an EarthLink account as coroutines over one client
 * and one state value. A step builds the next state as a whole and hands it to setState(), which
 * tells the listeners. A restored token or a manual sign-in starts refresh(), and a refresh that
 * fails on the network arms the timer that calls it again. The client calls back into the session
 * when it needs a new sign-in or finds the session ended. The session can be deleted or signed out
 * during a wait, so steps hold a QPointer and compare m_generation before they write what they
 * loaded. The owner hooks must be set before start(), since the restore step reads them.
 */
#include "app/earthlink/el_session.h"

#include "app/base/clock.h"
#include "app/base/deployment.h"
#include "app/base/detach.h"
#include "app/demo/demo_switch.h"
#include "app/earthlink/el_demo_hook.h"
#include "app/earthlink/el_loaders.h"
#include "app/net/backend_client.h"

#include <QCoro/QCoroSignal>

#include <variant>

namespace orvex {

namespace {

constexpr qint64 kThrottleMs = 600'000;
constexpr qint64 kRefusedForMs = 30 * 60'000;

// Holds the value or the EarthlinkError of a finished load, so where `value` is empty, `error` is
// set.
template <typename T> struct Loaded
{
    std::optional<T> value;
    std::optional<EarthlinkError> error;
};

// Turns an EarthlinkError into data, so that one failed load doesn't throw out of refresh() before
// the others are looked at. An exception of another type still reaches whoever awaits the task.
template <typename T> QCoro::Task<Loaded<T>> loadCaught(QCoro::Task<T> task)
{
    Loaded<T> out;
    try {
        out.value = co_await task;
    } catch (const EarthlinkError& e) {
        out.error = e;
    }
    co_return out;
}

} // namespace

const QString& EarthlinkSession::demoTokenSentinel()
{
    return demoSentinelToken();
}

EarthlinkSession::EarthlinkSession(
    std::shared_ptr<ElSessionHost> host, std::shared_ptr<EarthlinkClient> client, QObject* parent)
    : QObject(parent),
      m_host(std::move(host)),
      m_client(client ? std::move(client) : EarthlinkClient::create()),
      m_context(std::make_shared<ClientContext>())
{
    // The hook is built around the context held now, so replacing m_context calls for a new hook,
    // as setClientContext() does.
    m_client->setDemoHook(std::make_shared<EarthlinkDemoHook>(m_context));
    m_retryTimer.setSingleShot(true);
    // signOut() leaves the timer armed, so the token is checked when it fires and not when it is
    // set.
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        m_retryDelay.reset();
        if (!m_state.token.isEmpty())
            detach(refresh());
    });
    QPointer<EarthlinkSession> self(this);
    m_client->onSessionEnded = [self] {
        if (self)
            self->markSessionEnded();
    };
    // The lambda's capture isn't read after the wait: the destructor clears `relogin`, which
    // destroys the capture while this coroutine may still be suspended.
    m_client->relogin = [self]() -> QCoro::Task<std::optional<bool>> {
        if (!self)
            co_return false;
        auto signingIn = self->reloginOnce();
        co_return co_await signingIn;
    };
    m_client->sessionNoticeText = [self] { return self ? self->sessionNotice() : QString(); };
}

EarthlinkSession::~EarthlinkSession()
{
    // The client may outlive the session in a call still running: its callbacks end here.
    m_client->onSessionEnded = nullptr;
    m_client->relogin = nullptr;
    m_client->sessionNoticeText = nullptr;
}

QString EarthlinkSession::text(const QString& arabic, const QString& english) const
{
    return m_client->language() == u"ar" ? arabic : english;
}

// Empty means that the owner is unknown, either because no hook is installed or because no Orvex
// user is signed in. Callers treat both alike.
QString EarthlinkSession::currentOwner() const
{
    return ownerIdOf ? ownerIdOf() : QString();
}

QString EarthlinkSession::currentOwnerName() const
{
    return ownerNameOf ? ownerNameOf() : QString();
}

bool EarthlinkSession::demoModeActive() const
{
    return m_context->demoMode;
}

void EarthlinkSession::setDemo(bool on)
{
    m_context->demoMode = on;
}

// A null context or the one already held changes nothing. The demo flag is written into the new
// context, replacing what that context held.
void EarthlinkSession::setClientContext(std::shared_ptr<ClientContext> context)
{
    if (!context || context == m_context)
        return;
    const bool on = m_context->demoMode;
    m_context = std::move(context);
    m_context->demoMode = on;
    m_client->setDemoHook(std::make_shared<EarthlinkDemoHook>(m_context));
}

// The new state is in place before the signal goes out, so a slot that calls state() sees the same
// values as `next`. The signal is sent even when nothing differs.
void EarthlinkSession::setState(EarthlinkSessionState next)
{
    const EarthlinkSessionState previous = std::exchange(m_state, std::move(next));
    emit changed(previous, m_state);
}

void EarthlinkSession::storeToken(const QString& token, const QString& username)
{
    m_host->storeText(elkeys::token, token);
    m_host->storeText(elkeys::username, username);
    // With no known owner the old owner key is removed, else the new token would stay tied to the
    // user before. restoreStep() accepts a real token without an owner for whoever is signed in.
    const QString owner = currentOwner();
    if (owner.isEmpty())
        m_host->removeText(elkeys::tokenOwner);
    else
        m_host->storeText(elkeys::tokenOwner, owner);
}

void EarthlinkSession::start()
{
    if (m_started)
        return;
    m_started = true;
    detach(restoreStep());
}

// start() can finish the whole restore step before it returns, for example when a token is stored.
// That is why m_restored is read after it: waiting for a signal already sent would not end.
QCoro::Task<> EarthlinkSession::ready()
{
    // Whoever waits for the restore step gets one.
    start();
    if (m_restored)
        co_return;
    QPointer<EarthlinkSession> self(this);
    auto restoring = qCoro(this, &EarthlinkSession::restored);
    co_await restoring;
    Q_UNUSED(self);
}

// Decides whether the stored token may be used, publishes it, then either refreshes or tries the
// remembered login. `restored` is sent once that sign-in has ended, whatever its result, but
// doesn't wait for the refresh.
QCoro::Task<> EarthlinkSession::restoreStep()
{
    QPointer<EarthlinkSession> self(this);
    m_host->removeText(QStringLiteral("el_signin_wait_until_v1"));
    setSavedPasswordRefused(false);
    QString token = m_host->storedText(elkeys::token).value_or(QString());
    const QString username = m_host->storedText(elkeys::username).value_or(QString());
    // A token is restored only for the Orvex user it was given to.
    const QString owner = m_host->storedText(elkeys::tokenOwner).value_or(QString());
    const QString current = currentOwner();
    // A real token is dropped only when both owners are known and differ: owner "7" with current
    // user "9" loses it, while an empty owner or no signed-in user keeps it. The username stays
    // stored in both cases.
    if (!token.isEmpty() && !owner.isEmpty() && !current.isEmpty() && owner != current) {
        m_host->removeText(elkeys::token);
        m_host->removeText(elkeys::tokenOwner);
        token.clear();
    }
    // The sentinel serves only the review user who started the demo; for anyone else it is gone
    // (it is no token of the real panel either).
    const bool demo = token == demoTokenSentinel();
    if (demo && (owner.isEmpty() || owner != current || !isReviewBackendUser(currentOwnerName()))) {
        m_host->removeText(elkeys::token);
        m_host->removeText(elkeys::tokenOwner);
        token.clear();
    }
    // The demo flag is set before the token goes to the client and before refresh() starts its
    // loads, so the loads already run under the right flag.
    setDemo(demo && !token.isEmpty());
    m_client->setToken(token);
    EarthlinkSessionState next = m_state;
    next.token = token;
    next.username = username;
    setState(std::move(next));
    if (!token.isEmpty()) {
        detach(refresh());
    } else {
        auto signingIn = autoSignIn();
        const std::optional<bool> signedIn = co_await signingIn;
        if (!self)
            co_return;
        if (signedIn && *signedIn)
            detach(refresh());
    }
    m_restored = true;
    emit restored();
}

// The mark is held in memory only, so a restart lets the saved password be tried again. The stored
// `el_auto_signin_off_v1` key is removed whichever value is passed.
void EarthlinkSession::setSavedPasswordRefused(bool refused)
{
    if (refused)
        m_passwordRefusedAtMs = nowMs();
    else
        m_passwordRefusedAtMs.reset();
    m_host->removeText(QStringLiteral("el_auto_signin_off_v1"));
}

// The window is open at its end: a refusal at minute 0 still counts at 29:59 and no longer at
// 30:00.
bool EarthlinkSession::passwordRefusedRecently() const
{
    return m_passwordRefusedAtMs && nowMs() - *m_passwordRefusedAtMs < kRefusedForMs;
}

// An unknown owner on either side counts as a match. readRememberedLogin() returns no login
// without an owner, so for the callers here only an unknown current user matters.
bool EarthlinkSession::rememberedOwnerMatches(const QString& rememberedOwner) const
{
    const QString current = currentOwner();
    return rememberedOwner.isEmpty() || current.isEmpty() || rememberedOwner == current;
}

// Without an owner the login kept earlier is erased too, not just left unsaved. The username is
// trimmed but the password is stored as typed, since spaces can belong to it.
void EarthlinkSession::rememberLogin(const QString& username, const QString& password, const QString& owner)
{
    if (owner.isEmpty()) {
        forgetRememberedLogin();
        return;
    }
    m_host->storeText(elkeys::rememberUser, username.trimmed());
    m_host->storeText(elkeys::rememberPass, password);
    m_host->storeText(elkeys::rememberOwner, owner);
}

std::optional<RememberedElLogin> EarthlinkSession::readRememberedLogin() const
{
    RememberedElLogin login{m_host->storedText(elkeys::rememberUser).value_or(QString()),
        m_host->storedText(elkeys::rememberPass).value_or(QString()),
        m_host->storedText(elkeys::rememberOwner).value_or(QString())};
    // A login without its owner would serve whoever signs in on this device.
    if (login.username.isEmpty() || login.password.isEmpty() || login.owner.isEmpty())
        return std::nullopt;
    return login;
}

void EarthlinkSession::forgetRememberedLogin()
{
    m_host->removeText(elkeys::rememberUser);
    m_host->removeText(elkeys::rememberPass);
    m_host->removeText(elkeys::rememberOwner);
}

// Stricter than rememberedOwnerMatches(): the owner must be equal, and an empty id finds nothing
// because a remembered login has an owner.
std::optional<QString> EarthlinkSession::rememberedUserFor(const QString& ownerId) const
{
    const std::optional<RememberedElLogin> login = readRememberedLogin();
    if (!login || login->owner != ownerId)
        return std::nullopt;
    return login->username;
}

// True means signed in and false that the remembered login can't or mustn't be used now. None
// means that the try was put off or failed for a reason that doesn't speak against the password,
// so a later one may work.
QCoro::Task<std::optional<bool>> EarthlinkSession::autoSignIn()
{
    QPointer<EarthlinkSession> self(this);
    if (m_proxyMode)
        co_return false;
    const std::optional<RememberedElLogin> login = readRememberedLogin();
    if (!login || !rememberedOwnerMatches(login->owner))
        co_return false;
    // The remembered login must be for the account shown in the state, compared without case.
    // Otherwise an automatic sign-in would move the user to another account unasked.
    if (!m_state.username.isEmpty() && m_state.username.compare(login->username, Qt::CaseInsensitive) != 0)
        co_return false;
    if (passwordRefusedRecently())
        co_return false;
    // scheduleRetry() reads this flag later. With the last try at minute 0, a call at minute 4
    // sets it and gets none; a call at minute 10 goes through.
    m_autoSignInThrottled = m_lastAutoSignInAtMs && nowMs() - *m_lastAutoSignInAtMs < kThrottleMs;
    if (m_autoSignInThrottled)
        co_return std::nullopt;
    // The time is taken before the request, so a failed try uses up the ten minutes as well.
    m_lastAutoSignInAtMs = nowMs();
    // The generation is only compared here, not raised as in a manual sign-in. It is the same
    // account, so a refresh running meanwhile may still write its lists.
    const quint64 generation = m_generation;
    std::shared_ptr<EarthlinkClient> client = m_client;
    try {
        auto signingIn = client->signIn(login->username, login->password);
        const QString token = co_await signingIn;
        if (!self || generation != m_generation)
            co_return false;
        storeToken(token, login->username);
        EarthlinkSessionState next = m_state;
        next.token = token;
        next.username = login->username;
        next.sessionNotice.clear();
        next.savedPasswordRefused = false;
        setState(std::move(next));
        co_return true;
    } catch (const EarthlinkError& e) {
        if (!self)
            co_return false;
        if (e.rateLimited)
            co_return std::nullopt;
        // Only these two codes count as a refused password and start the thirty minutes. Rate
        // limits and other errors leave the password usable.
        if (e.statusCode == 400 || e.statusCode == 401) {
            setSavedPasswordRefused(true);
            co_return false;
        }
        co_return std::nullopt;
    }
}

// The first caller runs autoSignIn(); later ones wait for `reloginFinished` and get the same
// result, so parallel calls don't send the password several times.
QCoro::Task<std::optional<bool>> EarthlinkSession::reloginOnce()
{
    QPointer<EarthlinkSession> self(this);
    if (m_reloginRunning) {
        auto sharing = qCoro(this, &EarthlinkSession::reloginFinished);
        const std::optional<bool> shared = co_await sharing;
        co_return shared;
    }
    m_reloginRunning = true;
    auto signingIn = autoSignIn();
    const std::optional<bool> result = co_await signingIn;
    if (!self)
        co_return result;
    // Cleared before the signal, so that a caller resumed by it can start a new sign-in instead of
    // waiting for one that is over.
    m_reloginRunning = false;
    emit reloginFinished(result);
    co_return result;
}

// Gives a text only within ten minutes of the last sign-in try, when autoSignIn() would be held
// back. A manual sign-in sets the same time mark.
QString EarthlinkSession::sessionNotice() const
{
    if (m_lastAutoSignInAtMs && nowMs() - *m_lastAutoSignInAtMs < kThrottleMs)
        return text(QStringLiteral("انتهت جلسة إيرثلنك، وسيُعاد الدخول تلقائياً بعد لحظات."),
            QStringLiteral("The Earthlink session ended; signing in again shortly."));
    return {};
}

// Loads balance, subscribers, active sessions and account types, and writes the state once all
// four have ended. The subscriber list decides the outcome: without it the refresh counts as
// failed, even if the other three arrived.
QCoro::Task<> EarthlinkSession::refresh()
{
    QPointer<EarthlinkSession> self(this);
    if (m_state.token.isEmpty())
        co_return;
    const quint64 generation = m_generation;
    EarthlinkSessionState busy = m_state;
    busy.busy = true;
    busy.message.clear();
    setState(std::move(busy));
    // The four loads run at once.
    std::shared_ptr<EarthlinkClient> client = m_client;
    auto balance = loadCaught(fetchBalance(client));
    auto subscribers = loadCaught(fetchAllSubscribers(client));
    auto sessions = loadCaught(fetchActiveSessions(client));
    auto plans = loadCaught(fetchAccountTypes(client));
    // The tasks are already running, so awaiting them in turn takes about as long as the slowest
    // one.
    const Loaded<double> balanceLoaded = co_await balance;
    const Loaded<QList<ElSubscriber>> subscribersLoaded = co_await subscribers;
    const Loaded<QList<ElActiveSession>> sessionsLoaded = co_await sessions;
    const Loaded<QList<ElAccountType>> plansLoaded = co_await plans;
    // Signed out or into another account meanwhile: these lists are not the new session's.
    if (!self || m_state.token.isEmpty() || generation != m_generation)
        co_return;
    // Starts from the state as it is now, not from the copy made before the loads: an automatic
    // sign-in may have put a new token or notice there meanwhile.
    EarthlinkSessionState next = m_state;
    next.busy = false;
    // A failed balance or session load keeps the values shown before, but failed account types
    // leave an empty list.
    if (subscribersLoaded.value) {
        if (balanceLoaded.value)
            next.balance = balanceLoaded.value;
        next.subscribers = *subscribersLoaded.value;
        if (sessionsLoaded.value)
            next.activeSessions = *sessionsLoaded.value;
        next.accountTypes = plansLoaded.value.value_or(QList<ElAccountType>());
        next.lastRefresh = appClock().now();
        setState(std::move(next));
        co_return;
    }
    const EarthlinkError& e = *subscribersLoaded.error;
    // Only a network failure is tried again by timer; other errors show their message and wait for
    // the next refresh(). With subscribers already on screen the network failure stays silent.
    if (e.network) {
        next.message = m_state.subscribers.isEmpty()
            ? text(QStringLiteral("جارٍ الاتصال بإيرثلنك…"), QStringLiteral("Connecting to Earthlink…"))
            : QString();
        setState(std::move(next));
        scheduleRetry();
        co_return;
    }
    next.message = e.message;
    setState(std::move(next));
}

// Waits 20 seconds, or 60 while a session notice is shown. If automatic sign-in was held back, an
// earlier retry would be useless, so the wait runs to two seconds past the ten minutes: 4 minutes
// after the last try that is 602,000 - 240,000 = 362,000 ms. With 10 seconds left it stays at 20
// seconds.
void EarthlinkSession::scheduleRetry()
{
    m_retryTimer.stop();
    qint64 delayMs = m_state.sessionNotice.isEmpty() ? 20'000 : 60'000;
    if (m_autoSignInThrottled && m_lastAutoSignInAtMs && m_state.sessionNotice.isEmpty()) {
        const qint64 elapsed = nowMs() - *m_lastAutoSignInAtMs;
        if (kThrottleMs - elapsed > delayMs)
            delayMs = kThrottleMs + 2'000 - elapsed;
    }
    m_retryDelay = std::chrono::milliseconds(delayMs);
    setTimerInterval(m_retryTimer, *m_retryDelay);
    m_retryTimer.start();
}

// Token and lists are kept, so the screen stays filled and the retry timer still finds a token to
// refresh with. Only the notice, the refusal flag and `busy` change.
void EarthlinkSession::markSessionEnded()
{
    if (m_state.token.isEmpty())
        return;
    const bool refused = passwordRefusedRecently();
    EarthlinkSessionState next = m_state;
    next.savedPasswordRefused = refused;
    next.sessionNotice = refused
        ? text(QStringLiteral("إيرثلنك لم يقبل كلمة المرور المحفوظة (ربما تغيّرت). سجّل الدخول من جديد."),
            QStringLiteral("Earthlink did not accept the saved password (it may have changed). Sign in again."))
        : text(QStringLiteral("انتهت جلسة إيرثلنك ولم تتجدّد بعد. حسابك ما زال محفوظاً."),
            QStringLiteral("The Earthlink session ended and is not renewed yet. Your account is still kept."));
    next.busy = false;
    setState(std::move(next));
}

// The remembered login survives unless `forget` is set. The new state carries over nothing but the
// username, which autoSignIn() compares with the remembered one.
void EarthlinkSession::signOut(bool forget, const QString& notice)
{
    if (forget)
        forgetRememberedLogin();
    setDemo(false);
    // Sign-ins and refreshes still waiting see a different number when they resume and drop their
    // results.
    ++m_generation;
    m_keptDepositPassword.clear();
    m_host->removeText(elkeys::token);
    m_host->removeText(elkeys::tokenOwner);
    m_client->setToken({});
    // Proxy mode ends with the session: the next user's requests go to EarthLink with his own token.
    m_proxyMode = false;
    m_client->setProxyRoute(std::nullopt);
    EarthlinkSessionState next;
    next.username = m_state.username;
    next.signOutNotice = notice;
    setState(std::move(next));
}

void EarthlinkSession::keepDepositPassword(const QString& password)
{
    if (!m_proxyMode)
        m_keptDepositPassword = password;
}

// The time marks belong to the last user: left in place, they would hold back the next user's
// first automatic sign-in. His remembered login stays stored, guarded by its owner id.
void EarthlinkSession::appUserChanged()
{
    signOut();
    m_lastAutoSignInAtMs.reset();
    m_passwordRefusedAtMs.reset();
}

// A known owner is required because restoreStep() drops a sentinel stored without one. Storing the
// sentinel lets the demo come back after a restart for the same review user.
bool EarthlinkSession::startDemoSession()
{
    const QString owner = currentOwner();
    if (owner.isEmpty() || !isReviewBackendUser(currentOwnerName()))
        return false;
    const QString user = deploymentSettings().reviewEarthlinkUser;
    ++m_generation;
    m_proxyMode = false;
    m_keptDepositPassword.clear();
    m_client->setProxyRoute(std::nullopt);
    setDemo(true);
    storeToken(demoTokenSentinel(), user);
    m_client->setToken(demoTokenSentinel());
    EarthlinkSessionState next;
    next.token = demoTokenSentinel();
    next.username = user;
    setState(std::move(next));
    detach(refresh());
    return true;
}

QCoro::Task<std::optional<QString>> EarthlinkSession::submitSignIn(QString username, QString password)
{
    // If startDemoSession() declines, the pair goes through the normal password sign-in.
    if (isReviewDemoSignIn(username, password, currentOwnerName()) && startDemoSession())
        co_return std::nullopt;
    auto signingIn = signInWithPassword(std::move(username), std::move(password));
    const std::optional<QString> error = co_await signingIn;
    co_return error;
}

// Links the current account to the Orvex user again after the restore. Only a refusal by the
// backend ends the session; a link call that merely failed leaves it running. The remembered login
// is kept either way.
QCoro::Task<> EarthlinkSession::checkBinding()
{
    QPointer<EarthlinkSession> self(this);
    auto waiting = ready();
    co_await waiting;
    if (!self || !linkHook || m_state.token.isEmpty() || demoModeActive() || m_proxyMode)
        co_return;
    const quint64 generation = m_generation;
    auto linking = linkHook(m_state.username, m_state.token);
    const EarthlinkLinkResult result = co_await linking;
    if (!self || generation != m_generation)
        co_return;
    if (!result.ok && result.refused)
        signOut(false, result.message);
}

// Signs in, links the account, and only then stores token and login, so that a failed link leaves
// the host's stored keys as they were. A successful sign-in starts a refresh and doesn't wait for
// it.
QCoro::Task<std::optional<QString>> EarthlinkSession::signInWithPassword(QString username, QString password)
{
    QPointer<EarthlinkSession> self(this);
    const QString user = username.trimmed();
    EarthlinkSessionState busy = m_state;
    busy.busy = true;
    busy.message.clear();
    busy.signOutNotice.clear();
    busy.boundAccount.clear();
    setState(std::move(busy));
    // Raised before the request, so the latest sign-in wins: an earlier one still waiting finds
    // the number changed and stores nothing.
    const quint64 generation = ++m_generation;
    std::shared_ptr<EarthlinkClient> client = m_client;
    QString token;
    try {
        auto signingIn = client->signIn(user, password);
        token = co_await signingIn;
    } catch (const EarthlinkError& e) {
        if (!self || generation != m_generation)
            co_return e.message;
        EarthlinkSessionState next = m_state;
        next.message = e.message;
        next.busy = false;
        setState(std::move(next));
        co_return e.message;
    }
    // An empty text, not none, because none would tell the caller that this sign-in succeeded.
    if (!self || generation != m_generation)
        co_return QString();
    if (linkHook) {
        auto linking = linkHook(user, token);
        const EarthlinkLinkResult link = co_await linking;
        if (!self || generation != m_generation)
            co_return link.message;
        if (!link.ok) {
            m_client->setToken({});
            EarthlinkSessionState next = m_state;
            next.boundAccount = link.boundAccount;
            next.message = link.message;
            next.busy = false;
            setState(std::move(next));
            co_return link.message;
        }
    }
    storeToken(token, user);
    rememberLogin(user, password, currentOwner());
    setSavedPasswordRefused(false);
    // Counts as a sign-in try, so autoSignIn() is held back for the next ten minutes.
    m_lastAutoSignInAtMs = nowMs();
    setDemo(false);
    // Built from an empty state, so that no lists or balance of the account before are shown under
    // the new name.
    EarthlinkSessionState next;
    next.token = token;
    next.username = user;
    setState(std::move(next));
    detach(refresh());
    co_return std::nullopt;
}

// Goes the way of a manual sign-in: the link hook runs, and neither the ten-minute limit nor an
// earlier refusal holds it back.
QCoro::Task<std::optional<QString>> EarthlinkSession::signInWithRemembered()
{
    const std::optional<RememberedElLogin> login = readRememberedLogin();
    if (!login || !rememberedOwnerMatches(login->owner))
        co_return std::nullopt;
    auto signingIn = signInWithPassword(login->username, login->password);
    const std::optional<QString> error = co_await signingIn;
    co_return error;
}

// Waits for the restore step first, which would otherwise overwrite the proxy token with the
// stored one.
QCoro::Task<> EarthlinkSession::enterProxyMode(QString account, BackendRoute route)
{
    QPointer<EarthlinkSession> self(this);
    auto waiting = ready();
    co_await waiting;
    if (!self)
        co_return;
    ++m_generation;
    m_proxyMode = true;
    m_keptDepositPassword.clear();
    m_client->setProxyRoute(std::move(route));
    // Any non-empty text would do for the session's own checks, which take an empty token as
    // signed out. It isn't written to the host, so proxy mode doesn't survive a restart.
    m_client->setToken(QStringLiteral("proxy"));
    EarthlinkSessionState next;
    next.token = QStringLiteral("proxy");
    next.username = account;
    setState(std::move(next));
    detach(refresh());
}

// Skips the ten-minute limit by clearing its time mark, but respects a recent refusal, as the same
// password would fail again. If no sign-in comes of it, markSessionEnded() picks the text; a
// refusal met just now is already recorded by then.
QCoro::Task<> EarthlinkSession::retrySignInNow()
{
    QPointer<EarthlinkSession> self(this);
    if (!passwordRefusedRecently()) {
        m_lastAutoSignInAtMs.reset();
        auto signingIn = reloginOnce();
        const std::optional<bool> signedIn = co_await signingIn;
        if (!self)
            co_return;
        if (signedIn && *signedIn) {
            EarthlinkSessionState next = m_state;
            next.sessionNotice.clear();
            next.savedPasswordRefused = false;
            setState(std::move(next));
            detach(refresh());
            co_return;
        }
    }
    markSessionEnded();
}

} // namespace orvex
