#pragma once

#include "app/devices/device_records.h"

#include <QString>

#include <functional>

namespace orvex {

class DevicesScreenState;

// How a detail view (clients, ports) keeps its device watched in the devices tab's state: the
// tab fetches the device's details now and every 3 s while its polling runs, and hands each new
// status to the view. The watch ends with the view; a status after that reaches nothing.
struct DeviceWatchHooks
{
    using StatusCallback = std::function<void(const DeviceStatus&)>;
    std::function<quint64(const QString& id, StatusCallback callback)> watch;
    std::function<void(const QString& id, quint64 registration)> unwatch;
};

// The hooks over the tab's state; they do nothing once the state is gone.
DeviceWatchHooks deviceWatchHooks(DevicesScreenState* state);

// One registration, removed when this goes.
class DeviceStatusWatch
{
public:
    DeviceStatusWatch(QString id, DeviceWatchHooks hooks, DeviceWatchHooks::StatusCallback onStatus);
    ~DeviceStatusWatch();
    DeviceStatusWatch(const DeviceStatusWatch&) = delete;
    DeviceStatusWatch& operator=(const DeviceStatusWatch&) = delete;

private:
    QString m_id;
    DeviceWatchHooks m_hooks;
    quint64 m_registration = 0;
};

} // namespace orvex
