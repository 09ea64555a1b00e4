#pragma once

#include <QList>
#include <QStringList>

#include <functional>

#include <memory>

namespace orvex {

class AccountHost;
class CacheWriter;
class ElSessionHost;
class OutboxEngine;
class PrefsStore;
class RouterListHost;
class SessionContext;
class SessionRegistry;
struct StartupReader;

// What the session still holds for the areas whose state is in it; an area given none keeps no
// notifier for the session (a registry read only for its outbox kinds and keys).
struct SessionHosts
{
    RouterListHost* routerList = nullptr;
    // The user's setting of the subscribers' expiry reminders.
    std::function<bool()> expiryRemindersOn;
    // The EarthLink session's keys.
    std::shared_ptr<ElSessionHost> earthlink;
    // The SAS4 session's keys (the same store, its own keys).
    std::shared_ptr<ElSessionHost> sas4;
    AccountHost* account = nullptr;
    // The session's outbox and the store's cache worker, for the areas that queue operations or
    // write large caches; without them an area hands over only its outbox kinds and keys.
    OutboxEngine* outbox = nullptr;
    CacheWriter* cacheWriter = nullptr;
};

// The one list of what each area hands the session (its queued operations' kinds, its sign-out
// keys, the state it keeps for the session), one line per area.
void registerSessionAreas(
    SessionRegistry& registry, SessionContext& session, std::shared_ptr<PrefsStore> prefs, SessionHosts hosts = {});

// The areas' start-up readers, one line per area that reads something at start-up.
const QList<StartupReader>& startupReaders();

// The preference keys of the areas' large caches: they stay in the file until read.
const QStringList& lateReadKeys();

} // namespace orvex
