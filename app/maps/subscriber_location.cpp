/*
 * Reads saved places and routes from replies, and derives from them distances, storage keys, links
 * and text to share. The readers refuse coordinates that are not finite or lie outside 90 and 180
 * degrees, so later steps can count on real positions. A bad place gives none, while a bad route
 * point is merely skipped. The text to share is built on mapSiteLink, so a copied place and an
 * opened one use the same address.
 */
#include "app/maps/subscriber_location.h"

#include "app/base/json_read.h"
#include "app/net/router_ref.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace orvex {

std::optional<SubscriberLocation> SubscriberLocation::fromJson(const JsonObject& o)
{
    const JsonValue* lat = member(o, "latitude");
    const JsonValue* lng = member(o, "longitude");
    // Missing or null coordinates mean no place; they must not turn into 0, which is a valid
    // latitude and longitude.
    if (!lat || !lng || lat->is_null() || lng->is_null())
        return std::nullopt;
    SubscriberLocation l;
    l.username = textOf(member(o, "username")).trimmed();
    l.latitude = realFromNumberOrText(lat);
    l.longitude = realFromNumberOrText(lng);
    if (!std::isfinite(l.latitude) || !std::isfinite(l.longitude) || std::abs(l.latitude) > 90
        || std::abs(l.longitude) > 180)
        return std::nullopt;
    const double accuracy = realFromNumberOrText(member(o, "accuracy_m"));
    // Zero, negative and NaN values all fail this test and leave the accuracy unknown.
    if (accuracy > 0)
        l.accuracy = accuracy;
    l.landmark = textOf(member(o, "landmark")).trimmed();
    l.source = textOf(member(o, "source")).trimmed();
    l.updatedAt = textOf(member(o, "updated_at"));
    return l;
}

std::optional<MapRoute> mapRouteOf(const JsonObject& data)
{
    MapRoute route;
    if (const JsonArray* points = arrayIfAny(data, "points")) {
        for (const JsonValue& p : *points) {
            // A malformed pair is left out and its neighbours are joined directly; the count below
            // then decides whether a line remains.
            if (!p.is_array() || p.as_array().size() < 2)
                continue;
            const double lat = realFromNumberOrText(&p.as_array()[0]);
            const double lng = realFromNumberOrText(&p.as_array()[1]);
            if (std::isfinite(lat) && std::isfinite(lng) && std::abs(lat) <= 90 && std::abs(lng) <= 180)
                route.points.append({lat, lng});
        }
    }
    if (route.points.size() < 2)
        return std::nullopt;
    route.distanceMeters = realFromNumberOrText(member(data, "distance_m"));
    route.durationSeconds = realFromNumberOrText(member(data, "duration_s"));
    return route;
}

double distanceMeters(const GeoPoint& a, const GeoPoint& b)
{
    constexpr double kEarthRadius = 6371000.0;
    constexpr double rad = std::numbers::pi / 180;
    const double dLat = (b.latitude - a.latitude) * rad;
    const double dLng = (b.longitude - a.longitude) * rad;
    // The haversine formula. One degree of latitude gives about 111,195 m. Squared sines make a
    // longitude difference of 359 degrees count as 1, so the date line needs no special case.
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(a.latitude * rad) * std::cos(b.latitude * rad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Rounding can lift the root slightly above 1 for opposite points, where asin would give NaN.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

QString locationUsernameOf(const std::optional<LocatedSet>& located, const QString& routerId, const QString& username)
{
    const QString name = username.trimmed();
    // An exact match goes first, so a place saved under "ali~2" is still found there. A set held
    // for another router is ignored.
    if (located && located->routerId == routerId && located->usernames.contains(name))
        return name;
    if (RouterRef::fromId(routerId).system == RouterSystem::earthlink) {
        // "ali~2" becomes "ali", and "ali~1~2" becomes "ali~1", as the pattern is tied to the end.
        static const QRegularExpression suffix(u"~\\d+$"_s);
        return QString(name).remove(suffix);
    }
    return name;
}

QUrl mapSiteLink(const GeoPoint& point)
{
    QUrl url(u"https://www.google.com/maps/search/"_s);
    QUrlQuery q;
    q.addQueryItem(u"api"_s, u"1"_s);
    // Fixed notation with seven decimals keeps tiny values out of exponent form.
    q.addQueryItem(
        u"query"_s, QString::number(point.latitude, 'f', 7) + u',' + QString::number(point.longitude, 'f', 7));
    url.setQuery(q);
    return url;
}

QString locationShareText(const QString& name, const SubscriberLocation& location)
{
    QStringList lines;
    if (!name.trimmed().isEmpty())
        lines.append(name.trimmed());
    if (!location.landmark.isEmpty())
        lines.append(location.landmark);
    // Six decimals are for reading, about 0.1 m; the link below carries seven.
    lines.append(QString::number(location.latitude, 'f', 6) + u", "_s + QString::number(location.longitude, 'f', 6));
    lines.append(mapSiteLink(location.point()).toString(QUrl::FullyEncoded));
    return lines.join(u'\n');
}

} // namespace orvex
