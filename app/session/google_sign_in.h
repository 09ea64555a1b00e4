#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <variant>

namespace orvex {

// The failure of the Google step of the sign-in: the platform's error code, the text of another
// failure, or "no_token".
struct GoogleSignInError
{
    QString code;
    bool operator==(const GoogleSignInError&) const = default;
};

// What one Google step gives: an identity token, none when the person closed the account picker,
// or the failure.
using GoogleIdTokenResult = std::variant<std::optional<QString>, GoogleSignInError>;

// The Google sign-in client of the sign-in screen (the scope "email", standard sign-in). The
// desktop has no Google or Firebase SDK: a platform plug-in that can run the account picker
// installs itself with setGoogleSignInClient. Without one, and without the deployment's Google
// client ids, every attempt fails with the code kGoogleUnavailableCode.
class GoogleSignInClient
{
public:
    virtual ~GoogleSignInClient() = default;
    // Runs the account picker (after signing out, so that it is always shown) and yields the
    // account's identity token, none when the picker was closed. Signs out again afterwards.
    virtual QCoro::Task<GoogleIdTokenResult> obtainIdToken() = 0;
};

inline constexpr const char* kGoogleUnavailableCode = "not available on this platform";

// The one client of the run; the unavailable one until a plug-in installs another.
GoogleSignInClient& googleSignInClient();
// Installs a client (nullptr restores the unavailable one). Takes ownership.
void setGoogleSignInClient(std::unique_ptr<GoogleSignInClient> client);

// One Google step: the installed client's answer, with every failure turned into a
// GoogleSignInError.
QCoro::Task<GoogleIdTokenResult> obtainGoogleIdToken();

} // namespace orvex
