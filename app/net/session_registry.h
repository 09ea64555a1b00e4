#pragma once

#include "app/base/enums.h"
#include "app/net/api_result.h"
#include "app/net/pending_operation.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class BackendClient;
class PrefsStore;

// One kind of queued operation: how the session's outbox sends it again, and how the queue
// shows it.
struct OutboxKind
{
    enum class Tone { neutral, success, accent, amber };
    // Sends the operation with the session's client; its op_id makes a repeat harmless.
    using Replay
        = std::function<QCoro::Task<CommandResult>(std::shared_ptr<BackendClient> client, PendingOperation operation)>;

    QString kind;
    Replay replay;
    const char* labelKey = "pending_sync_label";
    // A glyph of the kit's icon font (a member of `Icon`); 0: the queue's own.
    char16_t icon = 0;
    Tone tone = Tone::neutral;
};

// What an area reads at start-up: its stored text, read with the store and parsed in the start-up
// worker before any session exists, then handed to the part the area keeps for the session.
struct StartupReader
{
    QByteArray name; // the part that takes the value (its kSessionPartName)
    QString key; // the preference key of the text
    // Pure, run in a worker, given the stored router and user (empty when none); an empty value:
    // nothing to hand on.
    std::function<std::any(const std::optional<QString>& text, const QString& routerId, const QString& userId)> parse;
};

// The values the areas read of a router's caches, by the name of the part that shows each.
using RouterCacheValues = QHash<QByteArray, std::any>;

// What an area keeps of each router in the preferences and shows while the router's loads run.
// Large: never read with the start-up texts, but in a worker after the first screen and again at a
// router change.
struct RouterCache
{
    QByteArray name; // the part that shows it (its kSessionPartName)
    // The user's cached value of the router; pure (the preferences alone), run in a worker or on
    // the UI thread. An empty value: nothing cached.
    std::function<std::any(const PrefsStore& prefs, const QString& routerId, const QString& userId)> read;
    // The router's name the value holds; empty when it names none.
    std::function<QString(const std::any& value)> routerName;
    // Shows the value of the router that became current, in place of what was shown.
    std::function<void(const std::any& value)> show;
    // Run before a read after the first screen; what it returns shows the value read then only
    // where no load brought anything meanwhile, and answers whether it showed it.
    std::function<std::function<bool(const std::any& value)>()> prepareFill;
    // After a router was chosen and every area showed its cache: what the area loads for it (none
    // given: nothing). The session waits for it.
    std::function<QCoro::Task<>(const std::any& cached)> load;
};

// What an area does at the session's moments; each member may be empty. The areas' hooks run in the
// order the areas registered.
struct SessionHooks
{
    // The program started, the stored state and the router's caches are shown.
    std::function<void()> opened;
    // A session came up over the router it already had: its loads run again.
    std::function<void()> routerKept;
    // A collector's routers came and one of them was chosen.
    std::function<void()> collectorRouterChosen;
    // A sign-in opened a session (`switched`: a switch to a saved account), before the session's
    // starts run.
    std::function<void(bool switched)> signedIn;
    // The backend refused the kept session's user (403) as the session came up; the session waits.
    std::function<QCoro::Task<>()> userRefused;
    // The router whose debts and operations are shown changed: a panel account's, or the own
    // system's router again (`ownRouter`); `routerId` is empty when there is none. Every area's
    // task is started before the session waits for them.
    std::function<QCoro::Task<>(QString routerId, bool ownRouter)> shownRouterChanged;
    // No router is current any more.
    std::function<void()> routerCleared;
    // The program came back to the foreground.
    std::function<void()> resumed;
    // The 45 s refresh while a manager is signed in.
    std::function<void()> managerTick;
    // Queued operations were sent or dropped: what shows what the backend now holds is reloaded.
    std::function<QCoro::Task<>()> outboxSettled;
    // The own system's shell turned to `tab`.
    std::function<void(AppTab tab)> tabShown;
};

// What the areas hand the session: the kinds of their queued operations, the preference keys
// they forget when the account signs out, the state they keep for the session and what they load
// when a session starts. Filled once before the session starts, read after.
class SessionRegistry
{
public:
    // An area's state for the session (a notifier of its own), found by type; it lives as long as
    // the session. T names itself with `static constexpr const char* kSessionPartName`.
    template <typename T> void keep(std::shared_ptr<T> part)
    {
        m_parts.insert(QByteArray(T::kSessionPartName), std::shared_ptr<void>(std::move(part)));
    }
    // nullptr when no area keeps one.
    template <typename T> T* part() const
    {
        return static_cast<T*>(m_parts.value(QByteArray(T::kSessionPartName)).get());
    }

    // Run each time a session is up: after a sign-in or an account switch, when a system is
    // chosen, and at the start over a kept session.
    void addSessionStart(std::function<void()> start) { m_sessionStarts.append(std::move(start)); }
    const QList<std::function<void()>>& sessionStarts() const { return m_sessionStarts; }
    // Run when the session's state is dropped whole (sign-out, an account switch, a deleted
    // account): the parts forget what they held for it.
    void addSessionEnd(std::function<void()> end) { m_sessionEnds.append(std::move(end)); }
    const QList<std::function<void()>>& sessionEnds() const { return m_sessionEnds; }

    void addOutboxKind(OutboxKind kind);
    // None: a kind this version does not know (the outbox keeps it for a version that does).
    const OutboxKind* outboxKind(const QString& kind) const;
    const QList<OutboxKind>& outboxKinds() const { return m_outboxKinds; }

    // What the part named `name` does with the value its start-up reader parsed.
    void addStartupRestore(const QByteArray& name, std::function<void(const std::any& value)> restore)
    {
        m_startupRestores.insert(name, std::move(restore));
    }
    // Hands a parsed start-up value to its part; nothing when no part takes it.
    void restoreStartup(const QByteArray& name, const std::any& value) const
    {
        if (const auto found = m_startupRestores.constFind(name); found != m_startupRestores.cend() && *found)
            (*found)(value);
    }

    void addRouterCache(RouterCache cache) { m_routerCaches.append(std::move(cache)); }
    const QList<RouterCache>& routerCaches() const { return m_routerCaches; }
    void addHooks(SessionHooks hooks) { m_hooks.append(std::move(hooks)); }
    const QList<SessionHooks>& hooks() const { return m_hooks; }

    void addSignOutKeys(const QStringList& keys);
    const QStringList& signOutKeys() const { return m_signOutKeys; }

private:
    QList<OutboxKind> m_outboxKinds;
    QStringList m_signOutKeys;
    QHash<QByteArray, std::shared_ptr<void>> m_parts;
    QList<std::function<void()>> m_sessionStarts;
    QList<std::function<void()>> m_sessionEnds;
    QHash<QByteArray, std::function<void(const std::any&)>> m_startupRestores;
    QList<RouterCache> m_routerCaches;
    QList<SessionHooks> m_hooks;
};

} // namespace orvex
