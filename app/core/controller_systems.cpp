/*
 * Keeps two notifiers on the signed-in user's id and supplies a fetch of the account systems
 * status. Both sides hold the controller and notifiers through QPointer, since callbacks may run
 * after those objects are gone.
 */
#include "app/core/controller_systems.h"

#include "app/core/app_controller.h"
#include "app/core/repository.h"

namespace orvex {

namespace {

QString userIdOf(const AppState& state)
{
    // Without a user the id is empty, so signing out reaches the notifiers as a change to an empty
    // id.
    return state.user ? state.user->id : QString();
}

QCoro::Task<std::optional<AccountSystemsStatus>> fetchAccountSystems(QPointer<AppController> controller)
{
    if (!controller)
        co_return std::nullopt;
    auto repository = controller->repositoryPtr();
    auto request = repository->fetchAccountSystems();
    const auto result = co_await request;
    // A failed request and a vanished controller both end as nullopt.
    if (!result.isSuccess())
        co_return std::nullopt;
    co_return result.value();
}

} // namespace

AccountSystemsFetch accountSystemsFetchFor(AppController& controller)
{
    QPointer<AppController> guard(&controller);
    return [guard]() { return fetchAccountSystems(guard); };
}

void followSignedInUser(AppController& controller, ManagementSystemNotifier& systems,
                        AccountSystemsNotifier& accountSystems)
{
    const QString id = userIdOf(controller.state());
    // The present id is handed over first, because the signal reports only later changes.
    systems.followUserId(id);
    accountSystems.followUserId(id);
    QPointer<ManagementSystemNotifier> systemsGuard(&systems);
    QPointer<AccountSystemsNotifier> accountGuard(&accountSystems);
    // The connection ends with systems, its context object; accountSystems may go earlier, hence
    // its guard.
    QObject::connect(&controller, &AppController::changed, &systems,
                     [systemsGuard, accountGuard](const AppState& previous, const AppState& next) {
                         const QString id = userIdOf(next);
                         if (id == userIdOf(previous))
                             return;
                         // The notifiers keep the ids they saw and load only on a real change.
                         if (systemsGuard)
                             systemsGuard->followUserId(id);
                         if (accountGuard)
                             accountGuard->followUserId(id);
                     });
}

} // namespace orvex
