/*
 * Builds the people shown on a map by joining session data on username: the debts list, the
 * located set and, for subscribers, the loaded users view. The two list builders read the shown
 * router and the located set afresh at call time, so their results are snapshots. A caller learns
 * that a snapshot is stale through watch, then asks again. All of them reach the session through
 * controller(), which may give null; they then return an empty result or connect nothing.
 */
#include "app/debts/ui/debtors_map_people.h"

#include "app/debts/debts_notifier.h"
#include "app/maps/located_subscribers.h"
#include "app/maps/subscriber_location.h"
#include "app/session/app_state_provider.h"
#include "app/subscribers/subscribers_notifier.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

constexpr std::chrono::minutes kUsersViewAge{10};

} // namespace

AppController* DebtorsMapPeople::controller() const
{
    // A controller given at construction wins; otherwise the scope is asked again at each call, so
    // its answer should not be kept.
    if (m_controller)
        return m_controller;
    return ProviderScope::hasCurrent() ? &ProviderScope::current().read(appStateProvider) : nullptr;
}

QString DebtorsMapPeople::routerId() const
{
    AppController* c = controller();
    return c ? c->state().debtsRouterId() : QString();
}

QList<MapPerson> DebtorsMapPeople::debtors() const
{
    QList<MapPerson> people;
    AppController* c = controller();
    if (!c)
        return people;
    const QString router = c->state().debtsRouterId();
    const std::optional<LocatedSet>& located = locatedOf(c->registry()).located();
    const QList<Debtor>& debts = debtsOf(c->registry()).state().debts;
    people.reserve(debts.size());
    for (const Debtor& d : debts) {
        people.append(MapPerson{d.username, locationUsernameOf(located, router, d.username), d.displayName,
            d.phoneNumber, d.totalDebtFull});
    }
    return people;
}

QCoro::Task<std::optional<QList<MapPerson>>> DebtorsMapPeople::loadSubscribers()
{
    // The controller can be destroyed while the load is awaited, so it is held weakly and tested
    // again afterwards.
    QPointer<AppController> c(controller());
    SubscribersNotifier* notifier = c ? c->registry().part<SubscribersNotifier>() : nullptr;
    if (!notifier)
        co_return std::nullopt;
    auto loading = notifier->loadSubscriberView(u"users"_s, false, kUsersViewAge);
    const std::optional<SubscriberView> view = co_await loading;
    if (!c || !view)
        co_return std::nullopt;
    // Read after the await, so that router, places and debts belong to the same moment, even if
    // the router changed during the load.
    const QString router = c->state().debtsRouterId();
    const std::optional<LocatedSet>& located = locatedOf(c->registry()).located();
    QHash<QString, qint64> owed;
    // Names are trimmed on both sides of the join: a debt under "ali " still finds the subscriber
    // "ali". For a repeated name the last debt wins.
    for (const Debtor& d : debtsOf(c->registry()).state().debts)
        owed.insert(d.username.trimmed(), d.totalDebtFull);
    QList<MapPerson> people;
    people.reserve(view->users.size());
    for (const Subscriber& u : view->users) {
        const QString name = u.username.trimmed();
        const auto debt = owed.constFind(name);
        // A subscriber missing from the debts list gets an explicit 0, not an empty amount.
        people.append(MapPerson{name, locationUsernameOf(located, router, name),
            u.subscriberName.trimmed().isEmpty() ? name : u.subscriberName.trimmed(), u.phone,
            debt == owed.cend() ? std::optional<qint64>(0) : std::optional<qint64>(*debt)});
    }
    co_return people;
}

void DebtorsMapPeople::watch(QObject* context, std::function<void()> changed)
{
    AppController* c = controller();
    if (!c || !context)
        return;
    // Controller changes that keep the shown router are dropped here; the context object ends all
    // three connections when it is destroyed.
    QObject::connect(c, &AppController::changed, context, [changed](const AppState& previous, const AppState& next) {
        if (previous.debtsRouterId() != next.debtsRouterId())
            changed();
    });
    QObject::connect(&locatedOf(c->registry()), &LocatedSubscribers::changed, context, changed);
    QObject::connect(&debtsOf(c->registry()), &DebtsNotifier::changed, context,
        [changed](const DebtsState& previous, const DebtsState& next) {
            if (previous.debts != next.debts)
                changed();
        });
}

} // namespace orvex
