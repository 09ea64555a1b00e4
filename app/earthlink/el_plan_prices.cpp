/*
 * Reads and saves the debts' price of each plan for one router id and holds the list for the page.
 * Both requests answer with the plans and go through the same reader, so a save replaces the list
 * just as a load does. Loads and saves share a generation counter, and before prices are written
 * the state checks that it still exists and that the account is still the one asked about. A load
 * syncs the debts before its request, a save after it.
 */
#include "app/earthlink/el_plan_prices.h"

#include "app/base/json_read.h"
#include "app/base/texts.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QList<ElPlanPrice> readPlans(const JsonObject& data)
{
    return planPricesFromData(data);
}

} // namespace

QCoro::Task<ApiResult<QList<ElPlanPrice>>> ElPlanPricesApi::planPrices(const QString& routerId) const
{
    return runRequest<QList<ElPlanPrice>>(
        call(forRouter(ApiRequest::get(m_path, {{u"router_id"_s, routerId}}), routerId)), &readPlans);
}

QCoro::Task<ApiResult<QList<ElPlanPrice>>> ElPlanPricesApi::savePlanPrice(
    const QString& routerId, const QString& plan, std::optional<qint64> price) const
{
    JsonObject body;
    body["router_id"] = jsonString(routerId);
    body["plan"] = jsonString(plan);
    // The optional itself is tested, not its value: a price of 0 would be sent as a price, and
    // only nullopt asks for the reset.
    if (price)
        body["price_iqd"] = *price;
    else
        body["reset"] = "1";
    return runRequest<QList<ElPlanPrice>>(
        call(forRouter(ApiRequest::post(m_path, std::move(body)), routerId)), &readPlans);
}

ElPlanPricesState::ElPlanPricesState(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks)) { }

void ElPlanPricesState::setOtherPlansOpen(bool open)
{
    if (m_otherPlansOpen == open)
        return;
    m_otherPlansOpen = open;
    emit changed();
}

QCoro::Task<> ElPlanPricesState::load()
{
    QPointer<ElPlanPricesState> guard(this);
    m_error.clear();
    emit changed();
    // The sync brings EarthLink's prices to the backend first; it never fails the
    // load.
    if (m_hooks.debtsSync) {
        QCoro::Task<> sync = m_hooks.debtsSync(false);
        co_await sync;
        if (!guard)
            co_return;
    }
    // Read after the sync, so that an account changed during that wait is the one asked about. An
    // empty std::function throws when called, hence the test of each hook.
    const QString routerId = m_hooks.routerId ? m_hooks.routerId() : QString();
    std::shared_ptr<BackendClient> client = m_hooks.client ? m_hooks.client() : nullptr;
    if (routerId.isEmpty() || !client) {
        m_error = englishOrArabic(m_hooks.signInFirst.first, m_hooks.signInFirst.second);
        emit changed();
        co_return;
    }
    const quint64 generation = ++m_generation;
    QCoro::Task<ApiResult<QList<ElPlanPrice>>> request = ElPlanPricesApi(client, m_hooks.path).planPrices(routerId);
    const ApiResult<QList<ElPlanPrice>> result = co_await request;
    if (!guard || generation != m_generation)
        co_return;
    // An answer for an account that is no longer the current one is not his list.
    if ((m_hooks.routerId ? m_hooks.routerId() : QString()) != routerId)
        co_return;
    if (result.isSuccess())
        m_plans = result.value();
    else
        m_error = result.error().message;
    emit changed();
}

QCoro::Task<bool> ElPlanPricesState::save(QString plan, std::optional<qint64> price)
{
    QPointer<ElPlanPricesState> guard(this);
    const QString routerId = m_hooks.routerId ? m_hooks.routerId() : QString();
    std::shared_ptr<BackendClient> client = m_hooks.client ? m_hooks.client() : nullptr;
    if (routerId.isEmpty() || !client || m_saving)
        co_return false;
    m_saving = true;
    m_error.clear();
    emit changed();
    const quint64 generation = ++m_generation;
    QCoro::Task<ApiResult<QList<ElPlanPrice>>> request
        = ElPlanPricesApi(client, m_hooks.path).savePlanPrice(routerId, plan, price);
    const ApiResult<QList<ElPlanPrice>> result = co_await request;
    if (!guard)
        co_return false;
    const bool sameAccount = (m_hooks.routerId ? m_hooks.routerId() : QString()) == routerId;
    if (result.isFailure()) {
        m_saving = false;
        // A failure that belongs to the former account is not shown under the new one.
        if (sameAccount)
            m_error = result.error().message;
        emit changed();
        co_return false;
    }
    // When a later load has sent its request meanwhile, the list is left to that answer, yet the
    // save still counts as done.
    if (sameAccount && generation == m_generation)
        m_plans = result.value();
    // Shows the new prices at once. m_saving stays true until the sync and the reload are over, so
    // no second save can start in between.
    emit changed();
    // The debts of this month and the last one take the new price.
    if (m_hooks.debtsSync) {
        QCoro::Task<> sync = m_hooks.debtsSync(true);
        co_await sync;
        // The backend has already taken the price, so the page closing during the sync does not
        // turn the result into a failure.
        if (!guard)
            co_return true;
    }
    if (m_hooks.refreshDebts) {
        QCoro::Task<> reload = m_hooks.refreshDebts();
        co_await reload;
        if (!guard)
            co_return true;
    }
    m_saving = false;
    emit changed();
    co_return true;
}

} // namespace orvex
