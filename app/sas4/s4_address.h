#pragma once

// SAS4 panel addresses in the forms people copy from a browser, turned into the one base address
// every SAS4 call uses, and the trust of panels' certificates by fingerprint per host and port:
// a certificate that fails normal verification is accepted only when its SHA-256 was pinned for
// that host and port after the user said yes to it.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <stdexcept>

class QSslCertificate;

namespace orvex {

// "empty" or "bad url".
class PanelAddressError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Scheme and host in lower case, a port only when not the scheme's default, the panel's own API
// path removed, always ending in "/". Throws PanelAddressError.
QString normalizePanelUrl(const QString& text);
bool isLocalHost(const QString& host);
bool isIpLiteral(const QString& host);

// The SHA-256 of the certificate's DER form, 64 lower-case hex digits.
QString certificateFingerprint(const QSslCertificate& certificate);

// The process-wide pin store ("host:port" -> fingerprint), kept under "s4_cert_pins_v1".
namespace s4pins {
inline const QString storeKey = QStringLiteral("s4_cert_pins_v1");
QString keyFor(const QString& host, int port);
// Adds the stored entries (a JSON object); anything else leaves the store as it is.
void load(const QString& storedJson);
// None when nothing is pinned for the host and port.
QString pinOf(const QString& host, int port);
// Sets the entry; `persist` receives the JSON text of the whole store.
void pin(const QString& host, int port, const QString& fingerprint);
void setWriter(std::function<void(const QString& json)> writer);
QString storedForm();
void clearForTests();
} // namespace s4pins

// The bad-certificate decision of every panel connection: only a pinned fingerprint passes.
bool checkPanelCertificate(const QSslCertificate& certificate, const QString& host, int port);

} // namespace orvex
