/*
 * Answers for Firebase where it is absent: initialising and signing in fail at once as
 * unavailable, without waiting for anything.
 */
#include "plugins/firebase_stand_ins.h"

namespace orvex {

QCoro::Task<PlatformStatus> FirebaseCoreStandIn::initializeApp()
{
    co_return PlatformStatus::failure(PlatformError::unavailable());
}

QCoro::Task<PlatformResult<QString>> FirebaseAuthStandIn::signInWithGoogleCredential(
    QString googleIdToken, QString googleAccessToken)
{
    // The tokens are neither stored nor sent anywhere.
    Q_UNUSED(googleIdToken);
    Q_UNUSED(googleAccessToken);
    co_return PlatformResult<QString>::failure(PlatformError::unavailable());
}

// Nothing is signed in, so signing out succeeds.
QCoro::Task<PlatformStatus> FirebaseAuthStandIn::signOut()
{
    co_return PlatformStatus::success();
}

} // namespace orvex
