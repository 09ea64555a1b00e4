/*
 * Builds the HTTP requests of the traffic area and turns their replies into typed results. Each
 * method fills in a query or a form, ties the request to its router with forRouter, sends it
 * through call and lets runRequest read the reply with the fromJson of the result type. No method
 * awaits anything itself: the request is put together before the task is handed back.
 */
#include "app/traffic/traffic_api.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Totals and series share this script; the action field tells them apart.
const QString kUsagePath = u"orvex-api/reseller/traffic_usage.php"_s;
const QString kAlertsPath = u"orvex-api/reseller/net_alerts.php"_s;

} // namespace

QCoro::Task<ApiResult<LiveTrafficSample>> TrafficApi::liveTraffic(
    const QStringList& extra, const QString& interfaceName, const QString& routerId, bool withRate) const
{
    QList<std::pair<QString, QString>> query{{u"router_id"_s, routerId}, {u"interface_name"_s, interfaceName}};
    // Both optional fields are left out when unused rather than sent empty; extra names ether2 and
    // ether3 go as one field, "ether2,ether3".
    if (!extra.isEmpty())
        query.append({u"extra"_s, extra.join(u',')});
    if (withRate)
        query.append({u"rate"_s, u"1"_s});
    ApiRequest request = ApiRequest::get(u"orvex-api/router/traffic.php"_s, std::move(query));
    request.once();
    return runRequest<LiveTrafficSample>(call(forRouter(std::move(request), routerId)), &LiveTrafficSample::fromJson);
}

QCoro::Task<ApiResult<TrafficHistory>> TrafficApi::trafficHistory(
    const QString& interfaceName, const QString& routerId) const
{
    // The sample count comes from the constant of the live series, so a change there changes what
    // is asked for here.
    return runRequest<TrafficHistory>(
        call(forRouter(ApiRequest::get(u"orvex-api/traffic/history.php"_s,
                           {{u"router_id"_s, routerId}, {u"interface_name"_s, interfaceName},
                               {u"samples"_s, QString::number(LiveTrafficSeries::kPoints)}}),
            routerId)),
        &TrafficHistory::fromJson);
}

QCoro::Task<ApiResult<TrafficUsageTotals>> TrafficApi::trafficUsageTotals(
    const QString& routerId, const DateRange& range) const
{
    // Both ends travel as calendar days without a time or zone; a range of one day sends the same
    // date twice.
    return runRequest<TrafficUsageTotals>(
        call(forRouter(ApiRequest::get(kUsagePath,
                           {{u"action"_s, u"totals"_s}, {u"router_id"_s, routerId},
                               {u"from"_s, usageWireDate(range.from)}, {u"to"_s, usageWireDate(range.to)}}),
            routerId)),
        &TrafficUsageTotals::fromJson);
}

QCoro::Task<ApiResult<TrafficUsageSeries>> TrafficApi::trafficUsageSeries(
    const QString& routerId, const QString& iface, const DateRange& range) const
{
    return runRequest<TrafficUsageSeries>(
        call(forRouter(ApiRequest::get(kUsagePath,
                           {{u"action"_s, u"series"_s}, {u"router_id"_s, routerId}, {u"iface"_s, iface},
                               {u"from"_s, usageWireDate(range.from)}, {u"to"_s, usageWireDate(range.to)}}),
            routerId)),
        &TrafficUsageSeries::fromJson);
}

QCoro::Task<ApiResult<NetworkAlerts>> TrafficApi::networkAlerts(const QString& routerId) const
{
    return runRequest<NetworkAlerts>(
        call(forRouter(ApiRequest::get(kAlertsPath, {{u"action"_s, u"list"_s}, {u"router_id"_s, routerId}}), routerId)),
        &NetworkAlerts::fromJson);
}

QCoro::Task<ApiResult<NetworkAlerts>> TrafficApi::ackNetworkAlerts(
    const QString& routerId, const QStringList& keys) const
{
    MultipartForm form;
    form.addField(u"action"_s, u"ack"_s);
    form.addField(u"router_id"_s, routerId);
    // The keys go as one text field that holds a JSON array, not as a repeated field.
    form.addField(u"keys"_s, alertKeysJson(keys));
    return runRequest<NetworkAlerts>(
        call(forRouter(ApiRequest::postForm(kAlertsPath, std::move(form)), routerId)), &NetworkAlerts::fromJson);
}

} // namespace orvex
