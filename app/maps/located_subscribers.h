#pragma once

#include "app/maps/located_set.h"

#include <QLatin1StringView>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace orvex {

class PrefsStore;
class SessionContext;
class SessionRegistry;

namespace storekeys {
// The located user names of each router, as last loaded.
inline constexpr QLatin1StringView locatedCache("located_cache_v1");
} // namespace storekeys

// The router's located user names in the preferences; none when absent or unreadable.
std::optional<QSet<QString>> readLocatedCache(const PrefsStore& prefs, const QString& routerId);
// Stores them sorted, the other routers' entries kept; an empty router id writes nothing.
void saveLocatedCache(PrefsStore& prefs, const QString& routerId, const QSet<QString>& usernames);

// The located set as the session's state holds it. The fields refer to that state, so they always
// show it as it is now.
struct LocatedReading
{
    const QString& token;
    const QString& ownRouterId;
    const QString& panelRouterId; // the EarthLink or SAS4 account worked in; empty for the own system
    const std::optional<LocatedSet>& located;

    // The router whose debts are shown, the one the located set belongs to.
    const QString& routerId() const { return panelRouterId.isEmpty() ? ownRouterId : panelRouterId; }
};

// What the located set needs of the session while it still holds it.
class LocatedHost
{
public:
    virtual ~LocatedHost() = default;
    // False once the session has ended; later replies are dropped.
    virtual bool sessionAlive() const = 0;
    virtual const LocatedReading& locatedReading() const = 0;
    virtual void changeLocated(const std::function<void(std::optional<LocatedSet>&)>& change) = 0;
};

// The shown router's located subscribers: read from the cache first, then from the backend at most
// every minute (ten once synced) unless forced. A reply for another token or router is dropped; one
// that a change made meanwhile could have missed is asked again. UI thread.
class LocatedSubscribers final : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kSessionPartName = "LocatedSubscribers";

    LocatedSubscribers(
        SessionContext& session, LocatedHost& host, std::shared_ptr<PrefsStore> prefs, QObject* parent = nullptr);

    // The cached set of the shown router, unless that router's set is held already.
    void loadFromCache();
    QCoro::Task<> refresh(bool force = false);
    // A subscriber's location was saved or removed on `routerId`.
    void onSubscriberLocatedChanged(const QString& routerId, const QString& username, bool located);

private:
    SessionContext& m_session;
    LocatedHost& m_host;
    std::shared_ptr<PrefsStore> m_prefs;
    QString m_loadRouter;
    QString m_lastRouter;
    qint64 m_lastLoad = std::numeric_limits<qint64>::min() / 2;
    int m_generation = 0;
};

// The maps area's part of the session: its cache key to forget at sign-out and, given the host
// that holds the located set, its notifier.
void registerMapsSession(
    SessionRegistry& registry, SessionContext& session, LocatedHost* host, std::shared_ptr<PrefsStore> prefs);

} // namespace orvex
