/*
 * Serves the client's requests from a mock in demo mode. handles reads the shared context's demo
 * flag at each call, so a switched flag counts from the next request on, and answer converts the
 * request with demoRequestOf and awaits the mock's result.
 */
#include "app/earthlink/el_demo_hook.h"

#include "app/base/json_read.h"
#include "app/demo/demo_hook.h"
#include "app/demo/demo_request.h"
#include "app/net/backend_client.h"

namespace orvex {

DemoRequest demoRequestOf(const ElRequest& request)
{
    DemoRequest out;
    out.method = request.method.toUpper();
    out.path = request.path;
    for (const auto& m : request.query)
        out.query.append({toQString(std::string_view(m.key().data(), m.key().size())), textOf(&m.value())});
    // Form and JSON bodies both travel as the same fields; only a multipart body is passed on as a
    // form.
    switch (request.body) {
    case ElRequest::Body::none:
        break;
    case ElRequest::Body::form:
    case ElRequest::Body::json:
        out.body = request.fields;
        break;
    case ElRequest::Body::multipart:
        out.body = request.multipart;
        break;
    }
    return out;
}

bool EarthlinkDemoHook::handles(const ElRequest& request) const
{
    Q_UNUSED(request);
    return m_context && m_context->demoMode;
}

QCoro::Task<HttpResult> EarthlinkDemoHook::answer(ElRequest request)
{
    auto answering = answerDemoRequest(demoRequestOf(request), DemoTarget::earthlinkPanel);
    co_return co_await answering;
}

} // namespace orvex
