#pragma once

// The EarthLink session: keeps the reseller signed in to EarthLink for the whole program. It owns
// the foreground client, restores the stored token for its owner, signs in again by itself with
// the remembered login when EarthLink ends the session (at most once in ten minutes, never for
// thirty minutes after EarthLink refused the saved password), reloads the reseller's lists, retries
// after network failures, and links a manual sign-in to the reseller's Orvex account.

#include "app/earthlink/el_client.h"
#include "app/earthlink/el_records.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

struct ClientContext;

// Where the session keeps its keys. The token, its owner and the remembered login are secrets
// (the real host routes them to the keychain).
class ElSessionHost
{
public:
    virtual ~ElSessionHost() = default;
    virtual std::optional<QString> storedText(const QString& key) const = 0;
    virtual void storeText(const QString& key, const QString& value) = 0;
    virtual void removeText(const QString& key) = 0;
};

namespace elkeys {
inline const QString token = QStringLiteral("el_token_v1");
// Whose token it is: restored only for him.
inline const QString tokenOwner = QStringLiteral("el_token_owner_v1");
inline const QString username = QStringLiteral("el_username_v1");
inline const QString rememberUser = QStringLiteral("el_remember_user_v1");
inline const QString rememberPass = QStringLiteral("el_remember_pass_v1");
inline const QString rememberOwner = QStringLiteral("el_remember_owner_v1");
} // namespace elkeys

struct EarthlinkSessionState
{
    QString token;
    QString username;
    bool busy = false;
    QString message;
    std::optional<double> balance;
    QList<ElSubscriber> subscribers;
    QList<ElActiveSession> activeSessions;
    QList<ElAccountType> accountTypes;
    std::optional<QDateTime> lastRefresh;
    QString signOutNotice;
    QString boundAccount;
    QString sessionNotice;
    bool savedPasswordRefused = false;
};

struct EarthlinkLinkResult
{
    bool ok = true;
    // The backend refused with a reason code.
    bool refused = false;
    QString message;
    QString boundAccount;
};

struct RememberedElLogin
{
    QString username;
    QString password;
    QString owner;
};

class EarthlinkSession : public QObject
{
    Q_OBJECT
public:
    // The token that marks the store-review demo's session (answered by the demo hook, never sent).
    static const QString& demoTokenSentinel();

    explicit EarthlinkSession(std::shared_ptr<ElSessionHost> host, std::shared_ptr<EarthlinkClient> client = nullptr,
        QObject* parent = nullptr);
    ~EarthlinkSession() override;

    const EarthlinkSessionState& state() const { return m_state; }
    const std::shared_ptr<EarthlinkClient>& client() const { return m_client; }
    bool proxyMode() const { return m_proxyMode; }
    // The store-review demo: the flag lives in the session's client context, which the backend's
    // clients read too; the session sets and clears it.
    bool demoModeActive() const;
    const std::shared_ptr<ClientContext>& clientContext() const { return m_context; }
    // Shares the flag with the backend clients of the Orvex session (the flag carries over).
    void setClientContext(std::shared_ptr<ClientContext> context);

    // Installed by the EarthLink gate: links a signed-in account to the Orvex account; the id of
    // the signed-in Orvex user (empty when none).
    std::function<QCoro::Task<EarthlinkLinkResult>(QString username, QString token)> linkHook;
    std::function<QString()> ownerIdOf;
    // The user name of the signed-in Orvex user (empty when none): the demo is only a review user's.
    std::function<QString()> ownerNameOf;

    // Runs the restore step once; `ready` completes when it has.
    void start();
    QCoro::Task<> ready();
    QCoro::Task<> refresh();
    QCoro::Task<std::optional<bool>> autoSignIn();
    // One automatic sign-in at a time: every caller meanwhile shares its result.
    QCoro::Task<std::optional<bool>> reloginOnce();
    QString sessionNotice() const;
    void markSessionEnded();
    void scheduleRetry();
    // Ends the EarthLink session; proxy mode is left too (a manager after a collector must not send
    // his password to the proxy).
    void signOut(bool forget = false, const QString& notice = {});
    // The signed-in Orvex user changed or signed out: nothing of the last one's EarthLink session
    // stays, the demo's flag and sentinel included.
    void appUserChanged();
    // The store-review pair was typed by a review user: the session runs on the mock panel, which
    // answers the refresh. No request leaves the program. False (nothing changes) for anyone else.
    bool startDemoSession();
    // What the sign-in screen's submit runs: the store-review pair typed by a review user starts the
    // demo (no request is sent), anything else the password sign-in. None on success, else the error.
    QCoro::Task<std::optional<QString>> submitSignIn(QString username, QString password);
    QCoro::Task<> checkBinding();
    void setSavedPasswordRefused(bool refused);
    bool passwordRefusedRecently() const;
    bool rememberedOwnerMatches(const QString& rememberedOwner) const;
    // None on success, else the error text.
    QCoro::Task<std::optional<QString>> signInWithPassword(QString username, QString password);
    QCoro::Task<std::optional<QString>> signInWithRemembered();
    QCoro::Task<> enterProxyMode(QString account, BackendRoute route);
    QCoro::Task<> retrySignInNow();
    // The deposit password of the last sale confirmed in this EarthLink session, held in memory only.
    // Gone with the session (sign-out, another Orvex user) and never kept in proxy mode, where the
    // manager's collector is asked at every charge.
    const QString& keptDepositPassword() const { return m_keptDepositPassword; }
    void keepDepositPassword(const QString& password);
    void forgetDepositPassword() { m_keptDepositPassword.clear(); }

    // The retry timer's delay when armed (tests); none when it is not.
    std::optional<std::chrono::milliseconds> retryDelay() const { return m_retryDelay; }

    // The remembered login; none while the owner is unknown (it would serve anyone).
    void rememberLogin(const QString& username, const QString& password, const QString& owner);
    std::optional<RememberedElLogin> readRememberedLogin() const;
    void forgetRememberedLogin();
    std::optional<QString> rememberedUserFor(const QString& ownerId) const;

signals:
    void changed(const EarthlinkSessionState& previous, const EarthlinkSessionState& next);
    void restored();
    void reloginFinished(std::optional<bool> result);

private:
    QCoro::Task<> restoreStep();
    void setState(EarthlinkSessionState next);
    QString currentOwner() const;
    QString text(const QString& arabic, const QString& english) const;
    void storeToken(const QString& token, const QString& username);
    void setDemo(bool on);
    QString currentOwnerName() const;

    std::shared_ptr<ElSessionHost> m_host;
    std::shared_ptr<EarthlinkClient> m_client;
    EarthlinkSessionState m_state;
    bool m_started = false;
    bool m_restored = false;
    bool m_proxyMode = false;
    std::shared_ptr<ClientContext> m_context;
    bool m_autoSignInThrottled = false;
    bool m_reloginRunning = false;
    std::optional<qint64> m_passwordRefusedAtMs;
    std::optional<qint64> m_lastAutoSignInAtMs;
    // Bumped by every sign-in and sign-out: a refresh of an earlier session writes nothing.
    quint64 m_generation = 0;
    QTimer m_retryTimer;
    std::optional<std::chrono::milliseconds> m_retryDelay;
    QString m_keptDepositPassword;
};

} // namespace orvex
