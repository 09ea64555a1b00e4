#pragma once

#include "app/platform/firebase_auth.h"
#include "app/platform/firebase_core.h"

namespace orvex {

// The desktop build carries no Firebase SDK: both services say so instead of pretending.
class FirebaseCoreStandIn final : public FirebaseCore
{
public:
    bool isAvailable() const override { return false; }
    bool isAppInitialized() const override { return false; }
    QCoro::Task<PlatformStatus> initializeApp() override;
};

class FirebaseAuthStandIn final : public FirebaseAuth
{
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<PlatformResult<QString>> signInWithGoogleCredential(
        QString googleIdToken, QString googleAccessToken) override;
    QCoro::Task<PlatformStatus> signOut() override;
};

} // namespace orvex
