#pragma once

#include "app/devices/device_records.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace orvex {

class AppController;
class DevicesScreenState;

// The devices tab's editing actions: the device and link forms, the confirmed delete and the
// towers sheet. Each refuses collectors first and does nothing before the list is loaded; a
// success shows "saved_successfully" and reloads the list, a refusal the backend's message.
class DeviceEditing
{
public:
    DeviceEditing(QWidget* screen, AppController* controller, DevicesScreenState* state);

    void openDeviceForm(std::optional<MonitoredDevice> device, const QString& category = QStringLiteral("sector"));
    void openLinkForm(std::optional<DeviceLink> link);
    // The open section's add: 1 links, 2 switches, any other broadcast devices.
    void addInSection(int index);
    void deleteDevice(const MonitoredDevice& device);
    void manageTowers();

private:
    bool refused() const;
    QString initialTowerId() const;

    QPointer<QWidget> m_screen;
    QPointer<AppController> m_controller;
    QPointer<DevicesScreenState> m_state;
};

// The tab's yes/no question, right to left; true only for the confirm button.
QCoro::Task<bool> confirmDeviceAction(QWidget* context, QString title, QString message, QColor color);

} // namespace orvex
