#pragma once

namespace orvex {

class PageTable;

// The debts pages that the shells open by route: the debts tab, the manager's collectors and the
// collector's own collections.
void registerDebtPages(PageTable& table);

} // namespace orvex
