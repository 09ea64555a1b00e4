#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace orvex {

class BackendClient;
class PrefsStore;
class SessionContext;
class SessionRegistry;

// Tells the backend the device's push token with the program's version and build; a collector's
// device, or one without a token (the desktop), registers nothing.
QCoro::Task<> registerPushToken(SessionContext& session);

// Takes the device's push token back from the account, through the client of the session that
// is leaving; nothing is sent without a token.
QCoro::Task<> unregisterPushToken(std::shared_ptr<BackendClient> client);

// The data area's part of the session: the push token registered when a session starts and taken
// back when the account leaves, the panel systems' reminder switches and the feed of the router's
// WhatsApp texts, which the debts' receipts read.
void registerDataSession(
    SessionRegistry& registry, SessionContext& session, std::shared_ptr<PrefsStore> prefs = nullptr);

} // namespace orvex
