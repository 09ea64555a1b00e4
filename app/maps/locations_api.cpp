/*
 * Builds the requests for saved places and for the road between two points, and reads their
 * replies into typed results. A method fills a form or query, passes it through call, and hands a
 * parser to runRequest or runCommandParsed; deleting needs no parser. The parsers are free
 * functions of the reply's data alone, so they work without a network. The two list methods send
 * the same request and differ just in what they read from it.
 */
#include "app/maps/locations_api.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

QStringList locatedUserNames(const JsonObject& data)
{
    const JsonObject* locations = objectIfAny(data, "locations");
    // A bare reply is its own map. Its entries that are not objects, such as a status text beside
    // the records, are skipped by the loop.
    const JsonObject& map = locations ? *locations : data;
    QStringList names;
    for (const auto& entry : map) {
        // The name is taken without looking at the coordinates or trimming it, so this list can
        // hold names that locatedPlaces drops.
        if (entry.value().is_object())
            names.append(toQString(entry.key()));
    }
    return names;
}

QCoro::Task<ApiResult<QStringList>> LocationsApi::listLocations(const QString& routerId) const
{
    MultipartForm form;
    form.addField(u"router_id"_s, routerId);
    return runRequest<QStringList>(
        call(forRouter(ApiRequest::postForm(u"orvex-api/locations/list.php"_s, std::move(form)), routerId)),
        &locatedUserNames);
}

} // namespace orvex

namespace orvex {

QHash<QString, SubscriberLocation> locatedPlaces(const JsonObject& data)
{
    const JsonObject* locations = objectIfAny(data, "locations");
    const JsonObject& map = locations ? *locations : data;
    QHash<QString, SubscriberLocation> places;
    for (const auto& entry : map) {
        if (!entry.value().is_object())
            continue;
        // A record with missing or out-of-range coordinates is left out, and the remaining ones
        // still load.
        std::optional<SubscriberLocation> place = SubscriberLocation::fromJson(entry.value().as_object());
        if (!place)
            continue;
        // The key " ali " is stored as "ali". If two keys become equal by trimming, the one read
        // later replaces the other.
        const QString key = toQString(entry.key()).trimmed();
        if (place->username.isEmpty())
            place->username = key;
        places.insert(key, *place);
    }
    return places;
}

QCoro::Task<ApiResult<QHash<QString, SubscriberLocation>>> LocationsApi::listPlaces(const QString& routerId) const
{
    MultipartForm form;
    form.addField(u"router_id"_s, routerId);
    return runRequest<QHash<QString, SubscriberLocation>>(
        call(forRouter(ApiRequest::postForm(u"orvex-api/locations/list.php"_s, std::move(form)), routerId)),
        &locatedPlaces);
}

std::optional<SubscriberLocation> locationOfReply(const JsonObject& data)
{
    // A record that fromJson refuses also reads as none, so a successful reply without a place
    // does not tell the two cases apart.
    const JsonObject* location = objectIfAny(data, "location");
    return location ? SubscriberLocation::fromJson(*location) : std::nullopt;
}

QCoro::Task<ApiResult<std::optional<SubscriberLocation>>> LocationsApi::getLocation(
    const QString& routerId, const QString& username) const
{
    // The name is trimmed here as in save and delete, so the three address the same record.
    return runRequest<std::optional<SubscriberLocation>>(
        call(forRouter(ApiRequest::get(u"orvex-api/locations/get.php"_s,
                           {{u"router_id"_s, routerId}, {u"username"_s, username.trimmed()}}),
            routerId)),
        &locationOfReply);
}

QCoro::Task<ApiResult<std::optional<SubscriberLocation>>> LocationsApi::saveLocation(
    const QString& routerId, const QString& username, const LocationDraft& place) const
{
    MultipartForm form;
    form.addField(u"router_id"_s, routerId);
    form.addField(u"username"_s, username.trimmed());
    // The place's own fields come from pickedLocationFields, which settles their names and number
    // format.
    for (const auto& [name, value] : pickedLocationFields(place))
        form.addField(name, value);
    return runCommandParsed<std::optional<SubscriberLocation>>(
        call(forRouter(ApiRequest::postForm(u"orvex-api/locations/save.php"_s, std::move(form)), routerId)),
        &locationOfReply);
}

QCoro::Task<CommandResult> LocationsApi::deleteLocation(const QString& routerId, const QString& username) const
{
    MultipartForm form;
    form.addField(u"router_id"_s, routerId);
    form.addField(u"username"_s, username.trimmed());
    return runCommand(
        call(forRouter(ApiRequest::postForm(u"orvex-api/locations/delete.php"_s, std::move(form)), routerId)));
}

QCoro::Task<ApiResult<std::optional<MapRoute>>> LocationsApi::route(const GeoPoint& from, const GeoPoint& to) const
{
    // Fixed notation keeps small values plain: 0.00001 is sent as "0.000010", where the default
    // format would give "1e-05".
    const auto six = [](double v) { return QString::number(v, 'f', 6); };
    return runRequest<std::optional<MapRoute>>(
        call(ApiRequest::get(u"orvex-api/locations/route.php"_s,
            {{u"from_lat"_s, six(from.latitude)}, {u"from_lng"_s, six(from.longitude)}, {u"to_lat"_s, six(to.latitude)},
                {u"to_lng"_s, six(to.longitude)}})),
        &mapRouteOf);
}

} // namespace orvex
