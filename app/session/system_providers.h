#pragma once

#include "app/session/app_state_provider.h"
#include "app/session/controller_systems.h"
#include "app/session/management_system.h"
#include "app/session/startup_providers.h"

namespace orvex {

// The signed-in user's stored default system; written by the management system notifier only.
inline const Provider<DefaultSystemNotifier> defaultSystemProvider{
    "defaultSystemProvider", [](ProviderScope&) { return std::make_shared<DefaultSystemNotifier>(); }};

// Whether the current user's system choice has been read.
inline const Provider<SystemChoiceLoadedNotifier> systemChoiceLoadedProvider{
    "systemChoiceLoadedProvider", [](ProviderScope&) { return std::make_shared<SystemChoiceLoadedNotifier>(); }};

// The current management system of the signed-in user. Created after the controller, store and
// side notifiers it holds, so the scope destroys it before them.
inline const Provider<ManagementSystemNotifier> managementSystemProvider{
    "managementSystemProvider", [](ProviderScope& scope) {
        AppController& controller = scope.read(appStateProvider);
        LocalStore& store = scope.read(localStoreProvider);
        auto notifier = std::make_shared<ManagementSystemNotifier>(
            std::shared_ptr<LocalStore>(std::shared_ptr<LocalStore>(), &store), scope.read(defaultSystemProvider),
            scope.read(systemChoiceLoadedProvider));
        ManagementSystemNotifier* raw = notifier.get();
        followSignedInUserId(controller, raw, [raw](const QString& id) { raw->followUserId(id); });
        return notifier;
    }};

// The account's per-system record: cached first, then fetched over the controller's session.
inline const Provider<AccountSystemsNotifier> accountSystemsProvider{
    "accountSystemsProvider", [](ProviderScope& scope) {
        AppController& controller = scope.read(appStateProvider);
        LocalStore& store = scope.read(localStoreProvider);
        auto notifier = std::make_shared<AccountSystemsNotifier>(
            std::shared_ptr<LocalStore>(std::shared_ptr<LocalStore>(), &store), accountSystemsFetchFor(controller));
        AccountSystemsNotifier* raw = notifier.get();
        followSignedInUserId(controller, raw, [raw](const QString& id) { raw->followUserId(id); });
        return notifier;
    }};

} // namespace orvex
