/*
 * Loads the stored startup bundle, falls back to a freshly opened store with the default state
 * when the load yields no store, and puts both into a provider scope as fixed values.
 */
#include "app/core/startup_providers.h"

namespace orvex {

QCoro::Task<StartupBundle> restoreLastRun(QString path, SecretVault* vault)
{
    StartupBundle bundle = co_await loadStartup(path, vault);
    if (bundle.store)
        co_return bundle;
    bundle.store = co_await openLocalStore(path, vault);
    bundle.state = defaultStartupState();
    co_return bundle;
}

void overrideStartupProviders(ProviderScope& scope, const StartupBundle& bundle)
{
    scope.overrideWithValue(localStoreProvider, bundle.store);
    scope.overrideWithValue(startupStateProvider, std::const_pointer_cast<StartupState>(bundle.state));
}

} // namespace orvex
