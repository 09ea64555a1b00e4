#pragma once

#include "app/account/account_api.h"
#include "app/net/session_user.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvex {

class SessionContext;
class SessionRegistry;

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

// The account's own operations over the session: a new manager's registration, the profile's
// merge and update, the account's deletion. A reply of a session that ended, or for another
// token than the one it was asked for, is dropped. UI thread.
class AccountOperations final : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kSessionPartName = "AccountOperations";

    AccountOperations(SessionContext& session, AccountHost& host, QObject* parent = nullptr);

    // Sends a new manager's registration through a client without token; the session stays as it
    // is. None: taken, the account waits for approval; otherwise the message for the screen (empty
    // when a request was already running and nothing was sent).
    QCoro::Task<std::optional<QString>> registerAccount(RegistrationForm form);
    // Puts a fetched profile over the held user and keeps the result.
    void applyProfile(const SessionUser& fetched);
    // None: saved; otherwise the message for the screen (empty when nothing was sent).
    QCoro::Task<std::optional<QString>> updateProfile(ProfileUpdate change);
    // None: the account is gone and the application is signed out; otherwise the message for the
    // screen (empty when nothing was sent). A reply whose "deleted" is not true is a failure.
    QCoro::Task<std::optional<QString>> deleteAccount(QString password);

private:
    void tell(const QString& text, bool quiet);

    SessionContext& m_session;
    AccountHost& m_host;
};

// The account area's part of the session: its operations, kept when the session hands it a host.
void registerAccountSession(SessionRegistry& registry, SessionContext& session, AccountHost* host);

} // namespace orvex
