#pragma once

#include <QCoro/QCoroTask>

namespace orvex {

class SessionContext;
class SessionRegistry;

// Tells the backend the device's push token with the program's version and build; a collector's
// device, or one without a token (the desktop), registers nothing.
QCoro::Task<> registerPushToken(SessionContext& session);

// The data area's part of the session: the push token registered when a session starts.
void registerDataSession(SessionRegistry& registry, SessionContext& session);

} // namespace orvex
