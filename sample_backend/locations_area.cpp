// Subscribers' places on the map: locations/list, get, save and delete, and the road between two
// places (route).

#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

#include <cmath>
#include <numbers>
#include <variant>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

json::object locationJson(const Subscriber& s)
{
    // The caller must make sure a place is set: list and get test for it, and save has just stored
    // one.
    const Location& l = *s.location;
    json::object o;
    o["username"] = text(s.username);
    o["latitude"] = l.latitude;
    o["longitude"] = l.longitude;
    o["accuracy_m"] = l.accuracy;
    o["landmark"] = text(l.landmark);
    o["source"] = text(l.source);
    o["updated_at"] = text(l.updatedAt);
    return o;
}

Reply list(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    // Keyed by username. A router without any places gives an empty object, not null.
    json::object locations;
    call.world.forEachSubscriber(call.router()->id, [&](const Subscriber& s) {
        if (!s.location)
            return;
        const QByteArray key = s.username.toUtf8();
        // The view borrows the bytes of key, which must live until the object has copied them.
        locations[std::string_view(key.constData(), size_t(key.size()))] = locationJson(s);
    });
    json::object data;
    data["locations"] = std::move(locations);
    return Reply::success(std::move(data));
}

Reply get(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    // An unknown subscriber and one without a place get the same answer, a success with a null
    // location.
    const Subscriber* s = call.world.subscriber(call.router()->id, call.text(u"username").trimmed());
    json::object data;
    if (s && s->location)
        data["location"] = locationJson(*s);
    else
        data["location"] = nullptr;
    return Reply::success(std::move(data));
}

// The subscriber whose place the caller may change, or why not.
std::variant<Subscriber*, Reply> editableSubscriber(const Call& call)
{
    // The router check precedes the use of call.router(). The right to edit is checked before the
    // lookup, so a caller without it is refused whether or not the username exists.
    if (auto refused = call.refuseRouter())
        return *refused;
    if (auto refused = call.refuseUnless(u"edit_location"_s))
        return *refused;
    Subscriber* s = call.world.subscriber(call.router()->id, call.text(u"username").trimmed());
    if (!s)
        return Reply::notFound(u"Subscriber not found."_s);
    return s;
}

Reply save(const Call& call)
{
    auto editable = editableSubscriber(call);
    if (auto* refused = std::get_if<Reply>(&editable))
        return *refused;
    Subscriber* s = std::get<Subscriber*>(editable);
    bool okLat = false, okLng = false;
    const double lat = call.text(u"latitude").toDouble(&okLat);
    const double lng = call.text(u"longitude").toDouble(&okLng);
    // The limits themselves are allowed, so 90 and -180 pass. Missing or non-numeric text fails
    // the conversion and gets the same refusal.
    if (!okLat || !okLng || lat < -90 || lat > 90 || lng < -180 || lng > 180)
        return Reply::unprocessable(u"Latitude and longitude are required."_s);
    // Built from scratch and stored whole, so a save replaces the old place entirely: a landmark
    // left out of the call is cleared.
    Location l;
    l.latitude = lat;
    l.longitude = lng;
    // Optional: missing or unreadable text gives 0 and does not stop the save.
    l.accuracy = call.text(u"accuracy_m").toDouble();
    l.landmark = call.text(u"landmark").trimmed();
    l.source = call.text(u"source").trimmed();
    if (l.source.isEmpty())
        l.source = u"map"_s;
    l.updatedAt = stamp(call.world.now());
    s->location = l;
    json::object data;
    data["location"] = locationJson(*s);
    return Reply::success(std::move(data), u"Location saved."_s);
}

Reply deleteLocation(const Call& call)
{
    auto editable = editableSubscriber(call);
    if (auto* refused = std::get_if<Reply>(&editable))
        return *refused;
    Subscriber* s = std::get<Subscriber*>(editable);
    // Deleting a place that is gone already succeeds: the program may repeat it.
    s->location.reset();
    return Reply::success({}, u"Location deleted."_s);
}

double metresBetween(double lat1, double lng1, double lat2, double lng2)
{
    // The haversine formula works in radians, while the arguments are in degrees.
    constexpr double rad = std::numbers::pi / 180;
    const double dLat = (lat2 - lat1) * rad;
    const double dLng = (lng2 - lng1) * rad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLng / 2) * std::sin(dLng / 2);
    // Rounding can push h slightly above 1 for points on opposite sides of the earth, where asin
    // would give NaN; the minimum prevents that. The radius is in metres, so one degree of
    // latitude comes to about 111195.
    return 2 * 6371000.0 * std::asin(std::min(1.0, std::sqrt(h)));
}

// A road of the town: first along the latitude, then along the longitude, with a gentle bend at
// the corner, at 30 km/h.
Reply route(const Call& call)
{
    bool ok[4] = {};
    const double fromLat = call.text(u"from_lat").toDouble(&ok[0]);
    const double fromLng = call.text(u"from_lng").toDouble(&ok[1]);
    const double toLat = call.text(u"to_lat").toDouble(&ok[2]);
    const double toLng = call.text(u"to_lng").toDouble(&ok[3]);
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || std::abs(fromLat) > 90 || std::abs(toLat) > 90
        || std::abs(fromLng) > 180 || std::abs(toLng) > 180)
        return Reply::unprocessable(u"from_lat, from_lng, to_lat and to_lng are required."_s);
    QList<std::pair<double, double>> points;
    constexpr int kSteps = 6;
    // The first leg covers 85 percent of the latitude and 10 percent of the longitude. From (0, 0)
    // to (1, 1) it ends at the corner (0.85, 0.1).
    for (int i = 0; i <= kSteps; ++i)
        points.append(
            {fromLat + (toLat - fromLat) * 0.85 * i / kSteps, fromLng + (toLng - fromLng) * 0.1 * i / kSteps});
    // Starts at 1 because step 0 would repeat the corner. In the same example step 3 is (0.925,
    // 0.55) and step 6 is the destination, which makes 13 points in all.
    for (int i = 1; i <= kSteps; ++i)
        points.append({fromLat + (toLat - fromLat) * (0.85 + 0.15 * i / kSteps),
            fromLng + (toLng - fromLng) * (0.1 + 0.9 * i / kSteps)});
    json::array line;
    double metres = 0;
    // The length is summed along the bent line, not straight from start to end, so the distance
    // fits the road that is drawn.
    for (qsizetype i = 0; i < points.size(); ++i) {
        line.push_back(json::array{points[i].first, points[i].second});
        if (i > 0)
            metres += metresBetween(points[i - 1].first, points[i - 1].second, points[i].first, points[i].second);
    }
    json::object data;
    data["points"] = std::move(line);
    data["distance_m"] = std::round(metres);
    // 30 km/h is about 8.33 metres a second, so 1000 metres take 120 seconds. The unrounded length
    // is used.
    data["duration_s"] = std::round(metres / (30000.0 / 3600));
    return Reply::success(std::move(data));
}

} // namespace

// Being signed in is enough to reach each of these; save and delete ask for the edit_location
// right themselves through editableSubscriber. The route handler works from the given coordinates
// alone and needs no router.
void addLocationRoutes(Routes& routes)
{
    routes.getOrPost(u"orvex-api/locations/list.php"_s, Access::signedIn, list);
    routes.get(u"orvex-api/locations/get.php"_s, Access::signedIn, get);
    routes.post(u"orvex-api/locations/save.php"_s, Access::signedIn, save);
    routes.post(u"orvex-api/locations/delete.php"_s, Access::signedIn, deleteLocation);
    routes.get(u"orvex-api/locations/route.php"_s, Access::signedIn, route);
}

} // namespace orvex::sample
