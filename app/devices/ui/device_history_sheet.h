#pragma once

#include "app/devices/device_history.h"
#include "app/devices/device_records.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace orvex {

class BackendClient;

// What the backend recorded about one device, read once when the sheet opens: a banner of its
// state, uptime tiles, a day of latency, loss, signal and clients, the outages and since when it
// is tracked. Right to left; reopening reads again.
class DeviceHistorySheet final : public QWidget
{
    Q_OBJECT
public:
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;
    DeviceHistorySheet(MonitoredDevice device, ClientSource clients, QWidget* parent = nullptr);

    const std::optional<DeviceHistory>& history() const { return m_history; }
    bool failed() const { return m_failed; }
    // The one read; started when the sheet is made.
    QCoro::Task<> loadDeviceHistory();
    // The frame measures the scrolled content itself.
    bool hasHeightForWidth() const override { return false; }

private:
    void rebuild();

    MonitoredDevice m_device;
    ClientSource m_clients;
    std::optional<DeviceHistory> m_history;
    bool m_failed = false;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
};

QCoro::Task<> showDeviceHistorySheet(
    QWidget* context, MonitoredDevice device, DeviceHistorySheet::ClientSource clients);

} // namespace orvex
