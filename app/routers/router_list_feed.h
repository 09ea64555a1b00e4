#pragma once

#include "app/net/router_list_host.h"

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
