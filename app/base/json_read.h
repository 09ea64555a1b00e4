#pragma once

// The lenient readers that every record uses on backend replies and caches. A reader takes the
// member (nullptr when absent) and never fails; each is named after its rule.
//
// Shape errors (an object or list member holding something else) are the one way a record parse
// fails: they throw JsonFormatError, which the request runners and the store turn into values.
// No exception leaves those layers.

#include "app/base/json.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace orvex {

class JsonFormatError : public std::runtime_error
{
public:
    explicit JsonFormatError(const QString& what) : std::runtime_error(what.toStdString()) { }
};

// The member of an object, nullptr when absent. A non-object gives nullptr too.
const JsonValue* member(const JsonObject& object, std::string_view key);
const JsonValue* member(const JsonValue* object, std::string_view key);

// Texts --------------------------------------------------------------------------------------

// Any value as text: strings as they are, whole numbers as "7", reals as "7.0", booleans as
// "true"/"false", lists and objects as their JSON; absent or null gives the empty text.
QString textOf(const JsonValue* v);
// As textOf, but absent or null gives none.
std::optional<QString> optionalTextOf(const JsonValue* v);
// As optionalTextOf, and the empty text gives none too.
std::optional<QString> nonEmptyTextOf(const JsonValue* v);
// As textOf, with a default for absent or null.
QString textOr(const JsonValue* v, const QString& fallback);

// Numbers ------------------------------------------------------------------------------------

// Only a JSON number counts, truncated toward zero; anything else gives the fallback.
qint64 truncatedNumberOr(const JsonValue* v, qint64 fallback = 0);
// Only a JSON number counts; anything else gives the fallback.
double realNumberOr(const JsonValue* v, double fallback = 0.0);
// A number truncated; anything else as text parsed as a decimal integer; 0 when that fails.
qint64 intFromNumberOrText(const JsonValue* v);
// A whole number as it is; anything else (a real too) as text parsed as a decimal integer, so
// 12.0 gives 0; 0 when that fails.
qint64 intFromWholeOrText(const JsonValue* v);
// A number as a real; anything else as text (null counting as "0") parsed as a real; 0.0 when
// that fails.
double realFromNumberOrText(const JsonValue* v);
// A decimal integer with an optional sign, blanks around it allowed; none when it is not one.
std::optional<qint64> parseDecimalInt(const QString& text);

// Flags --------------------------------------------------------------------------------------

// True only for the JSON true.
bool isJsonTrue(const JsonValue* v);
// False only for the JSON false (absent and anything else give true).
bool isNotJsonFalse(const JsonValue* v);
// True for the JSON true or the number 1.
bool isTrueOrOne(const JsonValue* v);
// True for the JSON true, the number 1 or the text "1".
bool isTrueOrOneOrTextOne(const JsonValue* v);
// True for the JSON true, the number 1, or the texts "1" and "true" (exactly).
bool isTrueLike(const JsonValue* v);
// True for the JSON true or the text "true" (exactly).
bool isTrueOrTextTrue(const JsonValue* v);
// True for the JSON true, any number but 0, or a text that lower-cased is "1", "true" or "yes".
bool flexibleBool(const JsonValue* v);

// Shapes -------------------------------------------------------------------------------------

// The member as an object: absent or null give the empty object; another kind throws.
const JsonObject& objectOrEmpty(const JsonObject& parent, std::string_view key);
// The member as a list: absent or null give the empty list; another kind throws.
const JsonArray& arrayOrEmpty(const JsonObject& parent, std::string_view key);
// The member when it is an object, else nullptr (no error).
const JsonObject* objectIfAny(const JsonObject& parent, std::string_view key);
// The member when it is a list, else nullptr (no error).
const JsonArray* arrayIfAny(const JsonObject& parent, std::string_view key);

// Reads each object element of a list with `read`, skipping elements of other kinds.
template <typename T, typename Read> QList<T> readObjectList(const JsonArray* list, Read read)
{
    QList<T> out;
    if (!list)
        return out;
    out.reserve(qsizetype(list->size()));
    for (const JsonValue& e : *list)
        if (e.is_object())
            out.append(read(e.get_object()));
    return out;
}

// Writing ------------------------------------------------------------------------------------

// Sets a member from a QString (as a JSON string).
void setText(JsonObject& o, std::string_view key, const QString& value);
// Sets a member from an optional text: none is written as null.
void setOptionalText(JsonObject& o, std::string_view key, const std::optional<QString>& value);

} // namespace orvex
