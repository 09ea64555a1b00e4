#pragma once

// The SAS4 panels' encrypted request bodies: OpenSSL's salted AES form ("Salted__", 8 bytes of
// salt, AES-256-CBC with PKCS#7 padding, key and IV from EVP_BytesToKey with MD5 and one round),
// in Base64. The passphrase is the deployment's "sas4_payload_passphrase".

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

namespace orvex {

// `count` bytes from the system's secure random source.
QByteArray secureRandomBytes(int count);

// Key (32 bytes) and IV (16 bytes): D1 = MD5(pass | salt), Di = MD5(Di-1 | pass | salt).
std::pair<QByteArray, QByteArray> deriveKeyAndIv(const QByteArray& passphrase, const QByteArray& salt);

// The Base64 payload of a text; the salt is fresh secure random bytes unless one is given.
QString encryptSas4Payload(const QString& text, const QByteArray& passphrase, std::optional<QByteArray> salt = {});
// The text of a payload; none when it is not one or does not decrypt with the passphrase.
std::optional<QByteArray> decryptSas4Payload(const QByteArray& base64, const QByteArray& passphrase);

// A version-4 UUID from secure random bytes, lower-case, grouped 8-4-4-4-12.
QString newUuidV4();

} // namespace orvex
