#pragma once

#include "app/subscribers/reseller_dashboard.h"
#include "app/traffic/live_traffic.h"

#include <QObject>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvex {

class BackendClient;

// The router's interfaces the graph settings start from: unnamed ones left out, one entry per name
// (a later one's data in the earlier one's place), running ones first, each group by name.
QList<RouterInterface> sortedRouterInterfaces(const QList<RouterInterface>& interfaces);
// The entries whose name holds the query (blanks around it dropped, any letter case); an empty
// query lists nothing.
QList<RouterInterface> filterInterfaces(const QList<RouterInterface>& interfaces, const QString& query);
// What a new feeder may be: the sorted interfaces but the main one and the feeders.
QList<RouterInterface> feederCandidates(
    const QList<RouterInterface>& interfaces, const QString& main, const QList<TrafficFeeder>& feeders);
// A typed feeder label: blanks around it dropped, the interface's name when that leaves nothing.
QString feederLabelOrName(const QString& typed, const QString& name);

// What the live card reads and writes outside the traffic area: the session's client, the local
// keys of its choices, and their mirrors among the UI preferences that follow the user.
class LiveTrafficHost
{
public:
    virtual ~LiveTrafficHost() = default;
    virtual std::shared_ptr<BackendClient> client() const = 0;
    virtual QString storedText(const QString& key) const = 0;
    // An empty value removes the key.
    virtual void storeText(const QString& key, const QString& value) = 0;
    // None tells the backend the preference was removed.
    virtual void saveUiPref(const QString& key, const std::optional<QString>& value) = 0;
};

// The live traffic of one interface of the current router: a sample a second while the card is
// shown and the program is in the foreground, seeded from the recent history; the manager's main
// interface and feeders per router, stored locally and as UI preferences. One sample is in flight
// at a time (a tick while one runs is skipped) and each is stamped with the router and interface
// it asked about: a reply for ones no longer shown is dropped. UI thread.
class LiveTrafficModel final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kEvery{1000};

    // What the dashboard hands the card: the router, the interface to show while the manager has
    // chosen none, and the router's interfaces.
    struct Inputs
    {
        QString routerId;
        QString defaultInterface;
        QList<RouterInterface> interfaces;
        bool operator==(const Inputs&) const = default;
    };

    explicit LiveTrafficModel(std::shared_ptr<LiveTrafficHost> host, QObject* parent = nullptr);
    ~LiveTrafficModel() override;

    // A new router starts afresh; a new default replaces an interface the manager did not choose.
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }
    // Whether the card can be seen (its page on top, its tab shown); sampling also needs the
    // program in the foreground.
    void setShown(bool shown);
    bool isSampling() const { return m_timer.isActive(); }
    bool sampleInFlight() const { return m_inFlight; }

    const LiveTrafficSeries& series() const { return m_series; }
    const QString& interfaceName() const { return m_interface; }
    bool interfacePinned() const { return m_pinned; }
    // The main interface's link speed, once a sample has carried it.
    std::optional<double> linkSpeed() const;
    const QList<TrafficFeeder>& feeders() const { return m_feeders; }
    // The feeders with their latest rates (0 before a sample carried them); none before the
    // first publication.
    const std::optional<QList<TrafficFeederRate>>& feederRates() const { return m_published; }
    double feederRx(const QString& name) const { return m_feederRx.value(name); }
    double feederTx(const QString& name) const { return m_feederTx.value(name); }

    // The manager's choice: the chart starts afresh on it, with its history.
    void chooseInterface(const QString& name);
    // The manager's feeders: taken, stored and published.
    void setFeeders(const QList<TrafficFeeder>& feeders);
    void toggleFeederMetric(const QString& name);
    void removeFeeder(const QString& name);
    // The stored choices of the router again (the backend's copy was just applied locally).
    void reloadStored();

signals:
    // The points, scale, rates or failure mark changed: the chart and its readout repaint.
    void seriesChanged();
    void feederRatesChanged();
    // What is drawn changed (another interface or router): the chart's entry runs again.
    void restartAnimation();
    void interfaceChanged();

private:
    void followForeground();
    void startSampling();
    void stopSampling();
    void tick();
    QCoro::Task<> sample();
    QCoro::Task<> loadHistory();
    void resetChart();
    void loadInterface();
    void loadFeeders();
    void saveInterface(const QString& name);
    void saveFeeders();
    void publishFeederRates();
    bool shouldSample() const;

    std::shared_ptr<LiveTrafficHost> m_host;
    Inputs m_inputs;
    QString m_interface;
    bool m_pinned = false;
    bool m_shown = false;
    LiveTrafficSeries m_series;
    QList<TrafficFeeder> m_feeders;
    QHash<QString, double> m_feederRx;
    QHash<QString, double> m_feederTx;
    std::optional<QList<TrafficFeederRate>> m_published;
    QHash<QString, std::optional<double>> m_linkSpeed;
    RateStamps m_stamps;
    QTimer m_timer;
    bool m_inFlight = false;
    // Raised whenever the router or the interface changes: a reply of an older one is dropped.
    int m_epoch = 0;
};

} // namespace orvex
