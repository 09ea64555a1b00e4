#pragma once

#include "app/net/session_registry.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

namespace orvex {

class AccountHost;
class CacheWriter;
class OutboxEngine;
class PrefsStore;
class RouterListHost;
class SessionContext;
class StoredTexts;

// What the session still holds for the areas whose state is in it; an area given none keeps no
// notifier for the session (a registry read only for its outbox kinds and keys).
struct SessionHosts
{
    RouterListHost* routerList = nullptr;
    // The user's setting of the subscribers' expiry reminders.
    std::function<bool()> expiryRemindersOn;
    // The program's store, where the EarthLink and SAS4 sessions keep their keys (each its own).
    std::shared_ptr<StoredTexts> texts;
    AccountHost* account = nullptr;
    // The session's outbox and the store's cache worker, for the areas that queue operations or
    // write large caches; without them an area hands over only its outbox kinds and keys.
    OutboxEngine* outbox = nullptr;
    CacheWriter* cacheWriter = nullptr;
};

// What the areas hand the session, from the list their owner keeps (the shell's): the session
// knows no area by name. Empty: a session without areas.
struct SessionAreas
{
    // Registers every area's outbox kinds, sign-out keys and the state it keeps for the session,
    // in the list's order.
    std::function<void(SessionRegistry&, SessionContext&, std::shared_ptr<PrefsStore>, SessionHosts)> registerAll;
    // A small stored text each, parsed in the start-up worker given the stored router and user.
    QList<StartupReader> startupReaders;
    // The preference keys of the areas' large caches: they stay in the file until read.
    QStringList lateReadKeys;
};

} // namespace orvex
