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

// What main restores before the UI starts with the areas' readers and late keys: the parsed last
// run, or, when that fails, a store opened again with the default state. No store when even that
// fails.
QCoro::Task<StartupBundle> restoreLastRun(QString path, SecretVault* vault, SessionAreas areas);

// What start-up found wrong with the device's saved data.
enum class StoreProblem {
    inUse, // another running instance holds the data folder
    setAside, // the file was damaged, moved aside, and a fresh one is in use
    unusable, // the folder cannot be read or written (read-only, a folder in the file's place)
    full, // the disk has no room: the file is kept as it is until there is
    locked, // another program holds the file's lock: the file is kept as it is
};

// What start-up found when the preferences did not open, and whether a damaged file was moved aside.
struct StoreRecovery
{
    StoreProblem problem = StoreProblem::unusable;
    QString detail; // where the damaged file went, or the path and the error
    bool movedAside = false;
    // The queued operations that could still be read from the file moved aside.
    QList<PendingOperation> queued;
};

// What to do about preferences at `path` that did not open for the reason `report` gives. Only a
// damaged file is moved aside (never deleted, so that a fresh file can be made), and what of its
// outbox can still be read is kept for the user to send; a full disk, a lock held by another
// program or instance, or a folder that cannot be used change nothing. Touches files: run it off
// the UI thread.
StoreRecovery recoverPreferences(const QString& path, const StoreOpenReport& report);

// Puts the store and the start-up state into the scope; the shell adds the notification schedule.
void overrideStartupProviders(ProviderScope& scope, const StartupBundle& bundle);

} // namespace orvex
