/*
 * Builds backend requests as self-contained values and sorts transport failures into those that
 * mean offline and those worth another try. Each maker fills in the path and, for a POST, exactly
 * one kind of body; headers and extras are added to the value afterwards. Header names are matched
 * without regard to case, while form and query names must match exactly.
 */
#include "app/net/api_request.h"

#include "app/base/json_read.h"

#include <QRandomGenerator>

namespace orvex {

void MultipartForm::addField(const QString& name, const QString& value)
{
    Part p;
    p.name = name;
    p.text = value;
    parts.append(p);
}

void MultipartForm::addFile(
    const QString& name, const QString& fileName, const QByteArray& contentType, const QByteArray& data)
{
    Part p;
    p.name = name;
    p.isFile = true;
    p.fileName = fileName;
    p.contentType = contentType;
    p.data = data;
    parts.append(p);
}

// File parts are passed over even when their name matches.
std::optional<QString> MultipartForm::field(const QString& name) const
{
    for (const Part& p : parts)
        if (!p.isFile && p.name == name)
            return p.text;
    return std::nullopt;
}

MultipartForm cloneMultipartBody(const MultipartForm& form)
{
    // Parts are values: the copy re-reads nothing and keeps the boundary, order and headers.
    return form;
}

ApiRequest ApiRequest::get(const QString& path, QList<std::pair<QString, QString>> query)
{
    ApiRequest r;
    r.path = path;
    r.query = std::move(query);
    return r;
}

ApiRequest ApiRequest::post(const QString& path, JsonObject body)
{
    ApiRequest r;
    r.method = "POST";
    r.path = path;
    r.body = std::move(body);
    return r;
}

ApiRequest ApiRequest::postForm(const QString& path, MultipartForm form)
{
    ApiRequest r;
    r.method = "POST";
    r.path = path;
    // A boundary the caller has set is kept. A missing one is drawn here, once, so every resend of
    // this request value carries the same one.
    if (form.boundary.isEmpty())
        form.boundary = "orvex-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    r.body = std::move(form);
    return r;
}

ApiRequest ApiRequest::postWritten(const QString& path, QByteArray json)
{
    ApiRequest r;
    r.method = "POST";
    r.path = path;
    r.body = WrittenJson{std::move(json)};
    return r;
}

// Replacing keeps the position and spelling of the first entry: setting "content-type" after
// "Content-Type" changes only the value.
void ApiRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    for (auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    headers.append({name, value});
}

// A missing header and one with an empty value both give an empty result; queryValue tells the two
// cases apart.
QByteArray ApiRequest::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

std::optional<QString> ApiRequest::queryValue(const QString& name) const
{
    for (const auto& [k, v] : query)
        if (k == name)
            return v;
    return std::nullopt;
}

bool isOfflineError(const TransportError& e)
{
    using K = TransportError::Kind;
    if (e.kind == K::connectionTimeout)
        return true;
    if (e.kind != K::connectionError || !e.socketCause)
        return false;
    if (e.osErrorCode == 7 || e.osErrorCode == 101 || e.osErrorCode == 111 || e.osErrorCode == 113)
        return true;
    // Falls back to the wording when the code is not one of those above. The needles are lower
    // case, so the text is lowered to match "Connection refused" too.
    const QString text = (e.message + QLatin1Char(' ') + e.osMessage).toLower();
    for (const char* needle :
        {"failed host lookup", "connection refused", "network is unreachable", "no route to host"})
        if (text.contains(QLatin1String(needle)))
            return true;
    return false;
}

bool isRetryableError(const TransportError& e)
{
    using K = TransportError::Kind;
    switch (e.kind) {
    case K::connectionTimeout:
    case K::sendTimeout:
    case K::connectionError:
        return true;
    case K::unknown:
        return e.socketCause || e.protocolCause;
    // A receive timeout ends up here: the server may already have acted on the request.
    default:
        return false;
    }
}

} // namespace orvex
