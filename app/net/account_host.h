#pragma once

#include "app/net/session_user.h"

#include <QString>

#include <optional>

namespace orvex {

// The session's fields the account's operations read. They refer to the session's state, so they
// always show it as it is now.
struct AccountReading
{
    const QString& token;
    const std::optional<SessionUser>& user;
    const QString& language;
    const QString& themeMode;
    const bool& busy; // a long operation of the session runs
};

// What the account's operations need of the session while it holds the signed-in user.
class AccountHost
{
public:
    virtual ~AccountHost() = default;
    // False once the session has ended; later replies are dropped.
    virtual bool sessionAlive() const = 0;
    virtual const AccountReading& accountReading() const = 0;
    // `error`: the session's error line, cleared with an empty text; none leaves it as it is.
    virtual void setAccountBusy(bool busy, std::optional<QString> error = std::nullopt) = 0;
    virtual void setAccountError(const QString& message) = 0;
    // The user as the backend now holds him: shown and kept on disk.
    virtual void takeProfile(const SessionUser& user) = 0;
    // A saved profile: its language and look kept and shown with the user, the long operation over.
    virtual void takeSavedProfile(const SessionUser& user, const QString& language, const QString& themeMode) = 0;
    // The account is gone: this device forgets it and the session ends (the saved look stays).
    virtual void endDeletedAccount() = 0;
    virtual void hapticPulse() = 0;
};

} // namespace orvex
