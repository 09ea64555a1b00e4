#include "app/base/json.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <charconv>
#include <cmath>

namespace orvex {

std::optional<JsonValue> parseJson(std::string_view text, JsonStorage storage)
{
    boost::system::error_code ec;
    JsonValue v = boost::json::parse(boost::json::string_view(text.data(), text.size()), ec, std::move(storage));
    if (ec)
        return std::nullopt;
    return v;
}

namespace {

void appendDouble(std::string& out, double d)
{
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, d);
    std::string_view s(buf, size_t(res.ptr - buf));
    out += s;
    // A real must read back as a real: "7" becomes "7.0".
    if (s.find_first_of(".eEn") == std::string_view::npos)
        out += ".0";
}

void write(std::string& out, const JsonValue& v)
{
    switch (v.kind()) {
    case boost::json::kind::null:
        out += "null";
        break;
    case boost::json::kind::bool_:
        out += v.get_bool() ? "true" : "false";
        break;
    case boost::json::kind::int64:
        out += std::to_string(v.get_int64());
        break;
    case boost::json::kind::uint64:
        out += std::to_string(v.get_uint64());
        break;
    case boost::json::kind::double_:
        appendDouble(out, v.get_double());
        break;
    case boost::json::kind::string:
        out += boost::json::serialize(v.get_string());
        break;
    case boost::json::kind::array: {
        out += '[';
        bool first = true;
        for (const auto& e : v.get_array()) {
            if (!first)
                out += ',';
            first = false;
            write(out, e);
        }
        out += ']';
        break;
    }
    case boost::json::kind::object: {
        out += '{';
        bool first = true;
        for (const auto& m : v.get_object()) {
            if (!first)
                out += ',';
            first = false;
            out += boost::json::serialize(m.key());
            out += ':';
            write(out, m.value());
        }
        out += '}';
        break;
    }
    }
}

} // namespace

QByteArray writeJson(const JsonValue& value)
{
    std::string out;
    write(out, value);
    return QByteArray(out.data(), qsizetype(out.size()));
}

QString writeJsonText(const JsonValue& value)
{
    return QString::fromUtf8(writeJson(value));
}

QString numberText(const JsonValue& number)
{
    std::string out;
    write(out, number);
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

JsonValue jsonString(const QString& s)
{
    const QByteArray u = s.toUtf8();
    return JsonValue(boost::json::string_view(u.constData(), size_t(u.size())));
}

} // namespace orvex
