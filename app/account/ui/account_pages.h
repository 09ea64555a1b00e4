#pragma once

namespace orvex {

class PageTable;

// The account's pages: registration, first setup, profile, the notifications of each system and
// the app settings.
void registerAccountPages(PageTable& table);

} // namespace orvex
