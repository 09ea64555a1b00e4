#include "app/session/startup_providers.h"

#include "app/store/prefs_store.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<StartupBundle> restoreLastRun(QString path, SecretVault* vault, SessionAreas areas)
{
    auto loading = loadStartup(path, vault, areas);
    StartupBundle bundle = co_await std::move(loading);
    // Opened again only when the reason is unknown: a lock, a full disk, another instance or a
    // damaged file would answer the same, after the same waits.
    if (bundle.store || bundle.opened.failure != StoreOpenFailure::unreadable)
        co_return bundle;
    const auto report = std::make_shared<StoreOpenReport>();
    auto opening = LocalStore::open(path, vault, report, areas.lateReadKeys);
    bundle.store = co_await std::move(opening);
    bundle.state = defaultStartupState();
    bundle.opened = bundle.store ? StoreOpenReport{} : *report;
    co_return bundle;
}

void overrideStartupProviders(ProviderScope& scope, const StartupBundle& bundle)
{
    scope.overrideWithValue(localStoreProvider, bundle.store);
    scope.overrideWithValue(startupStateProvider, std::const_pointer_cast<StartupState>(bundle.state));
}

StoreRecovery recoverPreferences(const QString& path, const StoreOpenReport& report)
{
    const QString detail = report.error.isEmpty() ? path : path + u"\n"_s + report.error;
    switch (report.failure) {
    case StoreOpenFailure::none:
        return {StoreProblem::setAside, {}, false, {}}; // it opened: nothing to set aside
    case StoreOpenFailure::inUse:
        return {StoreProblem::inUse, {}, false, {}};
    case StoreOpenFailure::full:
        return {StoreProblem::full, detail, false, {}};
    case StoreOpenFailure::locked:
        return {StoreProblem::locked, detail, false, {}};
    case StoreOpenFailure::unreadable:
        return {StoreProblem::unusable, detail, false, {}};
    case StoreOpenFailure::damaged:
        break;
    }
    // A file that is there but holds no readable database: moved aside with its journal, never
    // deleted, and a fresh file takes its place. Secrets live in the keychain, not in it.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return {StoreProblem::unusable, detail, false, {}};
    const QString aside = path + u".damaged-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    if (!QFile::rename(path, aside))
        return {StoreProblem::unusable, detail, false, {}};
    for (const QString& suffix : {u"-wal"_s, u"-shm"_s})
        if (QFile::exists(path + suffix))
            QFile::rename(path + suffix, aside + suffix);
    StoreRecovery recovery{StoreProblem::setAside, aside, true, {}};
    if (const auto outbox = PrefsStore::salvageValue(aside, QString(storekeys::outbox))) {
        try {
            recovery.queued = LocalStore::outboxFromText(QString::fromUtf8(*outbox));
        } catch (...) {
            // What cannot be read is not offered.
        }
    }
    return recovery;
}

} // namespace orvex
