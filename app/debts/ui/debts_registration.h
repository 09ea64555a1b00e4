#pragma once

namespace orvex {

class AreaRegistry;

// The debts pages that the shells open by route: the debts tab, the debts log, the monthly
// inventory, the debt prices, the operations log that shares the debts log's pieces, the
// manager's collectors and the collector's own collections; and the payment confirmation that the
// subscriber screens ask for after an activation or an added subscriber (`ProposedPaymentQuestion`).
void registerDebts(AreaRegistry& registry);

} // namespace orvex
