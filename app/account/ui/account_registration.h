#pragma once

namespace orvex {

class AreaRegistry;

// The account's pages: registration, first setup, profile, the notifications of each system and
// the app settings.
void registerAccount(AreaRegistry& registry);

} // namespace orvex
