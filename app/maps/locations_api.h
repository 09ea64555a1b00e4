#pragma once

#include "app/net/area_api.h"

#include <QStringList>

namespace orvex {

// The saved locations of a router's subscribers.
class LocationsApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    // The user names that have a saved location on the router.
    QCoro::Task<ApiResult<QStringList>> listLocations(const QString& routerId) const;
};

// The user names of a locations reply: the keys of its "locations" map, or of the data itself
// when the map comes bare. Pure.
QStringList locatedUserNames(const JsonObject& data);

} // namespace orvex
