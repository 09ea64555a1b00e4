#pragma once

namespace orvex {

class PageTable;

// The Nano pages others open by route: the live panel, a subscriber's setup and the discovery of
// the subscribers' Nano IPs, each for what the page request holds.
void registerNanoPages(PageTable& table);

} // namespace orvex
