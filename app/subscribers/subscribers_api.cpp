#include "app/subscribers/subscribers_api.h"

#include "app/base/json_read.h"

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<ApiResult<ResellerDashboard>> SubscribersApi::fetchResellerDashboard(const QString& routerId) const
{
    return runRequest<ResellerDashboard>(
        call(ApiRequest::get(u"orvex-api/reseller/dashboard.php"_s, {{u"router_id"_s, routerId}})),
        &ResellerDashboard::fromJson);
}

QCoro::Task<ApiResult<SubscriberView>> SubscribersApi::fetchSubscriberView(
    const QString& routerId, const QString& view) const
{
    // Long lists are parsed in a worker, so the UI thread keeps drawing.
    const auto manyUsers = [](const JsonObject& data) {
        const JsonArray* users = arrayIfAny(data, "users");
        return users && users->size() > 50;
    };
    return runRequestIsolated<SubscriberView>(
        call(ApiRequest::get(u"orvex-api/reseller/users.php"_s, {{u"router_id"_s, routerId}, {u"view"_s, view}})),
        manyUsers, &SubscriberView::fromJson, &SubscriberView::fromJson);
}

} // namespace orvex
