#pragma once

// The mock EarthLink panel: answers every request of the EarthLink client from the sample world.

#include "app/base/json.h"
#include "app/demo/demo_request.h"

namespace orvex {

// The answer body (an envelope, or a bare body for a few paths); may throw on a broken request.
JsonValue answerEarthlinkPanel(const DemoRequest& request);

} // namespace orvex
