#pragma once

// The SAS4 screens' small texts: money in the page's currency, counts of subscribers in English
// and Arabic, a typed number in either script, a plan's dot colour, a restore's date.

#include "app/base/json.h"

#include <QRgb>
#include <QString>

#include <optional>

namespace orvex {

// "25,000 IQD" ("25,000 د.ع" in Arabic) for an empty or IQD currency (any case); another
// currency is written as it stands.
QString formatSas4Money(qint64 amount, const QString& language, const QString& currency = {});

QString subscribersCountEn(qint64 count);
// 1 "مشترك واحد", 2 "مشتركان", 3..10 (by the last two digits) "مشتركين", else "مشتركاً".
QString subscribersCountArNominative(qint64 count);
// As the nominative, but 2 "مشتركَين" (after a preposition).
QString subscribersCountAr(qint64 count);

// A JSON number truncated, else the integer of its text, else 0.
qint64 jsonIntOrZero(const JsonValue* value);
// The first 10 characters (the date) of a date-time text; a shorter text whole.
QString formatRestoreDate(const JsonValue* value);

// Arabic-Indic and Persian digits read as digits, blanks and both thousands separators dropped,
// the Arabic decimal separator read as "."; none when the rest is not a number.
std::optional<double> parseLocalizedNumber(const QString& text);
// A typed price rounded half away from zero; none unless above 0.
std::optional<qint64> typedSas4Price(const QString& text);

// The same colour for the same name in any letter case, from a palette of ten.
QRgb planColor(const QString& planName);

} // namespace orvex
