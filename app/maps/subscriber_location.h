#pragma once

#include "app/base/json.h"
#include "app/base/location_draft.h"
#include "app/maps/located_set.h"
#include "app/maps/tile_math.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace orvex {

// A subscriber's saved place as the backend holds it.
struct SubscriberLocation
{
    QString username;
    double latitude = 0;
    double longitude = 0;
    std::optional<double> accuracy; // metres; none when unknown or 0
    QString landmark;
    QString source;
    QString updatedAt;

    GeoPoint point() const { return {latitude, longitude}; }
    LocationDraft draft() const { return {latitude, longitude, accuracy, landmark, source}; }
    // A record with both coordinates in range; none otherwise.
    static std::optional<SubscriberLocation> fromJson(const JsonObject& object);
    bool operator==(const SubscriberLocation&) const = default;
};

// The way between two places: the points to draw, its length and the time to drive it.
struct MapRoute
{
    QList<GeoPoint> points;
    double distanceMeters = 0;
    double durationSeconds = 0;
    bool operator==(const MapRoute&) const = default;
};

// A route reply's data: "points" as [latitude, longitude] pairs, "distance_m", "duration_s".
// Fewer than two points read as none.
std::optional<MapRoute> mapRouteOf(const JsonObject& data);

// The great-circle distance in metres.
double distanceMeters(const GeoPoint& a, const GeoPoint& b);

// The key under which a subscriber's place is saved: the trimmed name when the router's located set
// holds it; else, on an EarthLink router, the name without a final "~" and digits; else the
// trimmed name.
QString locationUsernameOf(const std::optional<LocatedSet>& located, const QString& routerId, const QString& username);

// The place on a map site, always https.
QUrl mapSiteLink(const GeoPoint& point);
// What copying or sharing a place hands on: the name, the landmark when there is one, the
// coordinates and the map-site link, one a line.
QString locationShareText(const QString& name, const SubscriberLocation& location);

} // namespace orvex
