#pragma once

#include "app/nano/nano_api.h"
#include "app/nano/nano_records.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace orvex {

// The latest reading of one target key. One per key, so a new reading repaints only the tiles
// bound to that key.
class NanoReadingHolder final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<NanoReading>& reading() const { return m_reading; }
    void setReading(std::optional<NanoReading> reading);

signals:
    void changed();

private:
    std::optional<NanoReading> m_reading;
};

// Keeps the readings of the radios that cards show fresh, for the lists of all three systems
// (scopes "orvex", "el", "s4"): a first-in first-out queue with at most four reads in flight, only
// in the foreground and not while a list scrolls; a target is read again once its reading is ten
// minutes old. For the router a list shows (the focus) it merges the backend's cached snapshot of
// readings, saved addresses, setups, identities and logins; `version` rises when setups,
// identities or login flags change, so lists rebuild their targets. Every time comes from the
// clock seam.
class NanoReadingsNotifier final : public QObject
{
    Q_OBJECT
public:
    // Gives the session's current client at the time of each call.
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;

    static constexpr qint64 kStaleMs = 600'000;
    static constexpr qint64 kRetryMs = 60'000;
    static constexpr qint64 kFocusReloadMs = 120'000;
    static constexpr qint64 kTargetsReportMs = 300'000;
    static constexpr std::chrono::milliseconds kTickEvery{15'000};
    static constexpr std::chrono::milliseconds kScrollHold{350};
    static constexpr int kMaxInFlight = 4;

    explicit NanoReadingsNotifier(ClientSource client, QObject* parent = nullptr);
    ~NanoReadingsNotifier() override;

    void watch(const NanoTarget& target);
    void unwatch(const NanoTarget& target);
    // Created with no reading when missing; tiles bind to it.
    NanoReadingHolder* readingHolder(const QString& key);
    std::optional<NanoReading> readingFor(const QString& key) const;
    // A reading the Nano panel took itself.
    void storeReading(const QString& key, const NanoReading& reading);
    QString savedIpFor(const QString& scope, const QString& routerId, const QString& username) const;
    std::optional<NanoConfig> configFor(const QString& scope, const QString& routerId, const QString& username) const;
    const NanoBrandLogins& logins() const { return m_logins; }

    // Makes (scope, router) the focus and loads its snapshot when due.
    void setFocus(const QString& routerId, const QString& scope);
    // After a saved address or login: forget what was read and read the watched targets again.
    void reset();
    // After the setup sheet saved (config) or removed (none) a subscriber's setup.
    void applySubscriberConfig(const QString& scope, const QString& routerId, const QString& username,
        const std::optional<NanoConfig>& config, const QString& address);
    void refreshKey(const QString& key);
    // Holds back new reads until 350 ms after the last call.
    void holdWhileScrolling();
    // Tells the backend which address belongs to whom (panel systems' lists), at most every five minutes.
    void reportTargets(const QList<NanoAddressOf>& pairs);
    // Stops both timers; nothing starts afterwards.
    void dispose();

    // Raised when setups, identities or login flags change.
    int version() const { return m_version; }

    // The periodic check (every 15 s while a target is watched).
    void tick();

    // For tests and the benchmark.
    int inFlightCount() const { return int(m_inFlight.size()); }
    int queuedCount() const { return int(m_queued.size()); }
    int watcherCount(const QString& key) const { return m_watchers.value(key); }
    bool isWatched(const QString& key) const { return m_watched.contains(key); }
    bool isTicking() const { return m_tickTimer.isActive(); }
    bool isPaused() const { return m_paused; }
    bool isFocusLoading() const { return m_focusLoads > 0; }
    int holderCount() const { return int(m_holders.size()); }

signals:
    void versionChanged(int version);

private:
    bool isStale(const QString& key) const;
    void enqueue(const QString& key);
    void pump();
    void startFetch(const QString& key, const NanoTarget& target);
    void loadCached();
    void mergeSnapshot(const QString& scope, const QString& routerId, const NanoSavedLogins& snapshot);
    void bumpVersion();
    void onForegroundChanged(bool foreground);

    ClientSource m_client;
    QHash<QString, NanoReadingHolder*> m_holders;
    QHash<QString, qint64> m_fetchTimes;
    QHash<QString, NanoTarget> m_watched;
    QHash<QString, int> m_watchers;
    std::deque<QString> m_queue;
    QSet<QString> m_queued;
    QSet<QString> m_inFlight;
    QHash<QString, QString> m_savedIps;
    QHash<QString, NanoConfig> m_configs;
    QHash<QString, NanoIdentity> m_detections;
    NanoBrandLogins m_logins;
    size_t m_fingerprint = 0;
    QString m_focusScope;
    QString m_focusRouter;
    qint64 m_focusLoadedAt = 0;
    // Snapshot loads running now. A count, not a flag: an older load that ends while a newer one
    // runs must not let reads start under the newer one.
    int m_focusLoads = 0;
    bool m_paused = false;
    QTimer m_resumeTimer;
    QTimer m_tickTimer;
    qint64 m_targetsPostedAt = 0;
    size_t m_targetsHash = 0;
    bool m_disposed = false;
    int m_version = 0;
};

// The target a list reads for one subscriber: by the setup's placement, else by the common login's
// mode; none when nothing could be read.
std::optional<NanoTarget> nanoTargetFor(const QString& sessionAddress, const NanoReadingsNotifier& notifier,
    const QString& routerId, const QString& scope, const std::optional<NanoSettings>& settings,
    const QString& username);

// Whether the notifier holds a reading with a signal to show: online, or last good values.
bool nanoHasSignal(const NanoReadingsNotifier& notifier, const std::optional<NanoTarget>& target);

} // namespace orvex
