#pragma once

// EarthLink's support chat: a token from the reseller API, then EarthLink's chat page opened in the
// browser with it.

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace orvex {

class EarthlinkClient;

// "chat/token" (an empty form), once, through the client's hooks but not its repeating runner: the
// non-empty text "access_token" of the answer. Throws EarthlinkError ("Could not open the chat.").
QCoro::Task<QString> fetchChatToken(std::shared_ptr<EarthlinkClient> client);
// The chat page on `host` ("/chat/"), with "?token=" and the token encoded as a query component
// (UTF-8, a space as "+") when there is one.
QString earthlinkChatAddress(const QString& host, const QString& token);

} // namespace orvex
