#pragma once

#include "app/account/account_api.h"
#include "app/net/account_host.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvex {

class BackendClient;
class SessionContext;
class SessionRegistry;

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

// Sends the signed-in user's look with his names and language as a profile update; the profile
// the backend then holds, none when it was not saved.
QCoro::Task<std::optional<SessionUser>> sendThemeMode(
    std::shared_ptr<BackendClient> client, SessionUser user, QString themeMode);

// The account area's part of the session: the theme sync, and its operations, kept when the
// session hands it a host.
void registerAccountSession(SessionRegistry& registry, SessionContext& session, AccountHost* host);

} // namespace orvex
