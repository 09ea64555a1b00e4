#pragma once

namespace orvex {

class AreaRegistry;

// The reseller's business pages at their routes: affiliates and balance, the card affiliate change,
// the prepaid cards with their prices, and the affiliates' reports.
void registerEarthlinkBusinessPages(AreaRegistry& registry);

} // namespace orvex
