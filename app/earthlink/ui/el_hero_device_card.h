#pragma once

// The dashboards' device card: the live traffic of one device of the device monitor, chosen by
// the user and kept per user (EarthLink) or per user and "|sas4" (SAS4), locally and as a UI
// preference on the backend. Polls the device every 3 s while shown and in the foreground.

#include "app/kit/painters/chart_painters.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>

#include <memory>

#include <QCoro/QCoroTask>

class QLabel;
class QStackedLayout;

namespace orvex {

class AppController;
class BackendClient;
class ElidedLabel;
class MetaLine;
class ProviderScope;
class RateRow;
class TrafficChart;
struct MonitoredDevice;

class HeroDeviceCard final : public QAbstractButton
{
    Q_OBJECT
public:
    // `scopeSuffix`: empty for the EarthLink dashboard, "|sas4" for the SAS4 one.
    HeroDeviceCard(ProviderScope& scope, const QString& scopeSuffix, QWidget* parent = nullptr);

    // The signed-in user's id followed by the suffix; empty while nobody is signed in.
    QString scopeKey() const;
    QString deviceId() const { return m_deviceId; }
    QString deviceName() const { return m_deviceName; }
    const ChartSeries& rxSeries() const { return m_rx; }
    const ChartSeries& txSeries() const { return m_tx; }
    double rxNow() const { return m_rxNow; }
    double txNow() const { return m_txNow; }
    bool offline() const { return m_offline; }
    QString uptimeText() const { return m_uptime; }
    QString speedText() const { return m_speed; }
    bool polling() const { return m_polling; }
    // The prompt shown instead of the chart; empty while a device is shown.
    QString promptText() const;
    int pollInterval() const { return m_timer.interval(); }
    // The backend's client the card reads through; none without a controller.
    std::shared_ptr<BackendClient> client() const;
    // Keeps the choice for the scope, locally and on the backend, and shows that device.
    void choose(const QString& id, const QString& name);
    // One status read of the shown device, unless one runs, it is hidden or in the background.
    QCoro::Task<> poll();

    QSize sizeHint() const override { return {200, 132}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reload();
    void selectDevice(const QString& id);
    void showReading();

    QPointer<AppController> m_controller;
    QString m_suffix;
    QString m_deviceId;
    QString m_deviceName;
    ChartSeries m_rx;
    ChartSeries m_tx;
    double m_rxNow = 0;
    double m_txNow = 0;
    bool m_offline = false;
    QString m_uptime;
    QString m_speed;
    bool m_polling = false;
    QTimer m_timer;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_prompt = nullptr;
    QLabel* m_promptLabel = nullptr;
    QWidget* m_body = nullptr;
    MetaLine* m_uptimeChip = nullptr;
    QWidget* m_offlineDot = nullptr;
    ElidedLabel* m_name = nullptr;
    MetaLine* m_speedChip = nullptr;
    QWidget* m_topRow = nullptr;
    TrafficChart* m_chart = nullptr;
    RateRow* m_rates = nullptr;
};

// Loads the device monitor's devices and lets the user pick the card's device from a sheet.
QCoro::Task<> showHeroDevicePicker(HeroDeviceCard* card);
// The picker's rows: the sectors, then every link's master and its slave when it has one.
class HeroDevicePickerSheet final : public QWidget
{
    Q_OBJECT
public:
    // `room`: the window's height, of which the rows take at most three quarters.
    HeroDevicePickerSheet(
        const QList<MonitoredDevice>& devices, const QString& currentId, int room, QWidget* parent = nullptr);
};

} // namespace orvex
