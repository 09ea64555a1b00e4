#include "app/maps/locations_api.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

QStringList locatedUserNames(const JsonObject& data)
{
    const JsonObject* locations = objectIfAny(data, "locations");
    const JsonObject& map = locations ? *locations : data;
    QStringList names;
    for (const auto& entry : map) {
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
