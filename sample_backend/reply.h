#pragma once

#include "sample_backend/json_text.h"

#include <QString>

#include <optional>

namespace orvex::sample {

// What a handler answers: an HTTP status and the backend's envelope {status, message, data}.
struct Reply
{
    int status = 200;
    json::object body;
    // A file instead of the envelope (an export): its bytes, type and the name it is offered as.
    std::optional<QByteArray> file;
    QByteArray fileType;
    QString fileName;

    // {"status": "success", "message": message when not empty, "data": data}
    static Reply success(json::object data = {}, const QString& message = {});
    // {"status": "error", "message": message, "data": data when given}
    static Reply failure(int httpStatus, const QString& message, std::optional<json::object> data = std::nullopt);

    // The usual refusals, one wording each.
    static Reply badRequest(const QString& message) { return failure(400, message); }
    static Reply forbidden(const QString& message) { return failure(403, message); }
    static Reply notFound(const QString& message) { return failure(404, message); }
    // The request was understood but cannot be carried out (a final answer: the program drops a
    // queued operation that gets it, where 404, 409 and 423 would keep it queued).
    static Reply unprocessable(const QString& message) { return failure(422, message); }
    // A required field is missing or empty.
    static Reply missingField(const QString& name);
    static Reply fileDownload(QByteArray bytes, QByteArray contentType, QString name);

    QByteArray bodyText() const { return writeJson(body); }
};

} // namespace orvex::sample
