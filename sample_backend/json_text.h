#pragma once

#include <QByteArray>
#include <QString>

#include <boost/json.hpp>

namespace orvex::sample {

namespace json = boost::json;

// The JSON text of a value. Members keep their order and reals stay reals (7.0, 25000.5), the
// way the program tells whole numbers from real ones.
QByteArray writeJson(const json::value& value);

json::string jsonText(const QString& text);
QString toQString(json::string_view text);

// A scalar as the text a form field would carry: strings as they are, numbers in decimal, true
// and false as words, null as the empty text. Objects and arrays give the empty text.
QString scalarText(const json::value& value);

} // namespace orvex::sample
