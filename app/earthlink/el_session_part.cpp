/*
 * Ties an EarthlinkSession to the signed-in Orvex user: it supplies the owner hooks, the shared
 * client context and the backend link call, and passes the session's changes on. Another Orvex
 * user gets a new session and client instead of a reset one, so late answers of the old calls have
 * nothing to write to. Debt sync, reminders and unlinking work on whichever session is current.
 */
#include "app/earthlink/el_session_part.h"

#include "app/data/local_notifier.h"
#include "app/earthlink/el_debts_sync.h"
#include "app/earthlink/el_link_api.h"
#include "app/earthlink/el_router_id.h"
#include "app/net/session_context.h"
#include "app/net/session_registry.h"

namespace orvex {

EarthlinkSessionPart::EarthlinkSessionPart(
    SessionContext& context, std::shared_ptr<ElSessionHost> host, ClientFactory makeClient)
    : m_context(context), m_host(std::move(host)), m_makeClient(std::move(makeClient))
{
    makeSession();
}

EarthlinkSessionPart::~EarthlinkSessionPart() = default;

// Used at construction and after each user change, so whatever a session needs must be set here.
// The session isn't started here: its restore step needs the owner hooks, which are installed
// first.
void EarthlinkSessionPart::makeSession()
{
    std::shared_ptr<EarthlinkClient> client = m_makeClient ? m_makeClient() : EarthlinkClient::create();
    client->setLanguage(m_language);
    m_session = new EarthlinkSession(m_host, std::move(client), this);
    m_debtsSync = new ElDebtsSync(m_session);
    QPointer<EarthlinkSessionPart> self(this);
    m_session->ownerIdOf = [self] { return self ? self->m_context.userId() : QString(); };
    m_session->ownerNameOf
        = [self] { return self && self->m_context.user() ? self->m_context.user()->username : QString(); };
    // The demo's flag is the session's, read by the backend's clients too.
    m_session->setClientContext(m_context.clientContext());
    // If the part is gone, the default result counts as linked. `self` isn't read after the wait,
    // since the session holding this lambda may be deleted by then.
    m_session->linkHook = [self](QString username, QString token) -> QCoro::Task<EarthlinkLinkResult> {
        if (!self)
            co_return EarthlinkLinkResult{};
        auto linking = self->link(std::move(username), std::move(token));
        co_return co_await linking;
    };
    // Also sends `refreshed` when a refresh brought a new time. A sign-out clears lastRefresh,
    // which changes it too but isn't reported as a refresh.
    connect(m_session, &EarthlinkSession::changed, this,
        [this](const EarthlinkSessionState& previous, const EarthlinkSessionState& next) {
            // The demo's subscribers are no one's: their reminders never outlive it.
            if (previous.token == EarthlinkSession::demoTokenSentinel() && next.token != previous.token)
                if (LocalNotifier* notifier = m_remindersIn ? m_remindersIn.data() : currentLocalNotifier())
                    for (const ElSubscriber& s : previous.subscribers)
                        notifier->cancel(notifyblocks::earthlinkExpiry, s.userId);
            emit changed(previous, next);
            if (next.lastRefresh && next.lastRefresh != previous.lastRefresh)
                emit refreshed();
        });
}

// The state is copied first, as the sign-out empties it. That sign-out must come before the
// disconnect, because the handler in makeSession() cancels the demo's reminders on it. The last
// signal lets listeners compare the old user's state with the new session's.
void EarthlinkSessionPart::appUserChanged()
{
    const EarthlinkSessionState previous = m_session->state();
    m_session->appUserChanged();
    // Calls of the last user's session still running find it gone and write nothing.
    m_session->disconnect(this);
    m_session->deleteLater();
    m_reminders = ElExpiryReminders();
    makeSession();
    emit changed(previous, m_session->state());
}

QString EarthlinkSessionPart::routerId() const
{
    const QString username = m_session->state().username;
    if (username.isEmpty())
        return {};
    return earthlinkRouterIdOf(m_context.user() ? &*m_context.user() : nullptr, username);
}

// Does nothing without an EarthLink session or a backend client, nor for a collector. `state`
// refers into the session, so it isn't read after the wait.
QCoro::Task<> EarthlinkSessionPart::syncDebts(bool force)
{
    const EarthlinkSessionState& state = m_session->state();
    if (state.token.isEmpty() || state.username.isEmpty() || m_context.isCollector() || !m_context.client())
        co_return;
    // The store review's sample world keeps its own debts: nothing of it leaves the program.
    if (m_session->demoModeActive() || state.token == EarthlinkSession::demoTokenSentinel())
        co_return;
    // The session may be replaced meanwhile; its sync state goes with it.
    auto syncing = m_debtsSync->sync(m_session->client(), force, routerId(), state.subscribers, m_context.client());
    co_await syncing;
}

// Kept here as well, because makeSession() must give it to the next session's client.
void EarthlinkSessionPart::setLanguage(const QString& code)
{
    m_language = code;
    m_session->client()->setLanguage(code);
}

// The first route stays: a client that already has one isn't changed.
void EarthlinkSessionPart::setRelayRouteOnce(const BackendRoute& route)
{
    if (!m_session->client()->relayRoute())
        m_session->client()->setRelayRoute(route);
}

// A collector gets a success without a backend call. With no backend client the result is neither
// ok nor refused, so a manual sign-in stops with the message, while checkBinding() leaves a
// restored session alone.
QCoro::Task<EarthlinkLinkResult> EarthlinkSessionPart::link(QString username, QString token)
{
    QPointer<EarthlinkSessionPart> self(this);
    if (m_context.isCollector())
        co_return EarthlinkLinkResult{};
    // Copied because the answer is put into words after the wait, when the part may be gone.
    const QString language = m_language;
    if (!m_context.client())
        co_return EarthlinkLinkResult{false, false,
            language == u"ar" ? QStringLiteral("سجّل الدخول إلى Orvex PRO أولاً.")
                              : QStringLiteral("Sign in to Orvex PRO first."),
            {}};
    const ElLinkApi api(m_context.client());
    auto linking = api.linkAccount(username, token);
    const ApiResult<QString> answer = co_await linking;
    EarthlinkLinkResult result = linkResultOf(answer, language);
    if (self && result.ok && self->onLinkChanged)
        self->onLinkChanged();
    co_return result;
}

QCoro::Task<CommandResult> EarthlinkSessionPart::unlink(QString account)
{
    QPointer<EarthlinkSessionPart> self(this);
    // Holds the session of this moment: if the Orvex user changes during the call, the new user's
    // session must not be signed out.
    QPointer<EarthlinkSession> session(m_session);
    if (!m_context.client())
        co_return CommandResult(ApiFailure{ApiError{0, QStringLiteral("Sign in to Orvex PRO first."), false, {}, {}}});
    const ElLinkApi api(m_context.client());
    auto unlinking = api.unlinkAccount();
    CommandResult result = co_await unlinking;
    if (!self || !result.isSuccess())
        co_return result;
    // The remembered login is forgotten too, else an automatic sign-in could bring the unlinked
    // account back. Listeners of onLinkChanged then find the session already signed out.
    if (session)
        session->signOut(true, elUnlinkedNotice(account, m_language));
    if (onLinkChanged)
        onLinkChanged();
    co_return result;
}

// Remembers the notifier, so that the demo's reminders are cancelled in the one they were planned
// in.
bool EarthlinkSessionPart::planReminders(LocalNotifier& notifier, const QString& language, bool force)
{
    m_remindersIn = &notifier;
    return m_reminders.plan(notifier, m_session->state().subscribers, language, force);
}

// Without a host there is nowhere to keep the keys, so no part is made. The part holds the context
// by reference, so the context must outlive it.
void registerEarthlinkSession(SessionRegistry& registry, SessionContext& context, std::shared_ptr<ElSessionHost> host)
{
    if (host)
        registry.keep(std::make_shared<EarthlinkSessionPart>(context, std::move(host)));
}

} // namespace orvex
