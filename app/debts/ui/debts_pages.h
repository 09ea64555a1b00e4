#pragma once

namespace orvex {

class PageTable;

// The debts pages that the shells open by route: the debts tab.
void registerDebtPages(PageTable& table);

} // namespace orvex
