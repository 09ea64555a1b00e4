#pragma once

#include "app/base/notice.h"
#include "app/net/api_result.h"
#include "app/net/router_ref.h"
#include "app/net/session_user.h"

#include <QFlags>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class BackendClient;
struct ClientContext;

// What the session offers the areas: the client, the signed-in user and his rights, the current
// router, the language and the online state. The session keeps it current; areas read it and
// listen to `changed`, which says what changed. UI thread.
class SessionContext final : public QObject
{
    Q_OBJECT
public:
    enum class Change : unsigned {
        client = 1U << 0,
        user = 1U << 1,
        router = 1U << 2,
        language = 1U << 3,
        online = 1U << 4,
    };
    Q_DECLARE_FLAGS(Changes, Change)
    Q_FLAG(Changes)

    struct Values
    {
        std::shared_ptr<BackendClient> client;
        std::optional<SessionUser> user;
        RouterRef router;
        QString language = QStringLiteral("ar");
        bool online = true;
    };

    // What an area may ask of the session itself; the session sets them once.
    struct Actions
    {
        // Reloads the signed-in user (his rights may have changed).
        std::function<QCoro::Task<>()> reloadUser;
        // Ends a session the backend refused (a collector's 401).
        std::function<QCoro::Task<>(ApiError error)> expire;
        // The session's error line, which a failed load fills and the next load clears.
        std::function<void(const QString& error)> setErrorLine;
        // The own router's name as a load reported it.
        std::function<void(const QString& name)> nameOwnRouter;
        // A light haptic feedback with a quiet success.
        std::function<void()> hapticPulse;
    };

    explicit SessionContext(std::shared_ptr<ClientContext> clientContext, QObject* parent = nullptr);

    const std::shared_ptr<BackendClient>& client() const { return m_values.client; }
    // What every client of the session reads besides the token (system, foreground flag).
    const std::shared_ptr<ClientContext>& clientContext() const { return m_clientContext; }
    const std::optional<SessionUser>& user() const { return m_values.user; }
    // Empty while signed out.
    QString userId() const { return m_values.user ? m_values.user->id : QString(); }
    bool isCollector() const { return m_values.user && m_values.user->isCollector(); }
    // Whether the signed-in user may do what `permission` guards; nobody signed in may not.
    bool may(const QString& permission) const;
    // The router every router-bound call uses (a panel account's while one is worked in).
    const RouterRef& router() const { return m_values.router; }
    const QString& language() const { return m_values.language; }
    bool online() const { return m_values.online; }
    const Values& values() const { return m_values; }
    // Read at the moment, not signalled (a new token comes with a new client): the session's
    // token, empty while signed out, and the own system's router and its name, whatever panel
    // account is worked in. The session sets them before its values.
    const QString& token() const { return m_token; }
    const QString& ownRouterId() const { return m_ownRouterId; }
    const QString& ownRouterName() const { return m_ownRouterName; }
    void setKeys(const QString& token, const QString& ownRouterId, const QString& ownRouterName)
    {
        m_token = token;
        m_ownRouterId = ownRouterId;
        m_ownRouterName = ownRouterName;
    }
    // False once the session's owner has ended; later replies are dropped.
    bool alive() const { return m_alive; }
    void end() { m_alive = false; }

    void setActions(Actions actions) { m_actions = std::move(actions); }
    QCoro::Task<> reloadUser();
    QCoro::Task<> expire(ApiError error);
    void setErrorLine(const QString& error);
    void nameOwnRouter(const QString& name);
    void hapticPulse();

    // Takes the session's new values; `changed` is emitted once, with what differs, when anything does.
    void set(Values next);

    // Puts an area's notice into the session's stream, which the shell shows (a failed write is
    // never only a quiet one).
    void postNotice(const Notice& notice) { emit noticePosted(notice); }

signals:
    void changed(orvex::SessionContext::Changes what);
    void noticePosted(const orvex::Notice& notice);

private:
    std::shared_ptr<ClientContext> m_clientContext;
    Values m_values;
    QString m_token;
    QString m_ownRouterId;
    QString m_ownRouterName;
    Actions m_actions;
    bool m_alive = true;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SessionContext::Changes)

} // namespace orvex
