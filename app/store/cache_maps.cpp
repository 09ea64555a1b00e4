/*
 * Reads and edits a cache kept as the text of one JSON object, with a member per entry. A write
 * first tries to edit the stored text directly and falls back to parsing and rewriting the whole
 * map. No state is held between calls: the writers return new bytes and leave the stored ones as
 * they were.
 */
#include "app/store/cache_maps.h"

namespace orvex {

bool isBlankCacheBytes(const std::optional<QByteArray>& bytes)
{
    if (!bytes)
        return true;
    for (const char c : *bytes)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

std::optional<JsonValue> storedCacheMap(const std::optional<QByteArray>& bytes)
{
    if (isBlankCacheBytes(bytes))
        return std::nullopt;
    auto v = parseJsonInArena(*bytes);
    if (!v || !v->is_object())
        return std::nullopt;
    return v;
}

// The pointer leads into `map`, so it must not outlive it.
const JsonValue* cacheEntryOf(const std::optional<JsonValue>& map, const QString& entry)
{
    if (!map || entry.isEmpty())
        return nullptr;
    QByteArray k;
    return map->get_object().if_contains(jsonKey(entry, k));
}

QByteArray withCacheEntry(const std::optional<QByteArray>& stored, const QString& entry, const JsonValue& value,
    bool merge, const QString& drop)
{
    QByteArray k, d;
    const boost::json::string_view key = jsonKey(entry, k);
    std::optional<std::string_view> dropped;
    if (!drop.isEmpty())
        dropped = std::string_view(jsonKey(drop, d));
    // The text replacement takes no merge flag, so a merge goes straight to the parsed map.
    if (!merge && !isBlankCacheBytes(stored)) {
        if (auto replaced = replaceJsonMemberInText(std::string_view(stored->constData(), size_t(stored->size())),
                std::string_view(key.data(), key.size()), value, dropped))
            return std::move(*replaced);
    }
    // Bytes such as "[1]" are no object and count as an empty map, so their content is dropped.
    const std::optional<JsonValue> map = storedCacheMap(stored);
    return writeJsonWithMember(map ? map->get_object() : JsonObject(), key, value, merge, dropped);
}

QByteArray withEntryMembersMerged(
    const std::optional<QByteArray>& stored, const QString& entry, const JsonObject& members)
{
    if (!isBlankCacheBytes(stored)) {
        QByteArray k;
        const boost::json::string_view key = jsonKey(entry, k);
        if (auto merged = mergeJsonMemberInText(std::string_view(stored->constData(), size_t(stored->size())),
                std::string_view(key.data(), key.size()), members))
            return std::move(*merged);
    }
    // Passing true for merge skips the text replacement there.
    return withCacheEntry(stored, entry, members, true);
}

} // namespace orvex
