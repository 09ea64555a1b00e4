#pragma once

#include "app/net/session_user.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace orvex {

class SessionContext;
class SessionRegistry;

// What adding or deleting a router came to: done, or the error for the screen that asked (empty
// when it was refused at once because another long operation runs).
struct RouterChangeOutcome
{
    bool done = false;
    QString error;
};

// The account's routers as the session's state holds them. The fields refer to that state, so
// they always show it as it is now.
struct RouterListReading
{
    const QString& token;
    const QString& routerId; // the current router
    const QString& language;
    const bool& busy; // a long operation of the session runs
};

// What the router list's operations need of the session while it still holds the list.
class RouterListHost
{
public:
    virtual ~RouterListHost() = default;
    // False once the session has ended; later replies are dropped.
    virtual bool sessionAlive() const = 0;
    virtual const RouterListReading& routerListReading() const = 0;
    virtual void setBusy(bool busy) = 0;
    // The loaded list, its error cleared.
    virtual void setRouters(const QList<RouterEntry>& routers) = 0;
    // The list stays as it is; the error stays until the next success.
    virtual void setRoutersError(const QString& message) = 0;
    // The current router is gone: the session forgets it and what it showed of it.
    virtual void clearCurrentRouter() = 0;
    virtual void hapticPulse() = 0;
};

// Loads, adds and deletes the account's routers. A reply for another token than the one it was
// asked for, or of a session that ended, is dropped. UI thread.
class RouterListFeed final : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kSessionPartName = "RouterListFeed";

    RouterListFeed(SessionContext& session, RouterListHost& host, QObject* parent = nullptr);

    // Reloads the router list; a failure stays in `routersError` until the next success.
    QCoro::Task<> refresh();
    // Deletes one router with the secret code the user typed; the code lives only in the request.
    QCoro::Task<RouterChangeOutcome> deleteRouter(QString routerId, QString routerName, QString secretCode);
    QCoro::Task<RouterChangeOutcome> addRouter(
        QString name, QString ipAddress, QString apiUsername, QString apiPassword, QString monitorInterface);

private:
    void tell(const QString& text, bool quiet);

    SessionContext& m_session;
    RouterListHost& m_host;
};

// The routers area's part of the session: the router list's operations, kept when the session
// hands it a host.
void registerRoutersSession(SessionRegistry& registry, SessionContext& session, RouterListHost* host);

} // namespace orvex
