#pragma once

namespace orvex {

class AreaRegistry;

// The own system's subscriber pages that the shell opens by route.
void registerSubscribers(AreaRegistry& registry);

} // namespace orvex
