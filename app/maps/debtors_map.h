#pragma once

#include "app/maps/located_people.h"
#include "app/maps/subscriber_location.h"

#include <QHash>
#include <QList>

#include <optional>

namespace orvex {

// How a pin is coloured by what its subscriber owes (whole IQD): high from 75,000 (three months of
// a usual plan), medium from 30,000, low above nothing, clear for none.
enum class DebtLevel { high, medium, low, clear };
DebtLevel debtLevelOf(std::optional<qint64> debt);

enum class MapOrder { nearest, highest };

struct MapEntry
{
    MapPerson person;
    SubscriberLocation place;
    std::optional<double> distanceMeters; // from the user, when his position is known
};

// What the debtors map shows of a list of people: those with a place (matching the search, in
// the order asked), how many of the matching ones have none, and the debt on the map.
struct DebtorsMapView
{
    QList<MapEntry> located;
    int matching = 0;
    int withoutPlace = 0;
    qint64 debtOnMap = 0;
};

// Nearest first falls back to highest first while the user's position is unknown; ties go by
// name. The search matches the name or the user name, without regard to case.
DebtorsMapView debtorsMapView(const QList<MapPerson>& people, const QHash<QString, SubscriberLocation>& places,
    const QString& query, MapOrder order, const std::optional<GeoPoint>& from);

} // namespace orvex
