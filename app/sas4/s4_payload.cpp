/*
 * Encrypts and decrypts texts in the salted format of the openssl command: base64 of "Salted__",
 * an 8-byte salt and AES-256-CBC data. Both directions derive key and IV from passphrase and salt
 * through deriveKeyAndIv, then run runAes. Random version 4 UUIDs are made here too.
 */
#include "app/sas4/s4_payload.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <openssl/evp.h>

#include <memory>

namespace orvex {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Eight bytes long; the offsets 8 and 16 in decryptSas4Payload rest on that.
constexpr QByteArrayView kSaltedMagic = "Salted__";

// The key must hold 32 bytes and the IV 16: OpenSSL gets bare pointers and cannot check the
// lengths.
std::optional<QByteArray> runAes(bool encrypt, const QByteArray& input, const QByteArray& key, const QByteArray& iv)
{
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Padding adds at most one 16-byte block, so 32 spare bytes are enough.
    QByteArray out(input.size() + 32, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(
            ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(input.constData()), int(input.size()))
        != 1)
        return std::nullopt;
    // Handles the padding; when decrypting, a wrong passphrase usually fails here.
    if (EVP_CipherFinal_ex(ctx.get(), o + written, &last) != 1)
        return std::nullopt;
    out.resize(written + last);
    return out;
}

} // namespace

QByteArray secureRandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // The system generator reads the operating system's cryptographic source.
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

std::pair<QByteArray, QByteArray> deriveKeyAndIv(const QByteArray& passphrase, const QByteArray& salt)
{
    QByteArray material;
    QByteArray previous;
    // Each MD5 gives 16 bytes and feeds the next, so three rounds make 48: 32 for the key, 16 for
    // the IV.
    while (material.size() < 48) {
        previous = QCryptographicHash::hash(QByteArray(previous + passphrase + salt), QCryptographicHash::Md5);
        material += previous;
    }
    return {material.left(32), material.mid(32, 16)};
}

QString encryptSas4Payload(const QString& text, const QByteArray& passphrase, std::optional<QByteArray> salt)
{
    // A given salt makes the result repeatable; it must be 8 bytes long to be read back.
    const QByteArray s = salt ? *salt : secureRandomBytes(8);
    const auto [key, iv] = deriveKeyAndIv(passphrase, s);
    const std::optional<QByteArray> cipher = runAes(true, text.toUtf8(), key, iv);
    return QString::fromLatin1(QByteArray(kSaltedMagic.toByteArray() + s + cipher.value_or(QByteArray())).toBase64());
}

std::optional<QByteArray> decryptSas4Payload(const QByteArray& base64, const QByteArray& passphrase)
{
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& bytes = decoded.decoded;
    // 32 is the least possible: 8 of magic, 8 of salt and one cipher block.
    if (!decoded || bytes.size() < 32 || !bytes.startsWith(kSaltedMagic))
        return std::nullopt;
    const auto [key, iv] = deriveKeyAndIv(passphrase, bytes.mid(8, 8));
    return runAes(false, bytes.mid(16), key, iv);
}

QString newUuidV4()
{
    QByteArray b = secureRandomBytes(16);
    // Sets the version and variant bits of RFC 4122: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF
    // below.
    b[6] = char((uchar(b[6]) & 0x0F) | 0x40);
    b[8] = char((uchar(b[8]) & 0x3F) | 0x80);
    const QString hex = QString::fromLatin1(b.toHex());
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' + hex.mid(20);
}

} // namespace orvex
