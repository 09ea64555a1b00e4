#pragma once

// The EarthLink client's first hook in the store-review demo: while the session's demo flag is on,
// every request is answered by the mock panel before the proxy or the relay could rewrite it.

#include "app/earthlink/el_client.h"

#include <memory>

namespace orvex {

struct ClientContext;
struct DemoRequest;

class EarthlinkDemoHook final : public ElDemoHook
{
public:
    explicit EarthlinkDemoHook(std::shared_ptr<ClientContext> context) : m_context(std::move(context)) { }
    bool handles(const ElRequest& request) const override;
    QCoro::Task<HttpResult> answer(ElRequest request) override;

private:
    std::shared_ptr<ClientContext> m_context;
};

// The request as the mock panel reads it: the path as the client wrote it, query and body as texts.
DemoRequest demoRequestOf(const ElRequest& request);

} // namespace orvex
