#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace orvex {

class PrefsStore;
class SessionContext;
class SessionRegistry;
class WhatsAppTemplatesHost;

// Tells the backend the device's push token with the program's version and build; a collector's
// device, or one without a token (the desktop), registers nothing.
QCoro::Task<> registerPushToken(SessionContext& session);

// The data area's part of the session: the push token registered when a session starts, the panel
// systems' reminder switches and, given the host that holds them, the feed of the router's
// WhatsApp texts.
void registerDataSession(SessionRegistry& registry, SessionContext& session, WhatsAppTemplatesHost* templatesHost,
    std::shared_ptr<PrefsStore> prefs = nullptr);

} // namespace orvex
