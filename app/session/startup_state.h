#pragma once

#include "app/base/json.h"
#include "app/net/session_registry.h"
#include "app/net/session_user.h"
#include "app/session/app_settings.h"
#include "app/session/session_areas.h"
#include "app/session/settings.h"
#include "app/store/store_open_failure.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <any>
#include <memory>
#include <optional>

namespace orvex {

class LocalStore;
class SecretVault;

// The raw texts that start-up hands to its parsing worker (plain data, copied in).
struct StartupCacheStrings
{
    QString routerId;
    Settings settings;
    std::optional<QString> user;
    std::optional<QString> appSettings;
    // The texts of the areas' start-up readers, in the order of their list.
    QList<std::optional<QString>> areaTexts;
};

// What the last run left behind, parsed once at start-up and handed to the controller.
struct StartupState
{
    Settings settings;
    std::optional<SessionUser> user;
    AppSettings appSettings;
    // What the areas' start-up readers parsed, by the name of the part that takes it.
    QHash<QByteArray, std::any> areaValues;
    // The value parsed for the part `name`; none when its reader found nothing.
    template <typename T> const T* areaValue(const char* name) const
    {
        const auto found = areaValues.constFind(QByteArray(name));
        return found == areaValues.cend() ? nullptr : std::any_cast<T>(&*found);
    }
    // The areas' caches of the stored router, by the name of the part that shows each, when they
    // were read with the rest (a start-up that read them itself).
    RouterCacheValues routerCaches;
    // The router's large caches were not read at start-up: the controller reads them later.
    bool routerCachesPending = false;
};

// The one constant state of a start without readable preferences. The controller tells it apart
// from a parsed state by identity, so it is always this same object.
std::shared_ptr<const StartupState> defaultStartupState();

// Text keys to JSON values of a stored object; absent, blank, not JSON or not an object give the
// empty object. Values live in `storage` (an arena for large caches).
JsonObject decodeCacheMap(const std::optional<QString>& text, boost::json::storage_ptr storage = {});

// Parses the cached texts, the areas' with their `readers`; each cache is guarded on its own, so one
// that is corrupt leaves the others. Pure; runs in a worker.
StartupState parseStartupState(const StartupCacheStrings& strings, const QList<StartupReader>& readers);

// The raw texts of the settings and the small caches from a store, the areas' as their `readers`
// ask; the router's large caches stay in it (the first screen shows none of them).
StartupCacheStrings readStartupCacheStrings(const LocalStore& store, const QList<StartupReader>& readers);

struct StartupBundle
{
    std::shared_ptr<LocalStore> store;
    std::shared_ptr<const StartupState> state;
    StoreOpenReport opened; // why there is no store
};

// Opens the store, leaving the areas' large caches in the file, and parses its caches with the
// areas' readers in a worker (on this thread if the worker fails). No store when the preferences
// cannot be opened.
QCoro::Task<StartupBundle> loadStartup(QString path, SecretVault* vault, SessionAreas areas);
// A freshly opened store; nullptr when the preferences cannot be opened.
QCoro::Task<std::shared_ptr<LocalStore>> openLocalStore(QString path, SecretVault* vault);

} // namespace orvex
