#pragma once

#include "app/base/json.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace orvex {

// A cache kept under one preference key as a JSON object of entries, one per router (or per
// account and router). Pure; safe in workers.

// Absent, or nothing but blanks.
bool isBlankCacheBytes(const std::optional<QByteArray>& bytes);
// The stored map (megabytes at times) parsed into an arena of its own; none when it is absent,
// blank, not JSON or not an object.
std::optional<JsonValue> storedCacheMap(const std::optional<QByteArray>& bytes);
// The entry named `entry`; none for an empty name or a map without it.
const JsonValue* cacheEntryOf(const std::optional<JsonValue>& map, const QString& entry);
// The stored map with the entry set to `value` (or, for `merge`, with `value`'s members set in the
// entry, its other members kept) and the entry named `drop`, if any, left out. A whole entry is
// set in the stored text where it can be: the other entries are copied as they stand, with no tree
// of megabytes decoded and written again; else one parse, and a write that copies neither tree.
QByteArray withCacheEntry(const std::optional<QByteArray>& stored, const QString& entry, const JsonValue& value,
    bool merge, const QString& drop = {});
// The stored map with `members` merged into the entry. Made from the stored text where it can be:
// the other entries and the members that did not change are copied as they stand, with no tree of
// megabytes decoded and written again.
QByteArray withEntryMembersMerged(
    const std::optional<QByteArray>& stored, const QString& entry, const JsonObject& members);

// Members to merge into one entry of a cache map, by name, each encoded only when the merge runs
// (in the merge worker, off the UI thread).
using CacheMembers = QMap<QString, std::function<JsonValue()>>;

} // namespace orvex
