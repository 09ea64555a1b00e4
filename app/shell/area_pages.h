#pragma once

namespace orvex {

class PageTable;

// Registers the pages of every area in the run's page table; the one place that names them all.
void registerAreaPages(PageTable& table);

} // namespace orvex
