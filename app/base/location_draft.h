#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>
#include <utility>

namespace orvex {

// A place chosen for a subscriber before it is saved: where, how sure, what is near it and how
// it was found ("gps", "map", "link" or "coords").
struct LocationDraft
{
    double latitude = 0;
    double longitude = 0;
    std::optional<double> accuracy; // metres
    QString landmark;
    QString source;

    bool operator==(const LocationDraft&) const = default;
};

// The form fields of a picked place: latitude and longitude with 7 decimals, the landmark, the
// source under `sourceField`, and accuracy_m with 1 decimal only when there is one.
QList<std::pair<QString, QString>> pickedLocationFields(
    const LocationDraft& location, const QString& sourceField = QStringLiteral("source"));

// "33.31522, 44.36610": both with five decimals.
QString coordinatesText(const LocationDraft& location);

// A place typed as "latitude, longitude" (a comma, a space or both between them); none when either
// number is missing or out of range.
std::optional<LocationDraft> parseCoordinates(const QString& text);

} // namespace orvex

Q_DECLARE_METATYPE(orvex::LocationDraft)
