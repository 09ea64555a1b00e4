#include "app/base/json.h"

#include <boost/json/parse.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace orvex {

std::optional<JsonValue> parseJson(std::string_view text, JsonStorage storage)
{
    boost::system::error_code ec;
    JsonValue v = boost::json::parse(boost::json::string_view(text.data(), text.size()), ec, std::move(storage));
    if (ec)
        return std::nullopt;
    return v;
}

std::optional<JsonValue> parseJsonInArena(std::string_view text)
{
    // The tree takes about as much room as its text: one block of that size mostly suffices.
    return parseJson(
        text, boost::json::make_shared_resource<boost::json::monotonic_resource>(std::max<size_t>(4096, text.size())));
}

namespace {

// Writes into a buffer it grows by doubling, through a raw pointer: a text's bytes are copied one
// loop step each, with no bounds check of their own (the room for the worst case is made first).
class Writer
{
public:
    Writer() { grow(4096); }

    void put(char c)
    {
        ensure(1);
        *m_p++ = c;
    }
    void put(std::string_view s)
    {
        ensure(s.size());
        std::memcpy(m_p, s.data(), s.size());
        m_p += s.size();
    }

    template <typename Int> void putInteger(Int v)
    {
        ensure(24);
        m_p = std::to_chars(m_p, m_p + 24, v).ptr;
    }

    void putDouble(double d)
    {
        if (!std::isfinite(d)) {
            put("null");
            return;
        }
        ensure(40);
        char* const start = m_p;
        m_p = std::to_chars(m_p, m_p + 38, d).ptr;
        // A real must read back as a real: "7" becomes "7.0".
        if (std::string_view(start, size_t(m_p - start)).find_first_of(".eEn") == std::string_view::npos) {
            *m_p++ = '.';
            *m_p++ = '0';
        }
    }

    // The escapes of boost::json::serialize: quote, backslash and control characters; all other
    // bytes (UTF-8 included) as they are.
    void putString(std::string_view s)
    {
        static constexpr char hex[] = "0123456789abcdef";
        ensure(s.size() * 6 + 2);
        char* p = m_p;
        *p++ = '"';
        for (const char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            if (c >= 0x20 && c != '"' && c != '\\') [[likely]] {
                *p++ = ch;
                continue;
            }
            *p++ = '\\';
            switch (c) {
            case '"':
                *p++ = '"';
                break;
            case '\\':
                *p++ = '\\';
                break;
            case '\b':
                *p++ = 'b';
                break;
            case '\f':
                *p++ = 'f';
                break;
            case '\n':
                *p++ = 'n';
                break;
            case '\r':
                *p++ = 'r';
                break;
            case '\t':
                *p++ = 't';
                break;
            default:
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = hex[c >> 4];
                *p++ = hex[c & 15];
            }
        }
        *p++ = '"';
        m_p = p;
    }

    void write(const JsonValue& v)
    {
        switch (v.kind()) {
        case boost::json::kind::null:
            put("null");
            break;
        case boost::json::kind::bool_:
            put(v.get_bool() ? std::string_view("true") : std::string_view("false"));
            break;
        case boost::json::kind::int64:
            putInteger(v.get_int64());
            break;
        case boost::json::kind::uint64:
            putInteger(v.get_uint64());
            break;
        case boost::json::kind::double_:
            putDouble(v.get_double());
            break;
        case boost::json::kind::string:
            putString(v.get_string());
            break;
        case boost::json::kind::array: {
            put('[');
            bool first = true;
            for (const auto& e : v.get_array()) {
                if (!first)
                    put(',');
                first = false;
                write(e);
            }
            put(']');
            break;
        }
        case boost::json::kind::object:
            writeObject(v.get_object(), {}, nullptr, false, std::nullopt);
            break;
        }
    }

    // `object` with member `key` set to `value` (in its place, else at the end), or with `value`'s
    // members set in it for `merge`; `drop` left out.
    void writeObject(const JsonObject& object, std::string_view key, const JsonValue* value, bool merge,
        std::optional<std::string_view> drop)
    {
        put('{');
        bool first = true;
        const auto member = [&](std::string_view name) {
            if (!first)
                put(',');
            first = false;
            putString(name);
            put(':');
        };
        bool placed = value == nullptr;
        for (const auto& m : object) {
            const std::string_view name = m.key();
            if (drop && name == *drop && !(value && name == key))
                continue;
            member(name);
            if (value && name == key) {
                placed = true;
                if (merge && value->is_object() && m.value().is_object())
                    writeMerged(m.value().get_object(), value->get_object());
                else
                    write(*value);
                continue;
            }
            write(m.value());
        }
        if (!placed) {
            member(key);
            write(*value);
        }
        put('}');
    }

    // `stored` with every member of `changes` set in it, as repeated `stored[k] = v` would.
    void writeMerged(const JsonObject& stored, const JsonObject& changes)
    {
        put('{');
        bool first = true;
        const auto member = [&](std::string_view name, const JsonValue& v) {
            if (!first)
                put(',');
            first = false;
            putString(name);
            put(':');
            write(v);
        };
        for (const auto& m : stored) {
            const JsonValue* changed = changes.if_contains(m.key());
            member(m.key(), changed ? *changed : m.value());
        }
        for (const auto& m : changes)
            if (!stored.contains(m.key()))
                member(m.key(), m.value());
        put('}');
    }

    QByteArray take()
    {
        m_out.resize(m_p - m_out.constData());
        return std::move(m_out);
    }

private:
    void ensure(size_t n)
    {
        if (size_t(m_end - m_p) < n) [[unlikely]]
            grow(n);
    }
    void grow(size_t n)
    {
        const qsizetype used = m_p ? m_p - m_out.constData() : 0;
        m_out.resize(std::max<qsizetype>(2 * m_out.size(), used + qsizetype(n) + 4096));
        m_p = m_out.data() + used;
        m_end = m_out.data() + m_out.size();
    }

    QByteArray m_out;
    char* m_p = nullptr;
    char* m_end = nullptr;
};

} // namespace

QByteArray writeJson(const JsonValue& value)
{
    Writer w;
    w.write(value);
    return w.take();
}

QByteArray writeJsonWithMember(const JsonObject& object, std::string_view key, const JsonValue& value, bool merge,
    std::optional<std::string_view> drop)
{
    Writer w;
    w.writeObject(object, key, &value, merge, drop);
    return w.take();
}

QString writeJsonText(const JsonValue& value)
{
    return QString::fromUtf8(writeJson(value));
}

QString numberText(const JsonValue& number)
{
    return QString::fromLatin1(writeJson(number));
}

JsonValue jsonString(const QString& s)
{
    const QByteArray u = s.toUtf8();
    return JsonValue(boost::json::string_view(u.constData(), size_t(u.size())));
}

} // namespace orvex
