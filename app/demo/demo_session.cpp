/*
 * Gives the session's client context the hook for demo answers and switches demo mode off once a
 * signed-in user leaves or changes.
 */
#include "app/demo/demo_session.h"

#include "app/demo/demo_hook.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "app/net/session_registry.h"

#include <QObject>

namespace orvex {

void registerDemoSession(SessionRegistry& registry, SessionContext& session)
{
    Q_UNUSED(registry);
    session.clientContext()->demoHook = std::make_shared<BackendDemoHook>();
    // Shared with the lambda so that the previous user id survives from one signal to the next.
    auto lastUser = std::make_shared<QString>(session.userId());
    // The session is also the context object, so the connection ends with it and the captured
    // reference stays valid.
    QObject::connect(&session, &SessionContext::changed, &session, [&session, lastUser](SessionContext::Changes what) {
        if (!what.testFlag(SessionContext::Change::user))
            return;
        // Going from no user to a signed-in one leaves the flag alone.
        const QString now = session.userId();
        // Signed out or another account: the demo was the last one's.
        if (!lastUser->isEmpty() && *lastUser != now)
            session.clientContext()->demoMode = false;
        *lastUser = now;
    });
}

} // namespace orvex
