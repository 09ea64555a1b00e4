// The debts' plan prices of an EarthLink reseller: each plan of the sample EarthLink API at its
// end-user price, unless the reseller set a price of his own for the debts.

#include "sample_backend/earthlink_panel.h"
#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// The owner part of an EarthLink router id, as the program makes it from the account id.
QString routerOwnerPrefix(qint64 ownerId)
{
    return u"el-"_s + QString::number(ownerId) + u'-';
}

json::object planList(World& world, const QString& routerId)
{
    const QHash<QString, qint64> own = world.earthlinkPanel.debtPlanPrices.value(routerId);
    json::array plans;
    for (const auto& [name, company] : earthlinkSamplePlanPrices()) {
        json::object row;
        row["plan"] = jsonText(name);
        row["price_iqd"] = own.value(name, company);
        row["company_price_iqd"] = company;
        row["edited"] = own.contains(name);
        plans.push_back(std::move(row));
    }
    json::object data;
    data["plans"] = std::move(plans);
    return data;
}

Reply planPrices(const Call& call)
{
    const QString routerId = call.text(u"router_id");
    // Only the caller's own EarthLink debts (a collector's are his manager's).
    if (!routerId.startsWith(routerOwnerPrefix(call.ownerId))
        || routerId.size() <= routerOwnerPrefix(call.ownerId).size())
        return Reply::forbidden(u"This EarthLink account is not yours."_s);
    if (call.request.method() == "POST") {
        if (auto refused = call.refuseUnless(u"manage_debts"_s))
            return *refused;
        const QString plan = call.text(u"plan");
        bool known = false;
        for (const auto& entry : earthlinkSamplePlanPrices())
            known = known || entry.first == plan;
        if (!known)
            return Reply::notFound(u"No such plan."_s);
        QHash<QString, qint64>& own = call.world.earthlinkPanel.debtPlanPrices[routerId];
        if (call.text(u"reset"_s) == u"1") {
            own.remove(plan);
        } else {
            const json::value* price = call.request.jsonMember("price_iqd");
            const qint64 value = price && price->is_int64() ? price->as_int64() : 0;
            if (value <= 0)
                return Reply::unprocessable(u"The price must be a whole number above 0."_s);
            own.insert(plan, value);
        }
        return Reply::success(planList(call.world, routerId), u"Saved"_s);
    }
    return Reply::success(planList(call.world, routerId));
}

} // namespace

void addEarthlinkPlanPriceRoutes(Routes& routes)
{
    routes.getOrPost(u"orvex-api/earthlink/plan_prices.php"_s, Access::signedIn, planPrices, Body::json);
}

} // namespace orvex::sample
