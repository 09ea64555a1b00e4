#pragma once

// The mock of the maker's backend for the EarthLink system's requests: a backend envelope around
// sample data from the sample world.

#include "app/base/json.h"
#include "app/demo/demo_request.h"

namespace orvex {

// The envelope for one request; may throw on a broken request.
JsonObject answerDemoBackend(const DemoRequest& request);

} // namespace orvex
