#pragma once

#include "app/session/app_controller.h"
#include "app/session/session_areas.h"
#include "app/session/startup_providers.h"

namespace orvex {

// What the areas hand the session: the shell puts its list into the run's scope; reading it
// otherwise fails with "Override in main()".
inline const Provider<SessionAreas> sessionAreasProvider{"sessionAreasProvider"};

// The application's state notifier: the AppController, created on the first
// read from the scope's store and start-up state, and living as long as the
// scope. Screens read `state()` and call its operations.
inline const Provider<AppController> appStateProvider{
    "appStateProvider", [](ProviderScope& scope) {
        // The scope created both before the controller and destroys them after
        // it, so the controller may hold them without owning them.
        LocalStore& store = scope.read(localStoreProvider);
        StartupState& startup = scope.read(startupStateProvider);
        return std::make_shared<AppController>(std::shared_ptr<LocalStore>(std::shared_ptr<LocalStore>(), &store),
            std::shared_ptr<const StartupState>(std::shared_ptr<const StartupState>(), &startup),
            scope.read(sessionAreasProvider));
    }};

} // namespace orvex
