#pragma once

namespace orvex {

class PageTable;

// The debts pages that the shells open by route: the debts tab, the debts log, the monthly
// inventory, the debt prices, the operations log that shares the debts log's pieces, the
// manager's collectors and the collector's own collections; and the payment confirmation that the
// subscriber screens open after an activation or an added subscriber.
void registerDebtPages(PageTable& table);

} // namespace orvex
