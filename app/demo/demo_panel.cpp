#include "app/demo/demo_panel.h"

#include "app/demo/demo_switch.h"

namespace orvex {

JsonValue answerEarthlinkPanel(const DemoRequest& request)
{
    logDemoMiss(request);
    return demoEarthlinkEnvelope(nullptr);
}

} // namespace orvex
