#pragma once

#include <QString>
#include <QUrl>

namespace orvex {

// Click-to-chat on WhatsApp to the digits of a phone as it is stored (no country code added);
// an invalid URL when no digit is left.
QUrl whatsAppChatLink(const QString& phone);

} // namespace orvex
