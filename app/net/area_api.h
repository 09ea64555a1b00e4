#pragma once

#include "app/net/api_request.h"
#include "app/net/backend_client.h"
#include "app/net/request_runner.h"
#include "app/net/router_ref.h"

#include <memory>

namespace orvex {

// The endpoints of one area over a session's client. An area's API class derives from it, builds
// each request as a value and hands it to a runner. The methods are not coroutines themselves:
// the call they return owns a copy of the client, so the API object may go before the reply comes.
class AreaApi
{
public:
    explicit AreaApi(std::shared_ptr<BackendClient> client) : m_client(std::move(client)) { }

    const std::shared_ptr<BackendClient>& client() const { return m_client; }

protected:
    // A request about a router's data names the router's system.
    static ApiRequest forRouter(ApiRequest request, const QString& routerId)
    {
        return std::move(request.forSystem(RouterRef::fromId(routerId).systemName()));
    }
    // Requests about the session's devices and messages follow the session's current system.
    ApiRequest forSessionSystem(ApiRequest request) const
    {
        return std::move(request.forSystem(m_client->context()->systemName));
    }

    // A call that sends `request` through this API's client.
    RequestCall call(ApiRequest request) const
    {
        return [client = m_client, request = std::move(request)]() { return client->send(request); };
    }

private:
    std::shared_ptr<BackendClient> m_client;
};

} // namespace orvex
