#pragma once

namespace orvex {

class SessionRegistry;

// The one list of what each area hands the session (its queued operations' kinds, its sign-out
// keys), one line per area.
void registerSessionAreas(SessionRegistry& registry);

} // namespace orvex
