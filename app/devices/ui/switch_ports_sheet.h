#pragma once

#include "app/devices/device_readings.h"
#include "app/devices/device_watch.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace orvex {

// The front panel of a switch: the physical ports in two rows of coloured cells, left to right.
class PortMap final : public QWidget
{
    Q_OBJECT
public:
    explicit PortMap(QList<SwitchPort> ports, QWidget* parent = nullptr);
    qreal cellSize() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF cellRect(int row, int index, qreal size) const;

    PortMapRows m_rows;
};

// One port: its state dot, name, badges and state text, description, rates, neighbour and errors.
class PortRow final : public QWidget
{
    Q_OBJECT
public:
    explicit PortRow(const SwitchPort& port, QWidget* parent = nullptr);
    // The state text at the end of the first line ("100 Mbps · half duplex", "No link").
    static QString stateText(const SwitchPort& port);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_traffic;
};

// The colour of a port's state.
QColor portStateColor(const SwitchPort& port);

// The ports of one managed switch, fresh every 3 s while the devices tab polls: model, port count,
// CPU and temperature chips, the front-panel map, the All, Up and Down filter and one row per
// port. Right to left; it keeps its device watched and sends nothing itself.
class SwitchPortsSheet final : public QWidget
{
    Q_OBJECT
public:
    SwitchPortsSheet(QString title, QString deviceId, std::optional<DeviceStatus> status, DeviceWatchHooks hooks,
        QWidget* parent = nullptr);
    ~SwitchPortsSheet() override;

    PortFilter filter() const { return m_filter; }
    void setFilter(PortFilter filter);
    bool loaded() const { return m_loaded; }
    // The frame measures the scrolled content itself.
    bool hasHeightForWidth() const override { return false; }

private:
    void onStatus(const DeviceStatus& status);
    void rebuild();

    QString m_title;
    QString m_deviceId;
    std::optional<DeviceStatus> m_status;
    bool m_loaded = false;
    PortFilter m_filter = PortFilter::all;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    std::unique_ptr<DeviceStatusWatch> m_watch;
};

QCoro::Task<> showSwitchPortsSheet(
    QWidget* context, QString title, QString deviceId, std::optional<DeviceStatus> status, DeviceWatchHooks hooks);

} // namespace orvex
