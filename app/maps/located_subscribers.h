#pragma once

#include "app/maps/located_set.h"

#include <QLatin1StringView>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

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

// The located subscribers of the router whose debts are shown: read from the cache first, then from
// the backend at most every minute (ten once synced) unless forced. A reply for another token or
// router is dropped; one that a change made meanwhile could have missed is asked again. A part the
// maps area keeps for the session (`locatedOf`). UI thread.
class LocatedSubscribers final : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kSessionPartName = "LocatedSubscribers";

    LocatedSubscribers(SessionContext& session, std::shared_ptr<PrefsStore> prefs, QObject* parent = nullptr);

    // None before the first read; it may belong to a router shown before.
    const std::optional<LocatedSet>& located() const { return m_located; }

    // The cached set of the shown router, unless that router's set is held already.
    void loadFromCache();
    QCoro::Task<> refresh(bool force = false);
    // A subscriber's location was saved or removed on `routerId`.
    void onSubscriberLocatedChanged(const QString& routerId, const QString& username, bool located);
    // Drops what the signed-out session held.
    void forget();

signals:
    void changed();

private:
    void take(std::optional<LocatedSet> located);

    SessionContext& m_session;
    std::shared_ptr<PrefsStore> m_prefs;
    std::optional<LocatedSet> m_located;
    QString m_loadRouter;
    QString m_lastRouter;
    qint64 m_lastLoad = std::numeric_limits<qint64>::min() / 2;
    int m_generation = 0;
};

LocatedSubscribers& locatedOf(const SessionRegistry& registry);

// The maps area's part of the session: its cache key to forget at sign-out and its notifier.
void registerMapsSession(SessionRegistry& registry, SessionContext& session, std::shared_ptr<PrefsStore> prefs);

} // namespace orvex
