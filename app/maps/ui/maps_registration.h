#pragma once

namespace orvex {

class AreaRegistry;

// The maps area's pages: the location picker, a subscriber's location page and the debtors map.
void registerMaps(AreaRegistry& registry);

} // namespace orvex
