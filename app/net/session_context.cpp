/*
 * Holds the session's current values and turns each replacement of them into at most one `changed`
 * signal. `set` takes the values in, `may` answers rights from the stored user, and the remaining
 * methods forward to the callbacks given with `setActions`, doing nothing while a callback is
 * empty.
 */
#include "app/net/session_context.h"

#include "app/net/backend_client.h"

namespace orvex {

SessionContext::SessionContext(std::shared_ptr<ClientContext> clientContext, QObject* parent)
    : QObject(parent), m_clientContext(std::move(clientContext))
{ }

bool SessionContext::may(const QString& permission) const
{
    return m_values.user && hasPermission(*m_values.user, permission);
}

void SessionContext::set(Values next)
{
    Changes what;
    if (next.client != m_values.client)
        what |= Change::client;
    if (next.user != m_values.user)
        what |= Change::user;
    if (next.router != m_values.router)
        what |= Change::router;
    if (next.language != m_values.language)
        what |= Change::language;
    if (next.online != m_values.online)
        what |= Change::online;
    // Stored only after the comparisons, since the move empties `next`, and before the signal, so
    // a directly connected listener already reads the new values.
    m_values = std::move(next);
    if (what)
        emit changed(what);
}

QCoro::Task<> SessionContext::reloadUser()
{
    if (m_actions.reloadUser)
        co_await m_actions.reloadUser();
}

QCoro::Task<> SessionContext::expire(ApiError error)
{
    if (m_actions.expire)
        co_await m_actions.expire(std::move(error));
}

void SessionContext::setErrorLine(const QString& error)
{
    if (m_actions.setErrorLine)
        m_actions.setErrorLine(error);
}

void SessionContext::nameOwnRouter(const QString& name)
{
    if (m_actions.nameOwnRouter)
        m_actions.nameOwnRouter(name);
}

void SessionContext::hapticPulse()
{
    if (m_actions.hapticPulse)
        m_actions.hapticPulse();
}

} // namespace orvex
