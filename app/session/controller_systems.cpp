/*
 * Connects the system notifiers to the controller's session. One part hands out a fetch that can
 * be called later, the other reports the signed-in user's id at once and then on each change of
 * it.
 */
#include "app/session/controller_systems.h"

#include "app/session/app_controller.h"
#include "app/session/session_api.h"

namespace orvex {

namespace {

// Signed out reads as an empty id, so signing out is reported like any other change of id.
QString userIdOf(const AppState& state)
{
    return state.user ? state.user->id : QString();
}

QCoro::Task<std::optional<AccountSystemsStatus>> fetchAccountSystems(QPointer<AppController> controller)
{
    // The guard is tested before the client is taken; after the await the controller is not
    // touched again.
    if (!controller)
        co_return std::nullopt;
    const SessionApi sessionApi(controller->client());
    auto request = sessionApi.fetchAccountSystems();
    const auto result = co_await request;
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

void followSignedInUserId(AppController& controller, QObject* context, std::function<void(const QString&)> follow)
{
    follow(userIdOf(controller.state()));
    QObject::connect(&controller, &AppController::changed, context,
        [follow = std::move(follow)](const AppState& previous, const AppState& next) {
            const QString id = userIdOf(next);
            // The signal also comes for changes to other fields, so equal ids are dropped here.
            if (id != userIdOf(previous))
                follow(id);
        });
}

void followSignedInUser(
    AppController& controller, ManagementSystemNotifier& systems, AccountSystemsNotifier& accountSystems)
{
    // The notifiers keep the ids they saw and load only on a real change.
    followSignedInUserId(controller, &systems, [&systems](const QString& id) { systems.followUserId(id); });
    // Each notifier is the context of its own connection, which ends with it, so the captured
    // reference is not called after its destruction.
    followSignedInUserId(
        controller, &accountSystems, [&accountSystems](const QString& id) { accountSystems.followUserId(id); });
}

} // namespace orvex
