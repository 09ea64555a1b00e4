#pragma once

namespace orvex {

class AreaRegistry;

// The reseller's money and records pages of the account menu and the balance chip: payments, the
// balance statement, the records pages, the activity log and the prepaid cards needed.
void registerEarthlinkMoneyPages(AreaRegistry& registry);

} // namespace orvex
