#pragma once

namespace orvex {

class AreaRegistry;

// The Nano sheets others open by route: the live panel and a subscriber's setup, each for the
// `NanoSheetRequest` the route carries, and the discovery of the subscribers' Nano IPs.
void registerNano(AreaRegistry& registry);

} // namespace orvex
