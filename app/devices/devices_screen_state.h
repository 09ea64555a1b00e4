#pragma once

#include "app/base/clock.h"
#include "app/devices/device_entry.h"
#include "app/devices/device_records.h"
#include "app/devices/devices_view.h"
#include "app/net/api_result.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class BackendClient;

// The devices tab's state: the device list, the live statuses and the tickers that keep them fresh
// while the tab can be seen. Statuses arrive three ways: with the list, from a fresh read of all
// (which opens a 20 s window of polls every second) and from the cursor poll (about every 3 s);
// devices whose panel or clients view is open get their details every 3 s. The tickers exist only
// while the tab is shown, the program is in the foreground and the lists are not scrolling.
// Replies that come after the state is gone, or for another session, are dropped.
class DevicesScreenState final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPollTick{1000};
    static constexpr std::chrono::milliseconds kDetailTick{3000};
    static constexpr std::chrono::milliseconds kScrollHold{400};
    static constexpr std::chrono::milliseconds kFastWindow{20000};

    // The session's client at the moment of each call (a switch of account changes it).
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;
    using StatusCallback = std::function<void(const DeviceStatus&)>;

    explicit DevicesScreenState(ClientSource clients, Clock& clock = appClock(), QObject* parent = nullptr);
    ~DevicesScreenState() override;

    // What the tab shows.
    bool loading() const { return m_loading; }
    bool actionBusy() const { return m_actionBusy; }
    const QString& error() const { return m_error; }
    const std::optional<DevicesList>& devicesList() const { return m_list; }
    const StatusMap& statuses() const { return m_statuses; }
    const DeviceStatus* statusOf(const QString& id) const;
    const QSet<QString>& expandedIds() const { return m_expanded; }
    const QSet<QString>& expandLoadingIds() const { return m_expandLoading; }
    const QString& selectedTowerId() const { return m_selectedTower; }
    void selectTower(const QString& id);
    bool longDownExpanded() const { return m_longDownExpanded; }
    void toggleLongDown();
    qint64 nowSecs() const;

    // How it polls (tests read it too).
    qint64 sinceCursor() const { return m_since; }
    bool isPolling() const { return m_polling; }
    bool tickersRunning() const { return m_pollTicker.isActive(); }
    bool detailTickerRunning() const { return m_detailTicker.isActive(); }
    bool scrollPaused() const { return m_scrollPaused; }
    bool isActive() const { return m_active; }
    std::optional<QDateTime> fastPollUntil() const { return m_fastPollUntil; }
    bool isWatched(const QString& id) const { return m_watchers.contains(id); }

    // The tab is shown (true) or another tab is (false).
    void setActive(bool active);
    // A scroll start, update or end of the lists: polling pauses until 400 ms after the last one.
    void noteScroll();

    QCoro::Task<> loadList();
    QCoro::Task<> loadFreshStatuses(bool force = false);
    // Pull to refresh: the list, then a forced fresh read.
    QCoro::Task<> refresh();
    QCoro::Task<> pollStatuses();
    QCoro::Task<> fetchDetails(QString id);
    // Keeps the detailed fields (rates, clients, ports) of expanded and watched devices and a known
    // model against a light reading.
    void mergeStatus(const QString& id, DeviceStatus incoming);
    void startTimers();
    // A view that wants the device's details every 3 s while it is open; a newer watch of the same
    // device takes over. The registration's number goes back to `unwatchDevice`, which removes
    // only that registration.
    quint64 watchDevice(const QString& id, StatusCallback callback);
    void unwatchDevice(const QString& id, quint64 registration);
    // Opens or closes a card's live traffic panel.
    QCoro::Task<> toggleLiveTraffic(MonitoredDevice device);
    // Mutes the device's alerts for `minutes` (0 unmutes), then reloads the list; `muteFinished`
    // says how it went.
    QCoro::Task<> setMute(MonitoredDevice device, qint64 minutes);

    // The device editors' saves and the deletes, each under `actionBusy`: true when the backend
    // took it; a refusal's message goes out through `actionFailed`. A success reloads the list
    // only when the caller asks (`reloadAfterAction`): the forms close first.
    QCoro::Task<bool> saveDeviceDraft(std::optional<MonitoredDevice> editing, QString category, DeviceDraft draft);
    QCoro::Task<bool> saveLinkDraft(std::optional<DeviceLink> editing, LinkDraft draft);
    QCoro::Task<bool> deleteDevice(MonitoredDevice device);
    QCoro::Task<bool> renameTower(Tower tower, QString name);
    QCoro::Task<bool> deleteTower(Tower tower);
    // The category a saved device goes under: an edited one keeps its own.
    static QString categoryFor(const std::optional<MonitoredDevice>& editing, const QString& requested);

    // Resolves the pictures of every listed device (after a list load and a fresh read) and asks
    // for the rasters among them to be decoded ahead of the cards.
    void prefetchIcons();

    // One tick of each ticker (the timers call them; tests drive them on a fake clock).
    void pollTick();
    void detailTick();

signals:
    // One redraw.
    void changed();
    // A mute or unmute ended: success, or the backend's message.
    void muteFinished(bool ok, qint64 minutes, const QString& message);
    // Raster pictures of listed devices, to decode before their cards show them.
    void picturesWanted(const QStringList& paths);
    // A save, delete or tower change the backend refused or that did not reach it.
    void actionFailed(const QString& message);

private:
    bool pollingMayRun() const;
    void stopTimers();
    void onForegroundChanged(bool foreground);
    void resumePolling();
    bool isCurrentClient(const std::shared_ptr<BackendClient>& client) const;
    // Runs one command of the editors: busy (when `busy`) while it runs, its failure told.
    QCoro::Task<bool> runAction(QCoro::Task<CommandResult> command, bool busy);

    ClientSource m_clients;
    Clock& m_clock;
    bool m_loading = true;
    bool m_actionBusy = false;
    QString m_error;
    QString m_selectedTower = QStringLiteral("all");
    std::optional<DevicesList> m_list;
    StatusMap m_statuses;
    QSet<QString> m_expanded;
    QSet<QString> m_expandLoading;
    struct Watcher
    {
        quint64 registration = 0;
        StatusCallback callback;
    };
    QHash<QString, Watcher> m_watchers;
    quint64 m_nextRegistration = 0;
    QTimer m_pollTicker;
    QTimer m_detailTicker;
    QTimer m_scrollResume;
    qint64 m_since = 0;
    bool m_polling = false;
    QDateTime m_lastPollAt = QDateTime::fromSecsSinceEpoch(0);
    std::optional<QDateTime> m_fastPollUntil;
    bool m_longDownExpanded = false;
    bool m_active = true;
    bool m_scrollPaused = false;
    QSet<QString> m_detailsInFlight;
    // Each list load's number: a reply of an older load than the latest is dropped.
    quint64 m_listGeneration = 0;
};

} // namespace orvex
