#pragma once

// The values of a session signed in at a backend on 127.0.0.1 (the sample backend, or a fake
// one that answers the sign-in), for tests of what an area keeps per session.

#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "app/session/session_api.h"

#include <QCoro/QCoroTask>

#include <QtGlobal>

namespace orvex::test {

inline SessionContext::Values signedInSession(const QString& baseUrl, const QString& username, const QString& password,
    const QString& language = QStringLiteral("en"))
{
    auto anonymous = BackendClient::configure(baseUrl, [] { return QString(); });
    const ApiResult<SignInResult> result = QCoro::waitFor(SessionApi(anonymous).signIn(username, password));
    if (!result.isSuccess())
        qFatal("sign-in refused");
    const QString token = result.value().token;
    return {BackendClient::configure(baseUrl, [token] { return token; }), result.value().user, {}, language, true};
}

} // namespace orvex::test
