#pragma once

#include "app/net/session_user.h"

#include <QList>
#include <QString>

namespace orvex {

// The account's routers as the session's state holds them. The fields refer to that state, so
// they always show it as it is now.
struct RouterListReading
{
    const QString& token;
    const QString& routerId; // the current router
    const QString& language;
    const bool& busy; // a long operation of the session runs
};

// What the router list's operations need of the session while it still holds the list.
class RouterListHost
{
public:
    virtual ~RouterListHost() = default;
    // False once the session has ended; later replies are dropped.
    virtual bool sessionAlive() const = 0;
    virtual const RouterListReading& routerListReading() const = 0;
    virtual void setBusy(bool busy) = 0;
    // The loaded list, its error cleared.
    virtual void setRouters(const QList<RouterEntry>& routers) = 0;
    // The list stays as it is; the error stays until the next success.
    virtual void setRoutersError(const QString& message) = 0;
    // The current router is gone: the session forgets it and what it showed of it.
    virtual void clearCurrentRouter() = 0;
    virtual void hapticPulse() = 0;
};

} // namespace orvex
