#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace orvex {

class PrefsStore;
class SessionContext;
class SessionRegistry;

// Tells the backend the device's push token with the program's version and build; a collector's
// device, or one without a token (the desktop), registers nothing.
QCoro::Task<> registerPushToken(SessionContext& session);

// The data area's part of the session: the push token registered when a session starts, the panel
// systems' reminder switches and the feed of the router's WhatsApp texts, which the debts'
// receipts read.
void registerDataSession(
    SessionRegistry& registry, SessionContext& session, std::shared_ptr<PrefsStore> prefs = nullptr);

} // namespace orvex
