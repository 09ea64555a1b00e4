/*
 * Turns people and known locations into a sorted list of map entries with totals, and grades debts
 * by amount. People who match the query but have no location are only counted.
 */
#include "app/maps/debtors_map.h"

#include <algorithm>

namespace orvex {

DebtLevel debtLevelOf(std::optional<qint64> debt)
{
    // An unknown debt counts as 0, and a negative one is also clear. Limits belong to the higher
    // level: 30000 is medium, 29999 low.
    const qint64 owed = debt.value_or(0);
    if (owed >= 75000)
        return DebtLevel::high;
    if (owed >= 30000)
        return DebtLevel::medium;
    if (owed > 0)
        return DebtLevel::low;
    return DebtLevel::clear;
}

DebtorsMapView debtorsMapView(const QList<MapPerson>& people, const QHash<QString, SubscriberLocation>& places,
    const QString& query, MapOrder order, const std::optional<GeoPoint>& from)
{
    DebtorsMapView view;
    const QString q = query.trimmed();
    for (const MapPerson& p : people) {
        if (!q.isEmpty() && !p.name.contains(q, Qt::CaseInsensitive) && !p.username.contains(q, Qt::CaseInsensitive))
            continue;
        ++view.matching;
        // The trimmed username stands in when a person has no location key.
        const auto place = places.constFind(p.locationKey.isEmpty() ? p.username.trimmed() : p.locationKey);
        if (place == places.cend()) {
            ++view.withoutPlace;
            continue;
        }
        MapEntry e{p, *place, std::nullopt};
        if (from)
            e.distanceMeters = distanceMeters(*from, place->point());
        view.debtOnMap += p.debt.value_or(0);
        view.located.append(std::move(e));
    }
    // Without a starting point the order falls back to largest debt first. When this is true, each
    // entry has a distance, which the comparison dereferences.
    const bool nearest = order == MapOrder::nearest && from.has_value();
    std::stable_sort(view.located.begin(), view.located.end(), [nearest](const MapEntry& a, const MapEntry& b) {
        if (nearest && *a.distanceMeters != *b.distanceMeters)
            return *a.distanceMeters < *b.distanceMeters;
        if (!nearest && a.person.debt.value_or(0) != b.person.debt.value_or(0))
            return a.person.debt.value_or(0) > b.person.debt.value_or(0);
        // Equal distances or debts are ordered by name.
        return a.person.name.localeAwareCompare(b.person.name) < 0;
    });
    return view;
}

} // namespace orvex
