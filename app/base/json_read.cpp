/*
 * Turns one possibly absent JSON value into a text, number, flag, object or list by a fixed rule.
 * member() supplies the pointer, nullptr standing for absent, and the readers take it unchecked,
 * so calls nest freely. Text readers build on textOf, integer readers on truncate and
 * parseDecimalInt, the stricter flag readers on isJsonTrue. A wrong kind is an error only in
 * objectOrEmpty and arrayOrEmpty. What the shape readers hand out points into the parsed tree or
 * at a shared empty constant, so the tree must outlive it.
 */
#include "app/base/json_read.h"

#include <cmath>
#include <limits>

namespace orvex {

namespace {
// Static, because objectOrEmpty and arrayOrEmpty return references: a local empty value would
// dangle.
const JsonObject kEmptyObject;
const JsonArray kEmptyArray;

boost::json::string_view sv(std::string_view s)
{
    return {s.data(), s.size()};
}

bool isNumber(const JsonValue* v)
{
    return v && v->is_number();
}

// Whole numbers beyond 2^53 can be rounded here, so the integer readers use truncate, which never
// passes an integer through a double.
double numberAsReal(const JsonValue& v)
{
    switch (v.kind()) {
    case boost::json::kind::int64:
        return double(v.get_int64());
    case boost::json::kind::uint64:
        return double(v.get_uint64());
    case boost::json::kind::double_:
        return v.get_double();
    default:
        return 0.0;
    }
}

qint64 truncate(const JsonValue& v)
{
    switch (v.kind()) {
    case boost::json::kind::int64:
        return v.get_int64();
    case boost::json::kind::uint64: {
        // Above the largest 64-bit integer: clamped, never wrapped to a negative amount.
        const quint64 u = v.get_uint64();
        return u > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    case boost::json::kind::double_: {
        const double d = v.get_double();
        // NaN would fail both range checks below and reach the undefined conversion, so it is
        // stopped first; infinities give 0 too, not a clamped limit.
        if (!std::isfinite(d))
            return 0;
        // A double outside the 64-bit range has no integer; converting it is undefined. Clamp.
        // 2^63 is exact as a double; anything from it upward is out of range.
        constexpr double limit = 9223372036854775808.0;
        if (d >= limit)
            return std::numeric_limits<qint64>::max();
        // Strictly less, unlike the check above: -2^63 is itself the smallest qint64 and converts
        // exactly.
        if (d < -limit)
            return std::numeric_limits<qint64>::min();
        return qint64(std::trunc(d));
    }
    default:
        return 0;
    }
}

bool isNumberOne(const JsonValue* v)
{
    return isNumber(v) && numberAsReal(*v) == 1.0;
}

bool isText(const JsonValue* v, QLatin1StringView text)
{
    return v && v->is_string() && v->get_string() == boost::json::string_view(text.data(), size_t(text.size()));
}

[[noreturn]] void shapeError(std::string_view key, const char* expected)
{
    throw JsonFormatError(
        QStringLiteral("Malformed reply: \"%1\" is not %2").arg(toQString(key), QLatin1String(expected)));
}
} // namespace

const JsonValue* member(const JsonObject& object, std::string_view key)
{
    return object.if_contains(sv(key));
}

const JsonValue* member(const JsonValue* object, std::string_view key)
{
    if (!object || !object->is_object())
        return nullptr;
    return member(object->get_object(), key);
}

QString textOf(const JsonValue* v)
{
    if (!v || v->is_null())
        return {};
    if (v->is_string()) {
        const auto& s = v->get_string();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    if (v->is_number())
        return numberText(*v);
    if (v->is_bool())
        return v->get_bool() ? QStringLiteral("true") : QStringLiteral("false");
    // Only lists and objects get here; a string written as JSON would come back with its quotes
    // and escapes, so strings return above.
    return writeJsonText(*v);
}

std::optional<QString> optionalTextOf(const JsonValue* v)
{
    if (!v || v->is_null())
        return std::nullopt;
    return textOf(v);
}

std::optional<QString> nonEmptyTextOf(const JsonValue* v)
{
    auto t = optionalTextOf(v);
    // Nothing is trimmed, so a text of a single blank is kept.
    if (t && t->isEmpty())
        return std::nullopt;
    return t;
}

QString textOr(const JsonValue* v, const QString& fallback)
{
    if (!v || v->is_null())
        return fallback;
    return textOf(v);
}

qint64 truncatedNumberOr(const JsonValue* v, qint64 fallback)
{
    return isNumber(v) ? truncate(*v) : fallback;
}

double realNumberOr(const JsonValue* v, double fallback)
{
    return isNumber(v) ? numberAsReal(*v) : fallback;
}

std::optional<qint64> parseDecimalInt(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) ? 1 : 0;
    if (i == t.size())
        return std::nullopt;
    // Everything after the sign must be ASCII digits, so "12.5", "1e3" and "1 2" give none while "
    // -12 " gives -12.
    for (qsizetype j = i; j < t.size(); ++j)
        if (t[j] < QLatin1Char('0') || t[j] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    // Digits can still overflow: "9223372036854775808" passes the loop but not toLongLong, and
    // gives none instead of a clamped value.
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// An oversized number is clamped by truncate, while the same digits sent as text overflow in
// parseDecimalInt and give 0.
qint64 intFromNumberOrText(const JsonValue* v)
{
    if (isNumber(v))
        return truncate(*v);
    return parseDecimalInt(textOf(v)).value_or(0);
}

qint64 intFromWholeOrText(const JsonValue* v)
{
    if (v && (v->is_int64() || v->is_uint64()))
        return truncate(*v);
    return parseDecimalInt(textOf(v)).value_or(0);
}

double realFromNumberOrText(const JsonValue* v)
{
    if (isNumber(v))
        return numberAsReal(*v);
    const QString t = (!v || v->is_null()) ? QStringLiteral("0") : textOf(v).trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

bool isJsonTrue(const JsonValue* v)
{
    return v && v->is_bool() && v->get_bool();
}

bool isNotJsonFalse(const JsonValue* v)
{
    // Null, the number 0 and the text "false" therefore all give true.
    return !(v && v->is_bool() && !v->get_bool());
}

bool isTrueOrOne(const JsonValue* v)
{
    return isJsonTrue(v) || isNumberOne(v);
}

bool isTrueOrOneOrTextOne(const JsonValue* v)
{
    return isTrueOrOne(v) || isText(v, QLatin1StringView("1"));
}

bool isTrueLike(const JsonValue* v)
{
    return isTrueOrOneOrTextOne(v) || isText(v, QLatin1StringView("true"));
}

bool isTrueOrTextTrue(const JsonValue* v)
{
    return isJsonTrue(v) || isText(v, QLatin1StringView("true"));
}

bool flexibleBool(const JsonValue* v)
{
    if (!v)
        return false;
    if (v->is_bool())
        return v->get_bool();
    if (v->is_number())
        return numberAsReal(*v) != 0.0;
    if (v->is_string()) {
        // Lower-cased but not trimmed: "YES" is true, " yes" is false.
        const QString t = textOf(v).toLower();
        return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes");
    }
    return false;
}

const JsonObject& objectOrEmpty(const JsonObject& parent, std::string_view key)
{
    const JsonValue* v = member(parent, key);
    if (!v || v->is_null())
        return kEmptyObject;
    if (!v->is_object())
        shapeError(key, "an object");
    return v->get_object();
}

const JsonArray& arrayOrEmpty(const JsonObject& parent, std::string_view key)
{
    const JsonValue* v = member(parent, key);
    if (!v || v->is_null())
        return kEmptyArray;
    if (!v->is_array())
        shapeError(key, "a list");
    return v->get_array();
}

const JsonObject* objectIfAny(const JsonObject& parent, std::string_view key)
{
    const JsonValue* v = member(parent, key);
    return v && v->is_object() ? &v->get_object() : nullptr;
}

const JsonArray* arrayIfAny(const JsonObject& parent, std::string_view key)
{
    const JsonValue* v = member(parent, key);
    return v && v->is_array() ? &v->get_array() : nullptr;
}

void setText(JsonObject& o, std::string_view key, const QString& value)
{
    // operator[] adds a missing key as null before the assignment fills it; an existing member
    // keeps its position.
    o[sv(key)] = jsonString(value);
}

void setOptionalText(JsonObject& o, std::string_view key, const std::optional<QString>& value)
{
    if (value)
        o[sv(key)] = jsonString(*value);
    else
        o[sv(key)] = nullptr;
}

} // namespace orvex
