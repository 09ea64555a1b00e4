#pragma once

#include "sample_backend/json_text.h"

#include <QList>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace orvex::sample {

// One request as the areas read it: method, path, query and the fields of its body, whatever
// form the body came in (a JSON object, multipart form data or a URL-encoded form).
class SampleRequest
{
public:
    // A file part of a multipart body: its field name, file name, own content type and content.
    struct FilePart
    {
        QString field;
        QString fileName;
        QByteArray contentType;
        QByteArray content;
    };

    // Reads the body by its content type. None when the body cannot be read (400).
    static std::optional<SampleRequest> parse(QByteArray method, QString path, const QUrlQuery& query,
        QList<std::pair<QByteArray, QByteArray>> headers, QByteArray body, QString* error);

    const QByteArray& method() const { return m_method; }
    // Without the leading "/": "orvex-api/auth/me.php".
    const QString& path() const { return m_path; }
    // A header's value by case-insensitive name; empty when absent.
    QByteArray header(QByteArrayView name) const;

    // A field of the body, else of the query; none when neither has it.
    std::optional<QString> field(QStringView name) const;
    // The field's text, the empty text when absent.
    QString text(QStringView name) const { return field(name).value_or(QString()); }
    // A JSON body's member as it came (an object, a list, a number); null when absent or not JSON.
    const json::value* jsonMember(std::string_view name) const;
    bool hasJsonBody() const { return m_json.has_value(); }
    // Form fields came in the body (multipart or URL-encoded).
    bool hasFormBody() const { return m_formBody; }
    const QList<FilePart>& files() const { return m_files; }

private:
    QByteArray m_method;
    QString m_path;
    QUrlQuery m_query;
    QList<std::pair<QByteArray, QByteArray>> m_headers;
    std::optional<json::object> m_json;
    QList<std::pair<QString, QString>> m_form;
    bool m_formBody = false;
    QList<FilePart> m_files;
};

} // namespace orvex::sample
