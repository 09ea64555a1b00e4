#include "app/session/google_sign_in.h"

#include "app/base/deployment.h"

#include <exception>

namespace orvex {

namespace {

// Reports honestly that the desktop cannot run Google's account picker.
class UnavailableGoogleSignIn final : public GoogleSignInClient
{
public:
    QCoro::Task<GoogleIdTokenResult> obtainIdToken() override
    {
        co_return GoogleSignInError{QString::fromLatin1(kGoogleUnavailableCode)};
    }
};

std::unique_ptr<GoogleSignInClient>& installedClient()
{
    static std::unique_ptr<GoogleSignInClient> client = std::make_unique<UnavailableGoogleSignIn>();
    return client;
}

} // namespace

GoogleSignInClient& googleSignInClient()
{
    return *installedClient();
}

void setGoogleSignInClient(std::unique_ptr<GoogleSignInClient> client)
{
    // A null argument puts the unavailable client back, so the slot is not left empty. The
    // previous client is destroyed here, which ends references to it.
    installedClient() = client ? std::move(client) : std::make_unique<UnavailableGoogleSignIn>();
}

QCoro::Task<GoogleIdTokenResult> obtainGoogleIdToken()
{
    // A client that needs the deployment's ids has nothing to sign in with when they are missing.
    if (deploymentSettings().googleClientId.isEmpty())
        co_return GoogleSignInError{QString::fromLatin1(kGoogleUnavailableCode)};
    try {
        auto obtaining = googleSignInClient().obtainIdToken();
        GoogleIdTokenResult result = co_await obtaining;
        // Only a token that is present but empty becomes "no_token"; an absent one passes through,
        // as it means the picker was closed.
        if (auto* token = std::get_if<std::optional<QString>>(&result); token && *token && (*token)->isEmpty())
            co_return GoogleSignInError{QStringLiteral("no_token")};
        co_return result;
    } catch (const std::exception& e) {
        // The exception's own text becomes the code, so codes are not a fixed set.
        co_return GoogleSignInError{QString::fromUtf8(e.what())};
    } catch (...) {
        co_return GoogleSignInError{QStringLiteral("Unexpected error")};
    }
}

} // namespace orvex
