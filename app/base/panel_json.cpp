/*
 * Reads one field that may arrive under several keys. jsonFirstField picks the value and the typed
 * readers convert it with the lenient readers; key order is priority, and a value that fails to
 * convert does not send the search on to later keys.
 */
#include "app/base/panel_json.h"

#include "app/base/json_read.h"

namespace orvex {

const JsonValue* jsonFirstField(const JsonObject& object, JsonKeys keys)
{
    for (const std::string_view key : keys) {
        const JsonValue* v = member(object, key);
        if (!v || v->is_null())
            continue;
        // A blank text counts as missing so that a later key can supply the value; 0 and false are
        // real values and end the search.
        if (v->is_string() && textOf(v).trimmed().isEmpty())
            continue;
        return v;
    }
    return nullptr;
}

QString readJsonString(const JsonObject& object, JsonKeys keys)
{
    return textOf(jsonFirstField(object, keys)).trimmed();
}

std::optional<qint64> readJsonInt(const JsonObject& object, JsonKeys keys)
{
    const JsonValue* v = jsonFirstField(object, keys);
    if (!v)
        return std::nullopt;
    if (v->is_number())
        return truncatedNumberOr(v);
    return parseDecimalInt(textOf(v));
}

std::optional<double> readJsonDouble(const JsonObject& object, JsonKeys keys)
{
    const JsonValue* v = jsonFirstField(object, keys);
    if (!v)
        return std::nullopt;
    if (v->is_number())
        return realNumberOr(v);
    QString text = textOf(v);
    // Commas are taken as thousands separators: "1,250.5" becomes 1250.5.
    text.remove(u',');
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

bool readJsonBool(const JsonObject& object, JsonKeys keys)
{
    const JsonValue* v = jsonFirstField(object, keys);
    if (!v)
        return false;
    if (v->is_bool())
        return v->get_bool();
    if (v->is_number())
        return realNumberOr(v) != 0.0;
    // Not trimmed, unlike readJsonString, so "Online" is true but "online " is false.
    const QString t = textOf(v).toLower();
    return t == u"true" || t == u"1" || t == u"yes" || t == u"online" || t == u"active";
}

} // namespace orvex
