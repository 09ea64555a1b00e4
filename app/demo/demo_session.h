#pragma once

namespace orvex {

class SessionContext;
class SessionRegistry;

// Installs the demo's backend answers as the last hook of the session's clients, and keeps the
// demo's flag from outliving the Orvex account it was switched on for.
void registerDemoSession(SessionRegistry& registry, SessionContext& session);

} // namespace orvex
