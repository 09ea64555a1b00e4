#pragma once

// The alias readers of the two reseller panels' answers. A panel sends one field under a camel-case
// or a Pascal-case key (sometimes an older name), numbers as numbers or as text: every field is read
// through an ordered list of keys.

#include "app/base/json.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <string_view>

namespace orvex {

using JsonKeys = std::initializer_list<std::string_view>;

// The value of the first key that is present, not null and, for a text, not blank after trimming
// (the text itself is returned untrimmed); nullptr when no key has one.
const JsonValue* jsonFirstField(const JsonObject& object, JsonKeys keys);

// The first present value as text (a number gives its digits), trimmed; empty when none.
QString readJsonString(const JsonObject& object, JsonKeys keys);
// A number truncated; any other value read from its text as a whole number (blanks around it
// allowed, so "12.5" gives none); none when absent.
std::optional<qint64> readJsonInt(const JsonObject& object, JsonKeys keys);
// A number as it is; any other value from its text with every "," removed; none when absent or
// unreadable.
std::optional<double> readJsonDouble(const JsonObject& object, JsonKeys keys);
// A boolean as it is; a number true unless 0; a text true when lower-cased it is exactly "true",
// "1", "yes", "online" or "active"; false when absent.
bool readJsonBool(const JsonObject& object, JsonKeys keys);

} // namespace orvex
