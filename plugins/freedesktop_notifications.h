#pragma once

#include "app/platform/notifications.h"

#include <functional>
#include <memory>

class QDBusConnection;

namespace orvex {

class NotificationsBusPeer;

// Notifications through org.freedesktop.Notifications on the session bus: Notify with a "default"
// action, CloseNotification, and ActionInvoked of "default" as the activation. Only signals of the
// name's owner and ids this object showed are reported.
class FreedesktopNotifications final : public Notifications
{
public:
    using BusFactory = std::function<QDBusConnection()>;
    // `bus` gives the connection to use (tests: a private bus); by default the session bus.
    explicit FreedesktopNotifications(BusFactory bus = {});
    ~FreedesktopNotifications() override;

    QCoro::Task<PlatformResult<quint32>> show(QString title, QString body) override;
    QCoro::Task<PlatformStatus> withdraw(quint32 id) override;
    void setActivationHandler(std::function<void(quint32)> handler) override;

private:
    std::unique_ptr<NotificationsBusPeer> m_peer;
};

} // namespace orvex
