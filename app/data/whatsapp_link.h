#pragma once

#include "app/base/json.h"

#include <QString>

#include <optional>

namespace orvex {

struct ApiError;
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

// What a failed pairing request tells the manager.
QString pairErrorText(const ApiError& error, const QString& language);
// A code of eight characters as "AB12-CD34"; any other code unchanged.
QString pairingCodeForDisplay(const QString& code);

// How the link screen shows a session (none before the first read).
enum class LinkTone { grey, green, accent, amber, red };
struct LinkStatusLook
{
    LinkTone tone = LinkTone::grey;
    QString title;
    QString subtitle; // for "connected" the formatted phone, read left to right
};
LinkStatusLook linkStatusLook(const std::optional<WhatsAppSession>& session, const QString& language);

// Session reads overlap (the poll, the reads after the pairing sheet, after start_qr and after an
// unlink): only the reply of the newest read started counts, so an answer from before an unlink
// cannot replace its idle state.
class SessionReadOrder
{
public:
    // The ticket of a read that starts now.
    quint64 begin() { return ++m_started; }
    bool isNewest(quint64 ticket) const { return ticket == m_started; }
    // A local step (the idle state after an unlink) outdates every read still running.
    void supersede() { ++m_started; }

private:
    quint64 m_started = 0;
};

} // namespace orvex
