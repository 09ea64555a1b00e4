#pragma once

#include "app/net/area_api.h"
#include "app/routers/ppp_user.h"
#include "app/routers/router_records.h"

namespace orvex {

// How one agent command travels: this request's receive time-out, and whether the client may send
// it again after a failure that may have reached the server.
struct AgentActionOptions
{
    std::chrono::milliseconds receiveTimeout{0}; // zero: the client's own
    bool idempotent = false;
};

// The router endpoints of the own system and the two subscriber reads the router pieces share.
// Secrets (API password, secret code) live only in the request that carries them.
class RoutersApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    QCoro::Task<ApiResult<RouterList>> routers() const;
    QCoro::Task<ApiResult<RouterIdentity>> routerDetails(const QString& routerId) const;
    // All five fields are always sent, also when empty.
    QCoro::Task<ApiResult<RouterIdentity>> addRouter(const QString& name, const QString& ipAddress,
        const QString& apiUsername, const QString& apiPassword, const QString& monitorInterface) const;
    // Each field only when it is not empty.
    QCoro::Task<ApiResult<ConnectionTestResult>> testRouterConnection(
        const QString& ipAddress, const QString& apiUsername, const QString& apiPassword) const;
    // api_password only when not empty (the stored one stays); monitor_interface always.
    QCoro::Task<ApiResult<RouterIdentity>> updateRouter(const QString& routerId, const QString& name,
        const QString& apiUsername, const QString& apiPassword, const QString& monitorInterface) const;
    QCoro::Task<CommandResult> deleteRouter(const QString& routerId, const QString& secretCode) const;
    QCoro::Task<ApiResult<RouterLogs>> routerLogs(const QString& routerId) const;
    QCoro::Task<ApiResult<RouterValidation>> validateRouterSettings(const QString& routerId) const;

    // username only when not empty.
    QCoro::Task<ApiResult<PppUserDetails>> userDetails(
        const QString& routerId, const QString& id, const QString& username) const;
    QCoro::Task<ApiResult<PppSessionStatus>> userStatus(const QString& routerId, const QString& username) const;

    // The one command the backend runs on a manager's router ("orvex-api/agent/action.php"):
    // router_id, action, then the fields of `data` in order. Any object reply with status
    // "success" succeeds with its data (empty when it has none) holding the reply's "message".
    // `options` change only the transport.
    QCoro::Task<ApiResult<JsonObject>> agentAction(const QString& routerId, const QString& action,
        const QList<std::pair<QString, QString>>& data = {}, AgentActionOptions options = {}) const;
};

} // namespace orvex
