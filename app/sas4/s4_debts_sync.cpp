/*
 * Collects a panel's activations and plan prices, posts them with the subscriber list and keeps
 * the verdicts of the reply. sync() resets the state when the router id changes, notes the current
 * epoch and gives the engine a closure that runs push(). push() does the reading and posting, and
 * writes verdicts only if its epoch is still the current one. It checks a QPointer after each of
 * its waits, because the object may be gone by then.
 */
#include "app/sas4/s4_debts_sync.h"

#include "app/base/clock.h"
#include "app/base/json_read.h"
#include "app/sas4/s4_client.h"
#include "app/sas4/s4_router_id.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const QString kSyncPath = u"orvex-api/sas4/debts_sync.php"_s;
const QString kStartPath = u"orvex-api/sas4/debts_start.php"_s;

} // namespace

Sas4SyncVerdict Sas4SyncVerdict::fromData(const JsonObject& data)
{
    Sas4SyncVerdict v;
    if (const JsonArray* plans = arrayIfAny(data, "unpriced_plans"))
        for (const JsonValue& plan : *plans)
            v.unpricedPlans.append(textOf(&plan));
    v.startPending = isJsonTrue(member(data, "start_pending"));
    return v;
}

QCoro::Task<ApiResult<Sas4SyncVerdict>> Sas4DebtsApi::sync(JsonObject body) const
{
    // Read before the body is moved into the request, since forRouter needs the id as well.
    const QString routerId = textOf(body.if_contains("router_id"));
    return runRequest<Sas4SyncVerdict>(
        call(forRouter(ApiRequest::post(kSyncPath, std::move(body)).idempotent(), routerId)),
        &Sas4SyncVerdict::fromData);
}

QCoro::Task<CommandResult> Sas4DebtsApi::startNow(const QString& routerId) const
{
    JsonObject body;
    body["router_id"] = jsonString(routerId);
    body["action"] = "now";
    return runCommand(call(forRouter(ApiRequest::post(kStartPath, std::move(body)).idempotent(), routerId)));
}

JsonArray sas4SyncSubscribers(const QList<Sas4Subscriber>& subscribers)
{
    JsonArray out;
    out.reserve(std::size_t(subscribers.size()));
    for (const Sas4Subscriber& s : subscribers) {
        // The username is what identifies a subscriber in the body, so an entry without one cannot
        // be sent. The panel's numeric id goes along only as "index", and only when positive.
        if (s.username.isEmpty())
            continue;
        JsonObject o;
        o["id"] = jsonString(s.username);
        if (s.id > 0)
            o["index"] = jsonString(QString::number(s.id));
        // Trimming removes the joining space when one part is missing; when both are empty the
        // username stands in as the name.
        const QString name = QString(s.firstname + u' ' + s.lastname).trimmed();
        o["name"] = jsonString(name.isEmpty() ? s.username : name);
        o["phone"] = jsonString(s.phone);
        if (s.expiration)
            o["expiry"] = jsonString(formatPanelDateTime(*s.expiration));
        out.push_back(std::move(o));
    }
    return out;
}

Sas4DebtsSync::Sas4DebtsSync(QObject* parent) : QObject(parent), m_engine(new PanelSyncEngine(this)) { }

Sas4DebtsSync::~Sas4DebtsSync() = default;

void Sas4DebtsSync::startOver(const QString& routerId)
{
    m_lastRouterId = routerId;
    m_engine->forget();
    m_prices.clear();
    ++m_epoch;
    // Taken before the fields are cleared, so listeners hear of a start-over only when there was a
    // verdict to lose.
    const bool had = !m_unpriced.isEmpty() || m_startPending || !m_pageMoved.isEmpty();
    m_unpriced.clear();
    m_startPending = false;
    m_pageMoved.clear();
    if (had)
        emit verdictsChanged();
}

QCoro::Task<> Sas4DebtsSync::push(Sas4SyncInput input, quint64 epoch)
{
    QPointer<Sas4DebtsSync> guard(this);
    const QDateTime windowStart = sas4WindowStart(appClock().now(), input.clockOffsetMinutes);
    auto reading = fetchSas4Activations(input.client, windowStart,
        input.managerId > 0 ? std::optional<qint64>(input.managerId) : std::nullopt, input.subManagers);
    const QList<Sas4Activation> activations = co_await reading;
    if (!guard)
        co_return;
    JsonArray refills;
    // Activations that activationToRefill turns into nothing are left out of the body.
    for (const Sas4Activation& a : activations)
        if (std::optional<JsonObject> refill = activationToRefill(a, input.clockOffsetMinutes))
            refills.push_back(std::move(*refill));
    auto pricing = m_prices.load(input.client, input.plans);
    co_await pricing;
    if (!guard)
        co_return;
    JsonObject prices;
    for (auto it = m_prices.prices().cbegin(); it != m_prices.prices().cend(); ++it)
        prices[it.key().toStdString()] = it.value();

    JsonObject body;
    body["router_id"] = jsonString(input.routerId);
    body["refills"] = std::move(refills);
    body["subscribers"] = sas4SyncSubscribers(input.subscribers);
    body["prices"] = std::move(prices);
    body["start_mode"] = "link";
    if (input.managerId > 0)
        body["manager_id"] = jsonString(QString::number(input.managerId));
    ++m_posts;
    // The open count rises before the comparison, so a second post made while one still waits
    // records 2.
    m_mostOpen = std::max(m_mostOpen, ++m_open);
    auto posting = Sas4DebtsApi(input.backend).sync(std::move(body));
    const ApiResult<Sas4SyncVerdict> answer = co_await posting;
    if (!guard)
        co_return;
    --m_open;
    // If a push began in epoch 3 and a page change made it 4, its reply must not touch the new
    // page's verdicts. A failure is still thrown to those who waited for it, while a success just
    // ends quietly.
    const bool current = epoch == m_epoch;
    if (answer.isFailure()) {
        const ApiError& error = answer.error();
        // The page moved: say so and keep what the last reply said; the caller fails.
        if (current && error.blocked == u"page_changed" && m_pageMoved != error.message) {
            m_pageMoved = error.message;
            emit verdictsChanged();
        }
        throw Sas4DebtsSyncError(error);
    }
    if (!current)
        co_return;
    const Sas4SyncVerdict& verdict = answer.value();
    // Compared before the assignments overwrite the old values. A kept page-moved message counts
    // as a change, because an accepted reply clears it.
    const bool changed
        = m_unpriced != verdict.unpricedPlans || m_startPending != verdict.startPending || !m_pageMoved.isEmpty();
    m_unpriced = verdict.unpricedPlans;
    m_startPending = verdict.startPending;
    m_pageMoved.clear();
    if (changed)
        emit verdictsChanged();
}

QCoro::Task<> Sas4DebtsSync::sync(Sas4SyncInput input)
{
    // Must come before the epoch is read below, or the new page's own push would carry the old
    // epoch and have its verdicts dropped. The first sync starts over too, as no router id is set
    // yet.
    if (!m_lastRouterId || *m_lastRouterId != input.routerId)
        startOver(input.routerId);
    // Checked after the start-over, so a page without a manager id still loses the previous page's
    // verdicts. The task then completes without a failure.
    if (input.managerId <= 0)
        co_return;
    QPointer<Sas4DebtsSync> guard(this);
    // Both flags are read out here because the input is moved into the closure below.
    const bool force = input.force;
    const bool withSubscribers = !input.subscribers.isEmpty();
    const quint64 epoch = m_epoch;
    // The closure holds the guard, not a bare this, so a run that starts after the object is gone
    // does nothing. push() receives its own copy of the input.
    PanelSyncEngine::Push push = [guard, input = std::move(input), epoch]() -> QCoro::Task<> {
        if (!guard)
            co_return;
        auto pushing = guard->push(input, epoch);
        co_await pushing;
    };
    auto running = m_engine->runSync(force, withSubscribers, std::move(push));
    co_await running;
}

} // namespace orvex
