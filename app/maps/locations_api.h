#pragma once

#include "app/base/location_draft.h"
#include "app/maps/subscriber_location.h"
#include "app/net/area_api.h"

#include <QHash>
#include <QStringList>

#include <optional>

namespace orvex {

// The saved locations of a router's subscribers.
class LocationsApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    // The user names that have a saved location on the router.
    QCoro::Task<ApiResult<QStringList>> listLocations(const QString& routerId) const;
    // The router's saved places by user name (the same request).
    QCoro::Task<ApiResult<QHash<QString, SubscriberLocation>>> listPlaces(const QString& routerId) const;
    // A subscriber's saved place; none when he has none.
    QCoro::Task<ApiResult<std::optional<SubscriberLocation>>> getLocation(
        const QString& routerId, const QString& username) const;
    // Saves the place (7 decimals, accuracy with 1 when known) and answers what was saved.
    QCoro::Task<ApiResult<std::optional<SubscriberLocation>>> saveLocation(
        const QString& routerId, const QString& username, const LocationDraft& place) const;
    // POST "orvex-api/locations/delete.php" with router_id and username.
    QCoro::Task<CommandResult> deleteLocation(const QString& routerId, const QString& username) const;
    // The road between two places (no router: the way does not depend on one).
    QCoro::Task<ApiResult<std::optional<MapRoute>>> route(const GeoPoint& from, const GeoPoint& to) const;
};

// The user names of a locations reply: the keys of its "locations" map, or of the data itself
// when the map comes bare. Pure.
QStringList locatedUserNames(const JsonObject& data);

// The places of a locations reply, by user name (the key when a record names none). Pure.
QHash<QString, SubscriberLocation> locatedPlaces(const JsonObject& data);

// The place of a get or save reply ("location", null when none). Pure.
std::optional<SubscriberLocation> locationOfReply(const JsonObject& data);

} // namespace orvex
