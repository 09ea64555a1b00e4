#include "app/base/json.h"

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/parse.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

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

size_t estimateWrittenSize(const JsonObject& object);

// About how many bytes `v` takes written (escapes aside), from a walk that costs a fraction of
// the writing: the buffer is made that large once instead of growing and being copied.
size_t estimateWrittenSize(const JsonValue& v)
{
    switch (v.kind()) {
    case boost::json::kind::null:
    case boost::json::kind::bool_:
        return 5;
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
        return 12;
    case boost::json::kind::double_:
        return 18;
    case boost::json::kind::string:
        return v.get_string().size() + 2;
    case boost::json::kind::array: {
        size_t n = 2;
        for (const auto& e : v.get_array())
            n += estimateWrittenSize(e) + 1;
        return n;
    }
    case boost::json::kind::object:
        return estimateWrittenSize(v.get_object());
    }
    return 8;
}

size_t estimateWrittenSize(const JsonObject& object)
{
    size_t n = 2;
    for (const auto& m : object)
        n += m.key().size() + 4 + estimateWrittenSize(m.value());
    return n;
}

// The buffer a thread's last write was made in. When its caller has let the text go, the next
// write reuses the memory (already mapped) instead of asking for more; one still held is left to
// its holder. Buffers above the limit are not kept, so an idle thread holds little.
constexpr qsizetype kKeptWriterBuffer = 16 << 20;
QByteArray& writerBuffer()
{
    thread_local QByteArray buffer;
    return buffer;
}

// Writes into a buffer made from a size estimate (grown by doubling when the estimate falls
// short), through a raw pointer: a text's bytes are copied one loop step each, with no bounds
// check of their own (the room for the worst case is made first).
class Writer
{
public:
    explicit Writer(size_t estimate)
    {
        QByteArray& kept = writerBuffer();
        if (kept.isDetached())
            m_out = std::move(kept);
        kept = QByteArray();
        // Everything the buffer holds is room: a reused buffer is not made smaller.
        const qsizetype wanted = qsizetype(estimate + estimate / 16 + 64);
        m_out.resize(std::max(wanted, m_out.capacity()));
        m_p = m_out.data();
        m_end = m_p + m_out.size();
    }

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
        if (m_out.capacity() <= kKeptWriterBuffer)
            writerBuffer() = m_out; // shared with the caller until he lets go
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

// Reads a whole text through the parser without building anything, and notes where the keys of
// the top-level object and of the member `target` (when that is an object) stand in it. A key at
// those levels that cannot be matched as written (escaped, or twice) marks the text as one to
// parse instead.
class KeyFinder
{
public:
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);
    using error_code = boost::system::error_code;
    using string_view = boost::json::string_view;

    // Without `targetKeys`, the target's own keys are not noted (its value is replaced whole).
    KeyFinder(std::string_view text, std::string_view target, bool targetKeys = true)
        : m_text(text), m_target(target), m_targetKeys(targetKeys)
    { }

    bool topIsObject = false;
    bool unmatchable = false;
    std::vector<std::string_view> topKeys; // as they stand in the text
    int targetIndex = -1;
    bool targetIsObject = false;
    std::vector<std::string_view> targetKeys;

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_array_begin(error_code&) { return enter(false); }
    bool on_array_end(std::size_t, error_code&) { return leave(); }
    bool on_object_begin(error_code&) { return enter(true); }
    bool on_object_end(std::size_t, error_code&) { return leave(); }
    bool on_string_part(string_view, std::size_t, error_code&) { return true; }
    bool on_string(string_view, std::size_t, error_code&) { return true; }
    bool on_key_part(string_view, std::size_t, error_code&)
    {
        // Only a key with escapes comes in parts (the text is given whole).
        if (matters())
            unmatchable = true;
        return true;
    }
    bool on_key(string_view s, std::size_t, error_code&)
    {
        if (!matters())
            return true;
        const std::string_view name(s.data(), s.size());
        const char* end = m_text.data() + m_text.size();
        if (name.data() <= m_text.data() || name.data() + name.size() >= end || name.data()[-1] != '"'
            || name.data()[name.size()] != '"') {
            unmatchable = true; // not the text's own bytes: it was unescaped
            return true;
        }
        if (m_depth == 1) {
            m_inTarget = name == m_target;
            if (m_inTarget) {
                unmatchable = unmatchable || targetIndex >= 0;
                targetIndex = int(topKeys.size());
            }
            topKeys.push_back(name);
        } else {
            unmatchable = unmatchable || std::find(targetKeys.begin(), targetKeys.end(), name) != targetKeys.end();
            targetKeys.push_back(name);
        }
        return true;
    }
    bool on_number_part(string_view, error_code&) { return true; }
    bool on_int64(std::int64_t, string_view, error_code&) { return true; }
    bool on_uint64(std::uint64_t, string_view, error_code&) { return true; }
    bool on_double(double, string_view, error_code&) { return true; }
    bool on_bool(bool, error_code&) { return true; }
    bool on_null(error_code&) { return true; }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

private:
    // The keys of the top level, and those of the target's object.
    bool matters() const { return m_depth == 1 || (m_depth == 2 && m_inTargetObject && m_targetKeys); }
    bool enter(bool object)
    {
        if (m_depth == 0)
            topIsObject = object;
        else if (m_depth == 1 && m_inTarget && object)
            targetIsObject = m_inTargetObject = true;
        ++m_depth;
        return true;
    }
    bool leave()
    {
        if (--m_depth == 1)
            m_inTargetObject = false;
        return true;
    }

    std::string_view m_text;
    std::string_view m_target;
    bool m_targetKeys = true;
    int m_depth = 0;
    bool m_inTarget = false; // the top-level member being read is the target
    bool m_inTargetObject = false;
};

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The end of the member that starts at `from` and is followed by `next` (the next member's key
// quote, or the object's closing brace): back over the space and the comma between them.
const char* memberEnd(const char* from, const char* next)
{
    const char* end = next;
    while (end > from && isJsonSpace(end[-1]))
        --end;
    if (end > from && end[-1] == ',') {
        --end;
        while (end > from && isJsonSpace(end[-1]))
            --end;
    }
    return end;
}

// The text of one JSON object read through the key finder, and its closing brace.
struct TopLevel
{
    KeyFinder found;
    const char* close;
};

// None when `text` is not one JSON object whose keys at the levels that matter can be matched as
// written: the caller then parses it.
std::optional<TopLevel> readTopLevel(std::string_view text, std::string_view key, bool targetKeys)
{
    boost::json::basic_parser<KeyFinder> parser(boost::json::parse_options(), text, key, targetKeys);
    boost::system::error_code ec;
    const size_t used = parser.write_some(false, text.data(), text.size(), ec);
    KeyFinder& found = parser.handler();
    if (ec || !found.topIsObject || found.unmatchable)
        return std::nullopt;
    // The parser stops after the first value: anything but space behind it (bytes, a second
    // object) is no text of one object, and copying it would write what does not parse.
    if (!std::all_of(text.begin() + std::ptrdiff_t(used), text.end(), isJsonSpace))
        return std::nullopt;
    // The top-level object closes with the text's last brace; only space follows it.
    const char* close = text.data() + text.size();
    while (isJsonSpace(close[-1]))
        --close;
    return TopLevel{std::move(found), close - 1};
}

const char* quoteOf(std::string_view name)
{
    return name.data() - 1;
}

} // namespace

std::optional<QByteArray> mergeJsonMemberInText(std::string_view text, std::string_view key, const JsonObject& value)
{
    const std::optional<TopLevel> top = readTopLevel(text, key, true);
    if (!top)
        return std::nullopt;
    const KeyFinder& found = top->found;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* const close = top->close;

    Writer w(text.size() + estimateWrittenSize(value));
    const auto copy = [&](const char* from, const char* to) { w.put(std::string_view(from, size_t(to - from))); };
    const auto member = [&](std::string_view name, const JsonValue& v) {
        w.putString(name);
        w.put(':');
        w.write(v);
    };
    if (found.targetIndex < 0) {
        // Added at the end.
        if (found.topKeys.empty()) {
            copy(begin, std::find(begin, close, '{') + 1);
        } else {
            copy(begin, memberEnd(quoteOf(found.topKeys.back()), close));
            w.put(',');
        }
        member(key, value);
        copy(close, end);
        return w.take();
    }

    const size_t index = size_t(found.targetIndex);
    const std::string_view targetKey = found.topKeys[index];
    const char* valueStart = targetKey.data() + targetKey.size() + 1;
    while (isJsonSpace(*valueStart) || *valueStart == ':')
        ++valueStart;
    const char* valueEnd
        = memberEnd(valueStart, index + 1 < found.topKeys.size() ? quoteOf(found.topKeys[index + 1]) : close);
    copy(begin, valueStart);
    if (!found.targetIsObject) {
        w.write(value); // replaced whole, as `object[key] = value` does
        copy(valueEnd, end);
        return w.take();
    }

    // The target's members in their places, changed or as written, then the new ones at the end.
    const char* targetClose = valueEnd - 1;
    const std::vector<std::string_view>& keys = found.targetKeys;
    w.put('{');
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0)
            w.put(',');
        if (const JsonValue* changed = value.if_contains(keys[i])) {
            member(keys[i], *changed);
            continue;
        }
        const char* from = quoteOf(keys[i]);
        copy(from, memberEnd(from, i + 1 < keys.size() ? quoteOf(keys[i + 1]) : targetClose));
    }
    bool first = keys.empty();
    for (const auto& m : value) {
        if (std::find(keys.begin(), keys.end(), std::string_view(m.key())) != keys.end())
            continue;
        if (!first)
            w.put(',');
        first = false;
        member(m.key(), m.value());
    }
    w.put('}');
    copy(valueEnd, end);
    return w.take();
}

std::optional<QByteArray> replaceJsonMemberInText(
    std::string_view text, std::string_view key, const JsonValue& value, std::optional<std::string_view> drop)
{
    const std::optional<TopLevel> top = readTopLevel(text, key, false);
    if (!top)
        return std::nullopt;
    const KeyFinder& found = top->found;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* const close = top->close;

    Writer w(text.size() + key.size() + estimateWrittenSize(value) + 4);
    const auto copy = [&](const char* from, const char* to) { w.put(std::string_view(from, size_t(to - from))); };
    // Only space stands before the object's brace.
    copy(begin, std::find(begin, close, '{') + 1);
    const std::vector<std::string_view>& keys = found.topKeys;
    bool first = true;
    bool placed = false;
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string_view name = keys[i];
        const bool target = name == key;
        if (drop && name == *drop && !target)
            continue;
        if (!first)
            w.put(',');
        first = false;
        if (target) {
            w.putString(key);
            w.put(':');
            w.write(value);
            placed = true;
            continue;
        }
        const char* from = quoteOf(name);
        copy(from, memberEnd(from, i + 1 < keys.size() ? quoteOf(keys[i + 1]) : close));
    }
    if (!placed) {
        if (!first)
            w.put(',');
        w.putString(key);
        w.put(':');
        w.write(value);
    }
    copy(close, end);
    return w.take();
}

QByteArray writeJson(const JsonValue& value)
{
    Writer w(estimateWrittenSize(value));
    w.write(value);
    return w.take();
}

QByteArray writeJsonWithMember(const JsonObject& object, std::string_view key, const JsonValue& value, bool merge,
    std::optional<std::string_view> drop)
{
    Writer w(estimateWrittenSize(object) + key.size() + estimateWrittenSize(value));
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
