/*
 * Turns a raw HTTP request into one set of fields that handlers read by name. parse() picks a
 * reader by content type and stores either a JSON object or form fields with their files; field()
 * later searches these and then the query. A body that cannot be read gives no request at all,
 * with the reason in the error text, so nothing half-read reaches a handler.
 */
#include "sample_backend/sample_request.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// When a header is sent more than once, the first one counts.
QByteArray headerValue(const QList<std::pair<QByteArray, QByteArray>>& headers, QByteArrayView name)
{
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// The parameter of a header value such as `multipart/form-data; boundary="abc"`.
QByteArray headerParameter(const QByteArray& value, QByteArrayView name)
{
    for (const QByteArray& part : value.split(';')) {
        const QByteArray trimmed = part.trimmed();
        const qsizetype eq = trimmed.indexOf('=');
        // Skips pieces without a name before "=", such as the leading "multipart/form-data", and
        // parameters of other names.
        if (eq <= 0 || QByteArrayView(trimmed.left(eq)).trimmed().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QByteArray v = trimmed.mid(eq + 1).trimmed();
        // The size test matters for a lone quote, which both starts and ends with itself and is
        // kept as it is.
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        return v;
    }
    return {};
}

// The text fields of a multipart/form-data body, its file parts into `files`; none when it is not
// well formed.
std::optional<QList<std::pair<QString, QString>>> parseMultipart(
    const QByteArray& body, const QByteArray& boundary, QList<SampleRequest::FilePart>& files)
{
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    const QByteArray nextDelimiter = "\r\n" + delimiter;
    QList<std::pair<QString, QString>> fields;
    // Text before the first delimiter is ignored.
    qsizetype at = body.indexOf(delimiter);
    if (at < 0)
        return std::nullopt;
    // At the top of each round, at points to the start of a delimiter. For boundary "abc" that is
    // "--abc": two dashes after it end the body, a line break opens the next part, and anything
    // else makes the body malformed.
    while (true) {
        at += delimiter.size();
        if (body.mid(at, 2) == "--")
            return fields;
        if (body.mid(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
        if (headersEnd < 0)
            return std::nullopt;
        // Splitting at the line feed leaves a carriage return on the lines, which trimmed() takes
        // off the values.
        const QList<QByteArray> lines = body.mid(at, headersEnd - at).split('\n');
        QByteArray disposition;
        QByteArray partType;
        for (const QByteArray& line : lines) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArrayView headerName = QByteArrayView(line.left(colon)).trimmed();
            if (headerName.compare("content-disposition", Qt::CaseInsensitive) == 0)
                disposition = line.mid(colon + 1).trimmed();
            else if (headerName.compare("content-type", Qt::CaseInsensitive) == 0)
                partType = line.mid(colon + 1).trimmed();
        }
        const qsizetype contentStart = headersEnd + 4;
        // The line break before the delimiter belongs to the delimiter, so it is not part of the
        // content; line breaks inside a file are kept.
        const qsizetype next = body.indexOf(nextDelimiter, contentStart);
        if (next < 0)
            return std::nullopt;
        const QByteArray name = headerParameter(disposition, "name");
        if (name.isEmpty())
            return std::nullopt;
        const QByteArray fileName = headerParameter(disposition, "filename");
        // Null means that there is no filename parameter. An empty one, filename="", is not null
        // and still makes the part a file, as browsers send it when no file was chosen.
        if (fileName.isNull())
            fields.append({QString::fromUtf8(name), QString::fromUtf8(body.mid(contentStart, next - contentStart))});
        else
            files.append({QString::fromUtf8(name), QString::fromUtf8(fileName), partType,
                body.mid(contentStart, next - contentStart)});
        // Steps over the line break only, so that at points to "--" again as the loop expects.
        at = next + 2;
    }
}

} // namespace

std::optional<SampleRequest> SampleRequest::parse(QByteArray method, QString path, const QUrlQuery& query,
    QList<std::pair<QByteArray, QByteArray>> headers, QByteArray body, QString* error)
{
    SampleRequest r;
    r.m_method = std::move(method);
    r.m_path = std::move(path);
    r.m_query = query;
    r.m_headers = std::move(headers);

    // Read from the member, since headers has been moved from by now.
    const QByteArray contentType = headerValue(r.m_headers, "content-type");
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // A blank body is accepted whatever its content type; such a request has only its query
    // fields.
    if (body.trimmed().isEmpty())
        return r;
    // Without a content type, a body that starts with "{" is still read as JSON; any other untyped
    // body is refused below.
    if (mime == "application/json" || (mime.isEmpty() && (body.trimmed().startsWith('{')))) {
        boost::system::error_code ec;
        json::value value = json::parse(json::string_view(body.constData(), size_t(body.size())), ec);
        if (ec)
            return fail(u"The request body is not valid JSON."_s);
        if (!value.is_object())
            return fail(u"The request body must be a JSON object."_s);
        r.m_json = std::move(value.get_object());
    } else if (mime == "multipart/form-data") {
        auto fields = parseMultipart(body, headerParameter(contentType, "boundary"), r.m_files);
        if (!fields)
            return fail(u"The multipart form body is not well formed."_s);
        r.m_form = std::move(*fields);
        // Set even when the body held only files, so that refuseBody() still recognises a form.
        r.m_formBody = true;
    } else if (mime == "application/x-www-form-urlencoded") {
        // QUrlQuery does not read "+" as a space, so it is replaced before the percent-decoding:
        // "a+b%2Bc" becomes "a b+c", with the encoded plus kept.
        const QUrlQuery form(QString::fromUtf8(QByteArray(body).replace('+', ' ')));
        for (const auto& [key, value] : form.queryItems(QUrl::FullyDecoded))
            r.m_form.append({key, value});
        r.m_formBody = true;
    } else {
        return fail(u"Unsupported request body type."_s);
    }
    return r;
}

QByteArray SampleRequest::header(QByteArrayView name) const
{
    return headerValue(m_headers, name);
}

// The pointer leads into this request and must not outlive it.
const json::value* SampleRequest::jsonMember(std::string_view name) const
{
    if (!m_json)
        return nullptr;
    return m_json->if_contains(name);
}

std::optional<QString> SampleRequest::field(QStringView name) const
{
    // A member found in the JSON body ends the search, even if the query has a field of the same
    // name.
    if (m_json) {
        const QByteArray key = name.toUtf8();
        if (const json::value* value = m_json->if_contains(std::string_view(key.constData(), size_t(key.size()))))
            return scalarText(*value);
    }
    // The first of several form fields with the same name wins.
    for (const auto& [key, value] : m_form) {
        if (key == name)
            return value;
    }
    const QString key = name.toString();
    if (m_query.hasQueryItem(key))
        return m_query.queryItemValue(key, QUrl::FullyDecoded);
    return std::nullopt;
}

} // namespace orvex::sample
