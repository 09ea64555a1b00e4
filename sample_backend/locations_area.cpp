// Subscribers' places on the map: locations/list, get and save.

#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

json::object locationJson(const Subscriber& s)
{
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
    json::object locations;
    call.world.forEachSubscriber(call.router()->id, [&](const Subscriber& s) {
        if (!s.location)
            return;
        const QByteArray key = s.username.toUtf8();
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
    const Subscriber* s = call.world.subscriber(call.router()->id, call.text(u"username").trimmed());
    json::object data;
    if (s && s->location)
        data["location"] = locationJson(*s);
    else
        data["location"] = nullptr;
    return Reply::success(std::move(data));
}

Reply save(const Call& call)
{
    if (auto refused = call.refuseRouter())
        return *refused;
    if (auto refused = call.refuseUnless(u"edit_location"_s))
        return *refused;
    Subscriber* s = call.world.subscriber(call.router()->id, call.text(u"username").trimmed());
    if (!s)
        return Reply::notFound(u"Subscriber not found."_s);
    bool okLat = false, okLng = false;
    const double lat = call.text(u"latitude").toDouble(&okLat);
    const double lng = call.text(u"longitude").toDouble(&okLng);
    if (!okLat || !okLng || lat < -90 || lat > 90 || lng < -180 || lng > 180)
        return Reply::unprocessable(u"Latitude and longitude are required."_s);
    Location l;
    l.latitude = lat;
    l.longitude = lng;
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

} // namespace

void addLocationRoutes(Routes& routes)
{
    routes.getOrPost(u"orvex-api/locations/list.php"_s, Access::signedIn, list);
    routes.get(u"orvex-api/locations/get.php"_s, Access::signedIn, get);
    routes.post(u"orvex-api/locations/save.php"_s, Access::signedIn, save);
}

} // namespace orvex::sample
