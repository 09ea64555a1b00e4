#pragma once

#include "app/base/json.h"

#include <QString>

#include <optional>

namespace orvex {

struct SessionUser;

// The backend's WhatsApp session of the manager, replaced whole on every reply.
struct WhatsAppSession
{
    // "connected", "initializing", "reconnecting", "scan_needed", "pairing", "idle"; "error" when the
    // reply has none; any other text as the backend sent it.
    QString status;
    QString qr; // data URI of a PNG while a QR pairing waits for a scan
    QString phone;
    QString savedPhone;
    QString linkLost; // with "idle": "forbidden", another reason, or empty for an ordinary unlink

    static WhatsAppSession fromJson(const JsonObject& json);
    // What stands in for the reply right after an unlink.
    static WhatsAppSession idle();
    bool operator==(const WhatsAppSession&) const = default;
};

// The automatic subscriber alerts of one management system (canonical texts).
struct WhatsAppAlertSetup
{
    bool enableExpiryAlert = false;
    QString expiryTemplate;
    bool enableActivationAlert = false;
    QString activationTemplate;

    static WhatsAppAlertSetup fromJson(const JsonObject& json);
    bool operator==(const WhatsAppAlertSetup&) const = default;
};

// The code the manager types into WhatsApp; the reply's phone is not kept.
struct WhatsAppPairing
{
    QString code;

    static WhatsAppPairing fromJson(const JsonObject& json);
    bool operator==(const WhatsAppPairing&) const = default;
};

// The international digits the backend expects, from anything typed: "07…", "+964 7…", "00964…",
// "+964 07…" and the ten digits "7…" all give "9647…".
QString normalizeWhatsAppPhone(QStringView text);
// "+964 7xx xxx xxxx" for a 13-digit 964 number, else "+" and the digits; "" without digits.
QString formatWhatsAppPhone(QStringView text);
// The preference key of the last phone a pairing code was issued for, per signed-in user.
QString waLinkPhoneKey(const std::optional<SessionUser>& user);

} // namespace orvex
