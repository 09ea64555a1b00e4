/*
 * Gives tests an HTTPS server whose certificate no authority vouches for. makeSelfSigned creates
 * the key and certificate with OpenSSL and hands them to Qt as PEM; TlsPanel serves them on a free
 * local port, answers with one fixed body and counts the requests. It needs a running event loop,
 * as the work is done in signal handlers.
 */
#pragma once

// A panel answering its login resources over TLS on 127.0.0.1 with a self-signed certificate made
// here with OpenSSL, each server with a key and certificate of its own.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace orvex::test {

struct SelfSigned
{
    QSslCertificate certificate;
    QSslKey key;
};

inline SelfSigned makeSelfSigned(const char* commonName)
{
    // A new P-256 key on each call, so two certificates with the same name still have different
    // fingerprints.
    EVP_PKEY* pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* cert = X509_new();
    // The field counts from zero: 2 stands for X.509 version 3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), long(QRandomGenerator::global()->bounded(1, 1 << 30)));
    // Valid from an hour ago until a day (86400 seconds) from now, so a slightly wrong clock does
    // not matter.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, pkey);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // The issuer is the certificate's own subject, which makes it self-signed. Signing comes last
    // because the signature covers the fields set before it.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, pkey, EVP_sha256());
    const auto pem = [](auto write) {
        BIO* bio = BIO_new(BIO_s_mem());
        write(bio);
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        // Copies the bytes out, as `data` points into the BIO's own memory and is gone after
        // BIO_free.
        QByteArray out(data, qsizetype(size));
        BIO_free(bio);
        return out;
    };
    SelfSigned s;
    s.certificate = QSslCertificate(pem([cert](BIO* b) { PEM_write_bio_X509(b, cert); }), QSsl::Pem);
    s.key = QSslKey(pem([pkey](BIO* b) { PEM_write_bio_PrivateKey(b, pkey, nullptr, nullptr, 0, nullptr, nullptr); }),
        QSsl::Ec, QSsl::Pem);
    X509_free(cert);
    EVP_PKEY_free(pkey);
    return s;
}

// Answers every request with `body` (HTTP 200, JSON) and closes the connection.
class TlsPanel : public QObject
{
public:
    explicit TlsPanel(const SelfSigned& identity, QByteArray body = R"({"status":200,"data":{"site":{}}})")
        : m_body(std::move(body))
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(identity.certificate);
        config.setPrivateKey(identity.key);
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(config);
        // Port 0 lets the system choose a free one; port() tells which.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket] {
                    // A request can arrive in pieces, so the bytes are gathered per socket until
                    // the blank line that ends the headers. A request body is not waited for.
                    m_buffer[socket] += socket->readAll();
                    if (!m_buffer[socket].contains("\r\n\r\n"))
                        return;
                    ++m_requests;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                  "Content-Length: "
                        + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    socket->flush();
                    // Closes after the pending bytes have been written, so the reply is not cut
                    // off.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QAbstractSocket::disconnected, socket, [this, socket] {
                    // Dropped before the socket is deleted, since its pointer is the key and a
                    // later socket could get the same address.
                    m_buffer.remove(socket);
                    socket->deleteLater();
                });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // Counts requests whose headers arrived decrypted, so a client that breaks off at the
    // certificate adds nothing.
    int requests() const { return m_requests; }

private:
    QSslServer m_server;
    QByteArray m_body;
    QHash<QTcpSocket*, QByteArray> m_buffer;
    int m_requests = 0;
};

} // namespace orvex::test
