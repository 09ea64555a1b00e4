#pragma once

// Answers a taken request inside the program: the mock panel or backend computes the answer, the
// simulated delay runs out, and the request completes with status 200 without reaching the network.

#include "app/demo/demo_request.h"
#include "app/net/backend_client.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace orvex {

enum class DemoTarget { earthlinkPanel, backend };

// A failure while answering is logged ("[PROMO] error ...") and answered with the empty envelope.
QCoro::Task<HttpResult> answerDemoRequest(DemoRequest request, DemoTarget target);

// The response of status 200 that carries `answer` as its decoded JSON.
HttpResponse demoResponse(const JsonValue& answer);

// The backend client's hook, the last of its hooks: takes the requests marked "earthlink".
class BackendDemoHook final : public DemoHook
{
public:
    bool handles(const ApiRequest& request) const override;
    QCoro::Task<HttpResult> answer(ApiRequest request) override;
};

} // namespace orvex
