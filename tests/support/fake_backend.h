#pragma once

#include "app/base/json.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QUrlQuery>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

class QTcpSocket;

namespace orvex::test {

// One part of a multipart/form-data body.
struct MultipartPart
{
    QString name;
    QString fileName; // null for a text field
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray data;

    bool isFile() const { return !fileName.isNull(); }
};

// What the fake backend received: one HTTP request as it came over the wire.
struct RecordedRequest
{
    QByteArray method;
    QString path; // without the leading "/" and the query: "orvex-api/auth/me.php"
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // in wire order, names as sent
    QByteArray body;
    QList<MultipartPart> parts; // filled for multipart/form-data bodies

    // Header value by case-insensitive name; null when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    QString queryValue(const QString& name) const { return query.queryItemValue(name, QUrl::FullyDecoded); }
    // The body decoded as JSON; none when it is not JSON.
    std::optional<JsonValue> json() const;
    // A JSON body's member as JSON text ("\"7\"", "7", "true"); null when absent.
    QString jsonMember(std::string_view key) const;
    // A multipart text field by name (the first of that name); null when absent.
    QString field(const QString& name) const;
    // The multipart text fields in the order sent, each "name=value"; empty for a body of another kind.
    QStringList fields() const;
};

// A scripted answer of the fake backend.
struct FakeReply
{
    enum class Kind { Respond, Drop, Truncate, Stall, Trickle, Endless };

    Kind kind = Kind::Respond;
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds delay{0}; // logical: scaled by the installed clock
    std::chrono::milliseconds every{0}; // trickle: logical time between bytes

    static FakeReply json(const JsonValue& body, int status = 200);
    // {"status": "success", "message": ..., "data": ...}
    static FakeReply success(const JsonValue& data = JsonObject{}, const QString& message = {});
    // {"status": status, "message": ..., "data": ...}; data omitted when none.
    static FakeReply envelope(const QString& status, const QString& message,
        std::optional<JsonValue> data = std::nullopt, int httpStatus = 200);
    static FakeReply failure(
        const QString& message, int httpStatus = 200, std::optional<JsonValue> data = std::nullopt);
    static FakeReply raw(int status, const QByteArray& body, const QByteArray& contentType);
    static FakeReply html(int status, const QByteArray& page);
    // Closes the connection without a byte of reply. The HTTP stack may resend the request once
    // or twice on its own in that case (each resend takes the next scripted reply).
    static FakeReply drop();
    // Sends the status line and headers announcing a body, then closes: a transport failure that
    // the HTTP stack does not resend.
    static FakeReply truncate();
    // Never answers; the connection stays open.
    static FakeReply stall();
    // A redirect (301, 302, 303, 307, 308) to `location`.
    static FakeReply redirect(int status, const QByteArray& location);
    // Announces `body` whole, then sends it one byte per `every` (logical).
    static FakeReply trickle(const QByteArray& body, std::chrono::milliseconds every);
    // A 200 whose body never ends: 64 KB chunks, written as fast as the client reads them.
    static FakeReply endless();

    FakeReply after(std::chrono::milliseconds logical) const;
};

// A scripted HTTP/1.1 server on 127.0.0.1 with a free port: records every request and answers
// from a queue of replies per path, then that path's default, then the fallback (404).
// Written on QTcpServer so that it can drop, stall and delay answers at will.
class FakeBackend : public QObject
{
    Q_OBJECT
public:
    explicit FakeBackend(QObject* parent = nullptr);
    ~FakeBackend() override;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    QString baseUrl() const;

    void enqueue(const QString& path, const FakeReply& reply);
    void setDefault(const QString& path, const FakeReply& reply);
    void setFallback(const FakeReply& reply) { m_fallback = reply; }
    // Answers by the whole request (one path, many actions); none falls through to the queues.
    using Responder = std::function<std::optional<FakeReply>(const RecordedRequest&)>;
    void setResponder(Responder responder) { m_responder = std::move(responder); }

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString& path) const;
    int count(const QString& path) const { return int(requestsTo(path).size()); }
    // Bytes written by endless and trickled bodies so far.
    qint64 streamedBytes() const { return m_streamed; }
    RecordedRequest last() const { return m_requests.isEmpty() ? RecordedRequest{} : m_requests.last(); }
    void clearRequests() { m_requests.clear(); }
    // Waits (running the event loop) until at least n requests have arrived.
    bool waitForRequests(int n, int timeoutMs = 5000);

    // While false, new connections are never accepted: the listen queue is held full, so a
    // client's connection attempt hangs until its own connect time-out.
    void setAccepting(bool accepting);
    // Stops listening: connection attempts are then refused.
    void stopListening();
    // Connections taken so far (queue fillers aside), and those of them still open.
    int connectionsAccepted() const { return m_accepted; }
    int openConnections() const { return int(m_buffers.size()); }

signals:
    void requestReceived(const orvex::test::RecordedRequest& request);
    // A client closed one of its connections.
    void connectionClosed();

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void handle(QTcpSocket* socket, RecordedRequest request);
    void answer(QTcpSocket* socket, const FakeReply& reply);
    FakeReply nextReply(const QString& path);

    QTcpServer m_server;
    quint16 m_port = 0;
    QHash<QString, std::deque<FakeReply>> m_queues;
    QHash<QString, FakeReply> m_defaults;
    FakeReply m_fallback;
    Responder m_responder;
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QTcpSocket*, bool> m_busy;
    QList<QTcpSocket*> m_fillers;
    QList<quint16> m_fillerPorts;
    qint64 m_streamed = 0;
    int m_accepted = 0;
};

// Parses a multipart/form-data body with the boundary of its Content-Type header.
QList<MultipartPart> parseMultipart(const QByteArray& contentType, const QByteArray& body);

} // namespace orvex::test
