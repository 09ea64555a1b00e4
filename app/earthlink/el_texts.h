#pragma once

// The texts every EarthLink screen makes of what EarthLink sends: money, dates and HTML, and the
// Arabic-or-English choice of texts made where no screen is at hand.

#include "app/base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvex {

// The language of EarthLink texts without a screen; the EarthLink gate sets it as it builds.
QString earthlinkUiLanguage();
void setEarthlinkUiLanguage(const QString& code);
// `arabic` when the EarthLink language is "ar", else `english`.
QString arOrEn(const QString& arabic, const QString& english);

// "1,234,567 IQD", or "1,234,567 د.ع" for exactly "ar": whole numbers (halves away from zero),
// Western digits in every language.
QString formatIqdForLang(const QString& lang, double amount);
// A balance in any of the forms EarthLink sends it: a number, an object with "value", or a text
// read as a whole or decimal number; "—" when no number results.
QString formatIqdValue(const QString& lang, const JsonValue* value);
// "yyyy/MM/dd", or with `longForm` "yyyy/MM/dd  h:mm AM"; "—" for none. No time-zone conversion.
QString formatElDate(const std::optional<QDateTime>& date, bool longForm = false);
// EarthLink's HTML texts as plain text: breaks and block ends as line breaks, list items as
// bullets, entities decoded, lines trimmed, runs of blank lines shortened.
QString htmlToPlainText(const QString& html);

} // namespace orvex
