#pragma once

// The single flight of a panel account's debts sync (EarthLink's and SAS4's): one push at a time,
// a push the backend took is not repeated within 60 s unless forced, and a forced call (or the
// first with subscribers) runs once more after the one in flight, whatever that one's end.

#include <QObject>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace orvex {

// One push and whoever waits for it.
class PanelSyncFlight final : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    std::exception_ptr failure;
signals:
    void finished();
};

// Waits for a flight to end; rethrows its failure unless `ignoreFailure`.
QCoro::Task<> awaitPanelSyncFlight(std::shared_ptr<PanelSyncFlight> flight, bool ignoreFailure);

class PanelSyncEngine : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kThrottleMs = 60'000;
    // One complete push; it throws when the backend did not take it.
    using Push = std::function<QCoro::Task<>()>;

    explicit PanelSyncEngine(QObject* parent = nullptr);
    ~PanelSyncEngine() override;

    // Completes when the push it started or joined ends (throwing its failure), or at once when
    // throttled.
    QCoro::Task<> runSync(bool force, bool withSubscribers, Push push);
    // Forgets the last push and the subscribers flag; a push in flight goes on.
    void forget();

    std::optional<qint64> lastSyncAtMs() const { return m_lastSyncAtMs; }
    bool subscribersSynced() const { return m_subscribersSynced; }
    bool inFlight() const { return bool(m_inFlight); }
    // How many pushes were started (tests).
    int pushesStarted() const { return m_pushes; }

private:
    QCoro::Task<> fly(std::shared_ptr<PanelSyncFlight> flight, std::shared_ptr<PanelSyncFlight> after, Push push);
    std::shared_ptr<PanelSyncFlight> launch(std::shared_ptr<PanelSyncFlight> after, Push push);

    std::optional<qint64> m_lastSyncAtMs;
    bool m_subscribersSynced = false;
    std::shared_ptr<PanelSyncFlight> m_inFlight;
    int m_pushes = 0;
    // Bumped by `forget`: a push of before it does not set the time of after it.
    quint64 m_epoch = 0;
};

} // namespace orvex
