/*
 * Brings a client's request into the demo's own form and flattens its parameters into one list of
 * named texts. fromApiRequest copies the method, path, query and body, and requestFields then
 * merges query and body, the body winning. Answers can so look a parameter up by name without
 * caring how it was sent.
 */
#include "app/demo/demo_request.h"

#include "app/base/json_read.h"

namespace orvex {

DemoRequest DemoRequest::fromApiRequest(const ApiRequest& request)
{
    DemoRequest out;
    out.method = request.method.toUpper();
    out.path = request.path;
    out.query = request.query;
    // Bytes that do not parse, or parse to something other than an object, leave the body empty;
    // the request then has just its query fields.
    if (const auto* written = std::get_if<WrittenJson>(&request.body)) {
        // The answers read a body's members, so written JSON is read back.
        if (std::optional<JsonValue> value = parseJson(written->bytes); value && value->is_object())
            out.body = std::move(value->get_object());
    } else if (const auto* json = std::get_if<JsonObject>(&request.body)) {
        out.body = *json;
    } else if (const auto* form = std::get_if<MultipartForm>(&request.body)) {
        out.body = *form;
    }
    return out;
}

void DemoFields::set(const QString& name, const QString& value)
{
    // Replacing in place keeps the order of first appearance, which names() returns.
    for (auto& [key, text] : m_entries) {
        if (key == name) {
            text = value;
            return;
        }
    }
    m_entries.append({name, value});
}

std::optional<QString> DemoFields::value(const QString& name) const
{
    for (const auto& [key, text] : m_entries)
        if (key == name)
            return text;
    return std::nullopt;
}

QString DemoFields::text(const QString& name, const QString& fallback) const
{
    return value(name).value_or(fallback);
}

qint64 DemoFields::number(const QString& name, qint64 fallback) const
{
    const std::optional<QString> v = value(name);
    if (!v)
        return fallback;
    // " 42 " reads as 42, while "4.5" and an empty text give the fallback.
    bool ok = false;
    const qint64 n = v->trimmed().toLongLong(&ok);
    return ok ? n : fallback;
}

QStringList DemoFields::names() const
{
    QStringList out;
    for (const auto& entry : m_entries)
        out << entry.first;
    return out;
}

DemoFields requestFields(const DemoRequest& request)
{
    // The query goes in first so that the body can replace it: a=1 in the query and a=2 in the
    // body leave a=2.
    DemoFields fields;
    for (const auto& [name, value] : request.query)
        fields.set(name, value);
    if (const auto* form = std::get_if<MultipartForm>(&request.body)) {
        for (const MultipartForm::Part& part : form->parts)
            if (!part.isFile)
                fields.set(part.name, part.text);
    } else if (const auto* map = std::get_if<JsonObject>(&request.body)) {
        for (const auto& m : *map)
            fields.set(toQString(std::string_view(m.key().data(), m.key().size())), textOf(&m.value()));
    }
    return fields;
}

} // namespace orvex
