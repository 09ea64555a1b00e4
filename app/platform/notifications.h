#pragma once

#include "app/platform/platform_result.h"
#include "app/platform/plugin_registry.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace orvex {

// The desktop's notification service: shows a notification now, withdraws one, and reports which
// one the user activated. Scheduling is the application's own.
class Notifications : public Plugin
{
public:
    static constexpr const char* kPluginName = "notifications";

    // Shows a notification whose activation is reported; gives the service's id of it, or
    // `PlatformError::unavailable()` when no notification service answers.
    virtual QCoro::Task<PlatformResult<quint32>> show(QString title, QString body) = 0;
    virtual QCoro::Task<PlatformStatus> withdraw(quint32 id) = 0;
    // Runs on the UI thread with the service's id of each notification the user activated.
    virtual void setActivationHandler(std::function<void(quint32)> handler) = 0;
};

} // namespace orvex
