/*
 * Builds the replies that handlers return: success and failure fill the envelope, missingField
 * goes through failure by way of unprocessable, and fileDownload fills the file fields and leaves
 * the envelope empty.
 */
#include "sample_backend/reply.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

Reply Reply::success(json::object data, const QString& message)
{
    Reply r;
    r.body["status"] = "success";
    if (!message.isEmpty())
        r.body["message"] = jsonText(message);
    // Written even when empty, unlike in failure, where "data" appears only when given.
    r.body["data"] = std::move(data);
    return r;
}

Reply Reply::failure(int httpStatus, const QString& message, std::optional<json::object> data)
{
    Reply r;
    r.status = httpStatus;
    r.body["status"] = "error";
    r.body["message"] = jsonText(message);
    if (data)
        r.body["data"] = std::move(*data);
    return r;
}

Reply Reply::missingField(const QString& name)
{
    return unprocessable(u"The field \""_s + name + u"\" is required."_s);
}

Reply Reply::fileDownload(QByteArray bytes, QByteArray contentType, QString name)
{
    Reply r;
    r.file = std::move(bytes);
    r.fileType = std::move(contentType);
    r.fileName = std::move(name);
    return r;
}

} // namespace orvex::sample
