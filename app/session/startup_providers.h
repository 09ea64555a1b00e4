#pragma once

#include "app/base/providers.h"
#include "app/session/local_store.h"
#include "app/session/startup_state.h"

namespace orvex {

// The store of the run; main overrides it, reading it otherwise fails with "Override in main()".
inline const Provider<LocalStore> localStoreProvider{"localStoreProvider"};

// The start-up state; main overrides it, otherwise the constant default state.
inline const Provider<StartupState> startupStateProvider{"startupStateProvider",
    [](ProviderScope&) { return std::const_pointer_cast<StartupState>(defaultStartupState()); }};

// What main restores before the UI starts: the parsed last run, or, when that fails, a store
// opened again with the default state. No store when even that fails.
QCoro::Task<StartupBundle> restoreLastRun(QString path, SecretVault* vault);

// Puts the store and the start-up state into the scope, in this order.
void overrideStartupProviders(ProviderScope& scope, const StartupBundle& bundle);

} // namespace orvex
