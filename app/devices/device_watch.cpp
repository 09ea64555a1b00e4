/*
 * Keeps a device watched for as long as a DeviceStatusWatch lives: its constructor registers
 * through the hooks, and its destructor hands the returned number back.
 */
#include "app/devices/device_watch.h"

#include "app/devices/devices_screen_state.h"

#include <QPointer>

namespace orvex {

DeviceWatchHooks deviceWatchHooks(DevicesScreenState* state)
{
    // QPointer turns null when the state is destroyed, so hooks may outlive it; a late watch call
    // then returns 0.
    QPointer<DevicesScreenState> guard(state);
    DeviceWatchHooks hooks;
    hooks.watch = [guard](const QString& id, DeviceWatchHooks::StatusCallback callback) -> quint64 {
        return guard ? guard->watchDevice(id, std::move(callback)) : 0;
    };
    hooks.unwatch = [guard](const QString& id, quint64 registration) {
        if (guard)
            guard->unwatchDevice(id, registration);
    };
    return hooks;
}

DeviceStatusWatch::DeviceStatusWatch(QString id, DeviceWatchHooks hooks, DeviceWatchHooks::StatusCallback onStatus)
    : m_id(std::move(id)), m_hooks(std::move(hooks))
{
    if (m_hooks.watch)
        m_registration = m_hooks.watch(m_id, std::move(onStatus));
}

DeviceStatusWatch::~DeviceStatusWatch()
{
    if (m_hooks.unwatch)
        m_hooks.unwatch(m_id, m_registration);
}

} // namespace orvex
