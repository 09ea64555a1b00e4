/*
 * Turns JSON values into compact text and converts strings between Qt and Boost.JSON. writeJson
 * starts one output buffer, and write appends to it by the kind of each value, calling itself for
 * the contents of arrays and objects. Strings and member keys share one escaping routine, and
 * reals go through their own so that they stay distinguishable from integers. scalarText reuses
 * the writer for reals, so a number reads the same in a form field as in JSON.
 */
#include "sample_backend/json_text.h"

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

void writeString(QByteArray& out, json::string_view text)
{
    static const char kHex[] = "0123456789abcdef";
    out.append('"');
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative. Without the cast they would
        // pass the test for control characters below and be escaped instead of copied.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (u < 0x20) {
                out.append("\\u00");
                out.append(kHex[u >> 4]);
                out.append(kHex[u & 0xf]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

void writeReal(QByteArray& out, double d)
{
    // JSON has no infinities or NaN; nothing in the sample world makes one, but never write junk.
    if (!std::isfinite(d)) {
        out.append("null");
        return;
    }
    char buffer[64];
    // Gives the shortest text that reads back as the same number, whatever the locale. It adds no
    // terminating zero, so the length comes from end.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, d);
    if (error != std::errc()) {
        out.append("null");
        return;
    }
    const std::string_view text(buffer, size_t(end - buffer));
    out.append(text.data(), qsizetype(text.size()));
    // A whole real such as 7.0 comes out as "7" and would read back as an integer, so it gets
    // ".0". Text with an exponent, such as 1e+30, is already a real.
    if (text.find_first_of(".eE") == std::string_view::npos)
        out.append(".0");
}

void write(QByteArray& out, const json::value& value)
{
    switch (value.kind()) {
    case json::kind::null:
        out.append("null");
        break;
    case json::kind::bool_:
        out.append(value.get_bool() ? "true" : "false");
        break;
    case json::kind::int64:
        out.append(QByteArray::number(qint64(value.get_int64())));
        break;
    case json::kind::uint64:
        out.append(QByteArray::number(quint64(value.get_uint64())));
        break;
    case json::kind::double_:
        writeReal(out, value.get_double());
        break;
    case json::kind::string:
        writeString(out, value.get_string());
        break;
    case json::kind::array: {
        out.append('[');
        bool first = true;
        for (const json::value& element : value.get_array()) {
            if (!first)
                out.append(',');
            first = false;
            write(out, element);
        }
        out.append(']');
        break;
    }
    case json::kind::object: {
        out.append('{');
        bool first = true;
        for (const auto& member : value.get_object()) {
            if (!first)
                out.append(',');
            first = false;
            writeString(out, member.key());
            out.append(':');
            write(out, member.value());
        }
        out.append('}');
        break;
    }
    }
}

} // namespace

QByteArray writeJson(const json::value& value)
{
    QByteArray out;
    out.reserve(256);
    write(out, value);
    return out;
}

json::string jsonText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The explicit size keeps zero characters inside the text.
    return json::string(json::string_view(utf8.constData(), size_t(utf8.size())));
}

QString toQString(json::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString scalarText(const json::value& value)
{
    switch (value.kind()) {
    case json::kind::string:
        return toQString(value.get_string());
    case json::kind::int64:
        return QString::number(value.get_int64());
    case json::kind::uint64:
        return QString::number(value.get_uint64());
    case json::kind::double_: {
        const QByteArray text = writeJson(value);
        return QString::fromLatin1(text);
    }
    case json::kind::bool_:
        return value.get_bool() ? u"true"_s : u"false"_s;
    default:
        return QString();
    }
}

} // namespace orvex::sample
