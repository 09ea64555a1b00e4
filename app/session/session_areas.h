#pragma once

#include <memory>

namespace orvex {

class PrefsStore;
class SessionContext;
class SessionRegistry;

// The one list of what each area hands the session (its queued operations' kinds, its sign-out
// keys, the state it keeps for the session), one line per area.
void registerSessionAreas(SessionRegistry& registry, SessionContext& session, std::shared_ptr<PrefsStore> prefs);

} // namespace orvex
