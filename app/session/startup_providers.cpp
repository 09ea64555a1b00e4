#include "app/session/startup_providers.h"

#include "app/store/prefs_store.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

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

StoreRecovery recoverPreferences(const QString& path)
{
    QString error;
    PrefsStore::OpenFailure failure = PrefsStore::OpenFailure::none;
    if (PrefsStore::open(path, &error, &failure))
        return {StoreProblem::setAside, {}, false}; // opens now: nothing to set aside
    if (failure == PrefsStore::OpenFailure::inUse)
        return {StoreProblem::inUse, {}, false};
    // A file that is there but holds no readable database: moved aside with its journal, never
    // deleted, and a fresh file takes its place. Secrets live in the keychain, not in it.
    const QFileInfo info(path);
    if (info.exists() && info.isFile()) {
        const QString aside = path + u".damaged-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
        if (QFile::rename(path, aside)) {
            for (const QString& suffix : {u"-wal"_s, u"-shm"_s})
                if (QFile::exists(path + suffix))
                    QFile::rename(path + suffix, aside + suffix);
            return {StoreProblem::setAside, aside, true};
        }
    }
    return {StoreProblem::unusable, error.isEmpty() ? path : path + u"\n"_s + error, false};
}

} // namespace orvex
