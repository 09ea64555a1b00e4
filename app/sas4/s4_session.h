#pragma once

// The SAS4 session: keeps the program signed in to one SAS4 panel and holds what the SAS4 screens
// show (the manager, the subscribers, the online sessions, the plans). It owns the one long-lived
// panel client, restores the stored session of its owner, signs in through the address probe with
// the panel's captcha and one-time code, signs in again by itself with the remembered sign-in when
// the panel ends the session, refreshes the four lists together, retries after network failures,
// applies the panel's clock offset, and runs a collector's proxy session in his manager's name.
// Every asynchronous step remembers the generation and drops its result when it changed.

#include "app/sas4/s4_client.h"
#include "app/sas4/s4_probe.h"
#include "app/sas4/s4_records.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class ElSessionHost;
class LocalNotifier;
struct Sas4ListViews;

namespace s4keys {
// A secret: the store routes it to the keychain.
inline const QString token = QStringLiteral("s4_token_v1");
inline const QString username = QStringLiteral("s4_username_v1");
inline const QString panel = QStringLiteral("s4_panel_v1");
inline const QString site = QStringLiteral("s4_site_v1");
inline const QString currency = QStringLiteral("s4_currency_v1");
// Whose stored session it is: restored only for him.
inline const QString owner = QStringLiteral("s4_owner_v1");
inline const QString clockOffsetPrefix = QStringLiteral("s4_clock_offset_v1:");
} // namespace s4keys

struct Sas4SessionState
{
    QString panel;
    // "proxy" in a collector's proxy session.
    QString token;
    QString username;
    std::optional<Sas4Account> account;
    bool busy = false;
    QString error;
    QList<Sas4Subscriber> subscribers;
    QList<Sas4OnlineSession> online;
    QList<Sas4Plan> plans;
    // What the screens show of `subscribers` and `online`, made with them after a refresh.
    std::shared_ptr<const Sas4ListViews> views;
    std::optional<QDateTime> lastRefresh;
    QString site;
    QString currency;
    // Why the session was last signed out, for the sign-in screen.
    QString notice;
    // At a sign-in the link check refused: the account this Orvex account is linked to.
    QString boundAccount;

    bool signedIn() const { return !token.isEmpty() && !panel.isEmpty(); }
};

// What a running sign-in does, for the screen's button: reach the panel (address and trust), send
// the login, then read and link the account.
enum class Sas4SignInStage { reachingPanel, signingIn, checkingAccount };

struct Sas4LinkResult
{
    QString boundAccount;
    // The backend named a reason.
    bool refused = false;
    QString message;
    bool ok = true;
};

class Sas4Session : public QObject
{
    Q_OBJECT
public:
    explicit Sas4Session(
        std::shared_ptr<ElSessionHost> host, std::shared_ptr<Sas4Client> client = nullptr, QObject* parent = nullptr);
    ~Sas4Session() override;

    const Sas4SessionState& state() const { return m_state; }
    const std::shared_ptr<Sas4Client>& client() const { return m_client; }
    ElSessionHost& host() const { return *m_host; }
    quint64 generation() const { return m_generation; }
    int clockOffsetMinutes() const { return m_clockOffsetMinutes; }
    bool proxyMode() const { return m_client->proxy().has_value(); }

    // The link check of a signed-in account (account key, panel, username, token, site name); none
    // installed: no check. The id of the signed-in Orvex user (empty when none).
    std::function<QCoro::Task<Sas4LinkResult>(
        QString key, QString panel, QString username, QString token, QString site)>
        linkHook;
    std::function<QString()> ownerIdOf;

    // Runs the restore once; `ready` completes when it has.
    void start();
    QCoro::Task<> ready();

    struct SignInOptions
    {
        QString otp;
        QString captcha;
        std::function<void()> onOtpRequired;
        // The captcha image as the panel sends it (Base64, maybe a data URI).
        std::function<void(QString image)> onCaptcha;
        // Asked before a first pin, a changed certificate or an unencrypted sign-in.
        S4TrustAsker ask;
        std::function<void(Sas4SignInStage)> onStage;
    };
    // None on success, else the text to show.
    QCoro::Task<std::optional<QString>> signIn(
        QString typed, QString username, QString password, SignInOptions options);
    QCoro::Task<std::optional<QString>> signIn(QString typed, QString username, QString password);
    // With the remembered sign-in of this user; none also when nothing is remembered for him.
    QCoro::Task<std::optional<QString>> autoSignIn(S4TrustAsker ask = {});
    // True: a new token; false: refused or not possible; none: no answer.
    QCoro::Task<std::optional<bool>> relogin();
    // One re-login at a time: every caller meanwhile shares its result.
    QCoro::Task<std::optional<bool>> reloginOnce();
    QCoro::Task<> refresh();
    void scheduleRetry();
    void loadClockOffset();
    // The panel's offset measured after an activation (minutes, a multiple of 15), kept per account.
    void setClockOffset(int minutes);
    // Also withdraws the SAS4 block of reminders: its subscribers are no longer this session's.
    void signOut(bool wipe = false, bool forget = false, const QString& message = {});
    // Where the reminders are withdrawn; none: the program's notifier (tests give their own).
    void setRemindersIn(LocalNotifier* notifier);
    // A collector works on his manager's panel through the backend.
    QCoro::Task<> startProxySession(QString account, QString panel, Sas4ProxyConfig config);
    // Signs out when the backend refuses the signed-in account.
    QCoro::Task<> verifyLink();

    std::optional<std::pair<QString, QString>> rememberedAddressFor(const QString& userId) const;
    void forgetRemembered();
    // The retry timer's delay when armed (tests); none when it is not.
    std::optional<std::chrono::milliseconds> retryDelay() const { return m_retryDelay; }

    static QString sessionEndedText();

signals:
    void changed(const Sas4SessionState& previous, const Sas4SessionState& next);
    void restored();
    void reloginFinished(std::optional<bool> result);

private:
    QCoro::Task<> restoreStep();
    void setState(Sas4SessionState next);
    QString ownerId() const;
    bool belongsToCurrentUser(const QString& storedOwner) const;
    void fail(const QString& message, const QString& boundAccount = {});

    std::shared_ptr<ElSessionHost> m_host;
    std::shared_ptr<Sas4Client> m_client;
    Sas4SessionState m_state;
    PanelBaseResolver m_resolver;
    bool m_started = false;
    bool m_restored = false;
    bool m_reloginRunning = false;
    int m_clockOffsetMinutes = 0;
    quint64 m_generation = 0;
    QTimer m_retryTimer;
    std::optional<std::chrono::milliseconds> m_retryDelay;
    QPointer<LocalNotifier> m_remindersIn;
};

} // namespace orvex
