/*
 * Turns a picked place into form fields or a short display text, and typed coordinates back into a
 * draft. The parser checks the form with a pattern first and the range afterwards.
 */
#include "app/base/location_draft.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex {

QList<std::pair<QString, QString>> pickedLocationFields(const LocationDraft& location, const QString& sourceField)
{
    QList<std::pair<QString, QString>> fields{
        {u"latitude"_s, QString::number(location.latitude, 'f', 7)},
        {u"longitude"_s, QString::number(location.longitude, 'f', 7)},
        {u"landmark"_s, location.landmark},
        {sourceField, location.source},
    };
    if (location.accuracy)
        fields.append({u"accuracy_m"_s, QString::number(*location.accuracy, 'f', 1)});
    return fields;
}

QString coordinatesText(const LocationDraft& location)
{
    return QString::number(location.latitude, 'f', 5) + u", "_s + QString::number(location.longitude, 'f', 5);
}

std::optional<LocationDraft> parseCoordinates(const QString& text)
{
    // Anchored at both ends, so text around the pair gives no match. Up to three whole digits pass
    // for either number: "95, 44" matches here and is refused by the range check below.
    static const QRegularExpression kPair(
        u"^\\s*([-+]?\\d{1,3}(?:\\.\\d+)?)\\s*[,\\s]\\s*([-+]?\\d{1,3}(?:\\.\\d+)?)\\s*$"_s);
    const QRegularExpressionMatch match = kPair.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    LocationDraft location;
    location.latitude = match.captured(1).toDouble();
    location.longitude = match.captured(2).toDouble();
    if (std::abs(location.latitude) > 90 || std::abs(location.longitude) > 180)
        return std::nullopt;
    // Landmark and accuracy stay unset, so pickedLocationFields sends an empty landmark and no
    // accuracy_m for such a place.
    location.source = u"coords"_s;
    return location;
}

} // namespace orvex
