#include "app/demo/demo_backend.h"

#include "app/demo/demo_switch.h"

namespace orvex {

JsonObject answerDemoBackend(const DemoRequest& request)
{
    logDemoMiss(request);
    return demoEnvelope(JsonObject());
}

} // namespace orvex
