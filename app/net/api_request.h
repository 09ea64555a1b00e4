#pragma once

#include "app/base/json.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

namespace orvex {

// A multipart form as a value, so that a retried request can build the same body again.
struct MultipartForm
{
    struct Part
    {
        QString name;
        QString text; // a text field's value
        bool isFile = false;
        QString fileName; // file parts only
        QByteArray contentType;
        QByteArray data; // the file's content; read from `filePath` when that is set
        QString filePath;
        QList<std::pair<QByteArray, QByteArray>> headers;
    };

    QByteArray boundary;
    QList<Part> parts;

    void addField(const QString& name, const QString& value);
    void addFile(const QString& name, const QString& fileName, const QByteArray& contentType, const QByteArray& data);
    // The value of the first field of that name; none when there is none.
    std::optional<QString> field(const QString& name) const;
};

// A copy that can be sent again: same boundary, same fields and files in the same order.
MultipartForm cloneMultipartBody(const MultipartForm& form);

// A JSON body written beforehand (a large one in a worker), sent as these bytes on every try. It
// carries no password: the reply's texts are not searched for its values.
struct WrittenJson
{
    QByteArray bytes;
};

// What the hooks read and write for one request besides the request itself.
struct RequestExtras
{
    int retries = 0; // how many times this request has been sent again
    bool idempotent = false; // may be sent twice after a failure that may have reached the server
    // False: sent once whatever the failure (a poller's read, whose next tick asks afresh).
    bool retry = true;
    // A reply the backend takes long to build (a search over many devices) waits this long; the
    // whole-request deadline grows with it. Zero: the client's own time-outs.
    std::chrono::milliseconds receiveTimeout{0};
};

// One backend request as a value: method, path relative to the base URL, query, body, headers.
struct ApiRequest
{
    QByteArray method = "GET";
    QString path;
    QList<std::pair<QString, QString>> query;
    // No body, a JSON object or written JSON (both sent as "application/json"), or a multipart form.
    std::variant<std::monostate, JsonObject, MultipartForm, WrittenJson> body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    RequestExtras extras;
    // The management system the request is about ("earthlink", "sas4"); empty: the own system.
    // Whoever builds the request sets it; the client sends it as "X-Orvex-System".
    QString system;

    static ApiRequest get(const QString& path, QList<std::pair<QString, QString>> query = {});
    static ApiRequest post(const QString& path, JsonObject body);
    static ApiRequest postForm(const QString& path, MultipartForm form);
    static ApiRequest postWritten(const QString& path, QByteArray json);
    ApiRequest& idempotent()
    {
        extras.idempotent = true;
        return *this;
    }
    ApiRequest& once()
    {
        extras.retry = false;
        return *this;
    }
    ApiRequest& waitingUpTo(std::chrono::milliseconds receive)
    {
        extras.receiveTimeout = receive;
        return *this;
    }
    ApiRequest& forSystem(const QString& name)
    {
        system = name;
        return *this;
    }

    void setHeader(const QByteArray& name, const QByteArray& value);
    QByteArray header(const QByteArray& name) const;
    std::optional<QString> queryValue(const QString& name) const;
};

// One HTTP response, any status. The body is JSON when it parses as JSON, else text.
struct HttpResponse
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    std::optional<JsonValue> json;
    // What the request carried that no text made from this reply may show or log: the session
    // token, a typed password.
    QStringList secrets;

    const JsonObject* object() const { return json && json->is_object() ? &json->get_object() : nullptr; }
    QString text() const { return QString::fromUtf8(body); }
};

// A request that failed in transport, mapped once from the network layer.
struct TransportError
{
    enum class Kind {
        connectionTimeout,
        sendTimeout,
        receiveTimeout,
        cancelled,
        badCertificate,
        badResponse,
        connectionError,
        unknown
    };

    Kind kind = Kind::unknown;
    // The failure came from the socket (refused, reset, unreachable, no such host).
    bool socketCause = false;
    // The failure came from the HTTP protocol layer (a malformed or cut reply).
    bool protocolCause = false;
    int osErrorCode = 0;
    QString osMessage;
    QString message;
    // The response that came with the failure, when one did.
    std::optional<HttpResponse> response;
    // Ended by the client itself (overall deadline, oversized body, refused redirect): sending it
    // again would end the same way.
    bool final = false;
};

// What one send gives: a response of any status, or a transport failure.
using HttpResult = std::variant<HttpResponse, TransportError>;

// The request did not reach the server.
bool isOfflineError(const TransportError& error);
// May be sent again when the caller marked the request idempotent.
bool isRetryableError(const TransportError& error);

} // namespace orvex
