#pragma once

namespace orvex {

class AreaRegistry;

// The traffic area's pieces: the live traffic of the dashboard's hero (with its feeders, counters
// and network problems), opened by route.
void registerTraffic(AreaRegistry& registry);

} // namespace orvex
