#pragma once

#include "app/platform/platform_result.h"
#include "app/platform/plugin_registry.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace orvex {

// Firebase sign-in with a Google credential. Failures carry the Firebase error code.
class FirebaseAuth : public Plugin
{
public:
    static constexpr const char* kPluginName = "firebase_auth";

    virtual bool isAvailable() const = 0;

    // Signs in with the Google account's tokens and gives the Firebase user's identity token
    // (without forcing a refresh).
    virtual QCoro::Task<PlatformResult<QString>> signInWithGoogleCredential(
        QString googleIdToken, QString googleAccessToken)
        = 0;
    virtual QCoro::Task<PlatformStatus> signOut() = 0;
};

} // namespace orvex
