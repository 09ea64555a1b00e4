#include "app/session/startup_providers.h"

namespace orvex {

QCoro::Task<StartupBundle> restoreLastRun(QString path, SecretVault* vault)
{
    auto loading = loadStartup(path, vault);
    StartupBundle bundle = co_await std::move(loading);
    if (bundle.store)
        co_return bundle;
    auto opening = openLocalStore(path, vault);
    bundle.store = co_await std::move(opening);
    bundle.state = defaultStartupState();
    co_return bundle;
}

void overrideStartupProviders(ProviderScope& scope, const StartupBundle& bundle)
{
    scope.overrideWithValue(localStoreProvider, bundle.store);
    scope.overrideWithValue(startupStateProvider, std::const_pointer_cast<StartupState>(bundle.state));
}

} // namespace orvex
