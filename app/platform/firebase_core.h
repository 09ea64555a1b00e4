#pragma once

#include "app/platform/platform_result.h"
#include "app/platform/plugin_registry.h"

#include <QCoro/QCoroTask>

namespace orvex {

// Setting up the Firebase app that Firebase sign-in needs.
class FirebaseCore : public Plugin
{
public:
    static constexpr const char* kPluginName = "firebase_core";

    virtual bool isAvailable() const = 0;
    virtual bool isAppInitialized() const = 0;
    virtual QCoro::Task<PlatformStatus> initializeApp() = 0;
};

} // namespace orvex
