/*
 * Turns what the local store kept from the last run into one immutable StartupState. loadStartup
 * opens the store, copies the raw texts out of it, parses them on a worker and shares the result.
 * The parse sees only copied texts, never the store, so it can run on either thread. Without a
 * store the bundle carries a failure report and a null state, and its caller has to supply the
 * state.
 */
#include "app/session/startup_state.h"

#include "app/base/data_workers.h"
#include "app/net/session_registry.h"
#include "app/session/local_store.h"

#include <QtConcurrent/QtConcurrentRun>

#include <boost/json/monotonic_resource.hpp>

#include <QCoro/QCoroFuture>

namespace orvex {

std::shared_ptr<const StartupState> defaultStartupState()
{
    // Built on the first call and shared afterwards, so defaultSettings runs once here; C++ makes
    // this initialisation safe against concurrent first calls.
    static const std::shared_ptr<const StartupState> state = [] {
        auto s = std::make_shared<StartupState>();
        s->settings = defaultSettings();
        return s;
    }();
    return state;
}

JsonObject decodeCacheMap(const std::optional<QString>& text, boost::json::storage_ptr storage)
{
    if (!text || text->trimmed().isEmpty())
        return JsonObject(storage);
    auto v = parseJson(text->toUtf8(), storage);
    if (!v || !v->is_object())
        return JsonObject(storage);
    // Moving the object keeps its storage, so nothing is copied out of the arena.
    return std::move(v->get_object());
}

namespace {

// Turns a std::exception from parse into nullopt; an exception of another type still reaches the
// caller.
template <typename T, typename Parse> std::optional<T> guarded(Parse parse)
{
    try {
        return parse();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

StartupState parseStartupState(const StartupCacheStrings& s, const QList<StartupReader>& readers)
{
    // The caches can be megabytes; their JSON lives in one arena freed at the end.
    const auto arena = boost::json::make_shared_resource<boost::json::monotonic_resource>();
    StartupState out;
    out.settings = s.settings;
    const JsonObject user = decodeCacheMap(s.user, arena);
    if (!user.empty())
        out.user = guarded<SessionUser>([&] { return SessionUser::fromJson(user); });
    // The user has to be parsed before the areas because their readers receive its id, which is
    // empty when no user could be restored.
    const QString userId = out.user ? out.user->id : QString();
    // Readers and texts are paired by index, and the shorter list sets the end: three readers with
    // two texts run only the first two.
    for (qsizetype i = 0; i < readers.size() && i < s.areaTexts.size(); ++i) {
        // An empty optional means the reader threw, an empty any that it found nothing. Neither is
        // stored, so areaValue then returns nullptr for that name.
        std::optional<std::any> value
            = guarded<std::any>([&] { return readers[i].parse(s.areaTexts[i], s.routerId, userId); });
        if (value && value->has_value())
            out.areaValues.insert(readers[i].name, std::move(*value));
    }
    const JsonObject appSettings = decodeCacheMap(s.appSettings, arena);
    if (!appSettings.empty())
        out.appSettings
            = guarded<AppSettings>([&] { return AppSettings::fromJson(appSettings); }).value_or(AppSettings{});
    return out;
}

// Appends one text per reader, absent ones included, because parseStartupState matches them by
// position.
StartupCacheStrings readStartupCacheStrings(const LocalStore& store, const QList<StartupReader>& readers)
{
    StartupCacheStrings s;
    s.settings = store.loadSettings();
    s.routerId = s.settings.routerId;
    s.user = store.text(QString(storekeys::userCache));
    for (const StartupReader& reader : readers)
        s.areaTexts.append(store.text(reader.key));
    s.appSettings = store.text(QString(storekeys::appSettings));
    return s;
}

QCoro::Task<std::shared_ptr<LocalStore>> openLocalStore(QString path, SecretVault* vault)
{
    auto opening = LocalStore::open(path, vault);
    co_return co_await std::move(opening);
}

QCoro::Task<StartupBundle> loadStartup(QString path, SecretVault* vault, SessionAreas areas)
{
    StartupBundle bundle;
    const auto report = std::make_shared<StoreOpenReport>();
    auto opening = LocalStore::open(path, vault, report, areas.lateReadKeys);
    bundle.store = co_await std::move(opening);
    if (!bundle.store) {
        // The report is filled through the shared pointer while opening and copied only on
        // failure; state stays null here.
        bundle.opened = *report;
        co_return bundle;
    }
    const StartupCacheStrings strings = readStartupCacheStrings(*bundle.store, areas.startupReaders);
    std::optional<StartupState> parsed;
    try {
        // Awaited through a local: GCC 12 destroys temporaries of a co_await expression twice.
        QFuture<StartupState> future = QtConcurrent::run(
            &dataWorkers(), [strings, readers = areas.startupReaders] { return parseStartupState(strings, readers); });
        parsed = co_await future;
    } catch (...) { }
    // strings was copied into the worker rather than moved, so it is still intact for this second
    // attempt.
    if (!parsed)
        parsed = parseStartupState(strings, areas.startupReaders);
    // True exactly when a router id is stored, which tells the controller that there are caches
    // left to read.
    parsed->routerCachesPending = !strings.routerId.isEmpty();
    bundle.state = std::make_shared<const StartupState>(std::move(*parsed));
    co_return bundle;
}

} // namespace orvex
