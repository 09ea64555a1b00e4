#pragma once

#include "app/net/area_api.h"
#include "app/traffic/live_traffic.h"
#include "app/traffic/network_alerts.h"
#include "app/traffic/traffic_usage.h"

namespace orvex {

// The traffic endpoints: the live rates and recent history of a router's interfaces, the counted
// traffic, and the network problems the backend found.
class TrafficApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    // The main interface's rates with those of `extra`; the link speed only when `withRate`. Sent
    // once, never retried: the next second asks afresh.
    QCoro::Task<ApiResult<LiveTrafficSample>> liveTraffic(
        const QStringList& extra, const QString& interfaceName, const QString& routerId, bool withRate) const;
    // The interface's last 28 points.
    QCoro::Task<ApiResult<TrafficHistory>> trafficHistory(const QString& interfaceName, const QString& routerId) const;

    QCoro::Task<ApiResult<TrafficUsageTotals>> trafficUsageTotals(
        const QString& routerId, const DateRange& range) const;
    // `iface` is a name of the totals' interfaces or "__total".
    QCoro::Task<ApiResult<TrafficUsageSeries>> trafficUsageSeries(
        const QString& routerId, const QString& iface, const DateRange& range) const;

    QCoro::Task<ApiResult<NetworkAlerts>> networkAlerts(const QString& routerId) const;
    // The router's list after the acknowledgement.
    QCoro::Task<ApiResult<NetworkAlerts>> ackNetworkAlerts(const QString& routerId, const QStringList& keys) const;
};

} // namespace orvex
