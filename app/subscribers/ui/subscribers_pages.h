#pragma once

namespace orvex {

class PageTable;

// The own system's subscriber pages that the shell opens by route.
void registerSubscriberPages(PageTable& table);

} // namespace orvex
