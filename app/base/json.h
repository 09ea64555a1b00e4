#pragma once

// The one JSON type of the application (Boost.JSON: keeps members in their own order and tells
// whole from real numbers) and the one writer used for every body and cache.

#include <boost/json/array.hpp>
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

namespace orvex {

using JsonValue = boost::json::value;
using JsonObject = boost::json::object;
using JsonArray = boost::json::array;
using JsonStorage = boost::json::storage_ptr;

// Parses a whole text; none when it is not JSON. Large replies and caches pass an arena
// (boost::json::monotonic_resource) as storage; the result then lives as long as the arena.
std::optional<JsonValue> parseJson(std::string_view text, JsonStorage storage = {});
inline std::optional<JsonValue> parseJson(const QByteArray& text, JsonStorage storage = {})
{
    return parseJson(std::string_view(text.constData(), size_t(text.size())), std::move(storage));
}

// Parses into an arena of its own, which the result and every value copied from it keep alive:
// the fast parse, for replies and caches that are read once and let go.
std::optional<JsonValue> parseJsonInArena(std::string_view text);
inline std::optional<JsonValue> parseJsonInArena(const QByteArray& text)
{
    return parseJsonInArena(std::string_view(text.constData(), size_t(text.size())));
}
// A deep copy in the default heap, for values kept after the arena they came from could go.
inline JsonObject ownedCopy(const JsonObject& object)
{
    return JsonObject(object, JsonStorage());
}

// Writes compact JSON; real numbers keep a fraction (7.0, 25000.5), never an exponent for
// ordinary magnitudes, so that a value read back stays a real.
QByteArray writeJson(const JsonValue& value);
QString writeJsonText(const JsonValue& value);

// Writes `object` as it would be after `object[key] = value` (the member replaced in its place, or
// added at the end), without copying either tree: for caches of megabytes that change one entry.
// With `merge` and both objects, `value`'s members are set in the member's object the same way,
// its other members kept. A member named `drop` is left out.
QByteArray writeJsonWithMember(const JsonObject& object, std::string_view key, const JsonValue& value,
    bool merge = false, std::optional<std::string_view> drop = std::nullopt);

// What `writeJsonWithMember(object, key, value, true)` writes for the object `text` holds, made from
// the text itself in one pass and without a tree: what the change leaves alone is copied as it
// stands, only `value`'s members are written. None when `text` is not a JSON object, or when a key
// at the two levels the change touches cannot be matched as written (one written with escapes, or
// twice): the caller then parses it.
std::optional<QByteArray> mergeJsonMemberInText(std::string_view text, std::string_view key, const JsonObject& value);
// What `writeJsonWithMember(object, key, value, false, drop)` writes for the object `text` holds, made
// from the text in one pass and without a tree: the other members are copied as they stand. None
// when `text` is not a JSON object or a key of its top level cannot be matched as written (one
// with escapes, or the key twice): the caller then parses it.
std::optional<QByteArray> replaceJsonMemberInText(std::string_view text, std::string_view key, const JsonValue& value,
    std::optional<std::string_view> drop = std::nullopt);

// Text form of a number as the writer prints it ("7" for a whole number, "7.0" for a real).
QString numberText(const JsonValue& number);

inline QString toQString(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline boost::json::string_view jsonKey(const QString& s, QByteArray& holder)
{
    holder = s.toUtf8();
    return {holder.constData(), size_t(holder.size())};
}
// A JSON string value from a QString.
JsonValue jsonString(const QString& s);

} // namespace orvex
