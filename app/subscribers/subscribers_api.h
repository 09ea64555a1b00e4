#pragma once

#include "app/net/area_api.h"
#include "app/subscribers/reseller_dashboard.h"
#include "app/subscribers/subscriber.h"

namespace orvex {

// The own system's reseller endpoints: the dashboard and the subscriber views of a router.
class SubscribersApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    QCoro::Task<ApiResult<ResellerDashboard>> fetchResellerDashboard(const QString& routerId) const;
    QCoro::Task<ApiResult<SubscriberView>> fetchSubscriberView(const QString& routerId, const QString& view) const;
};

} // namespace orvex
