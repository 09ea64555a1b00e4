#pragma once

// The EarthLink session as the area keeps it for the Orvex session: one EarthLink session per
// signed-in Orvex user (its owner), linked through the backend, with its own reminder planner.

#include "app/earthlink/el_expiry_reminders.h"
#include "app/earthlink/el_session.h"
#include "app/net/api_result.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class ElDebtsSync;
class LocalNotifier;
class SessionContext;
class SessionRegistry;

class EarthlinkSessionPart final : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kSessionPartName = "EarthlinkSessionPart";

    // `makeClient` none: clients of the deployment's EarthLink address.
    using ClientFactory = std::function<std::shared_ptr<EarthlinkClient>()>;
    EarthlinkSessionPart(SessionContext& context, std::shared_ptr<ElSessionHost> host, ClientFactory makeClient = {});
    ~EarthlinkSessionPart() override;

    // The current user's session; replaced (and `changed` emitted) when the Orvex user changes.
    EarthlinkSession& session() const { return *m_session; }
    const EarthlinkSessionState& state() const { return m_session->state(); }
    SessionContext& context() const { return m_context; }

    // The Orvex user changed: EarthLink signs out, proxy mode ends, and the next user starts with a
    // session of his own (throttles, reminders and routes included).
    void appUserChanged();

    // The language of the EarthLink texts, kept for the sessions to come too.
    void setLanguage(const QString& code);
    QString language() const { return m_language; }
    // The relay route of the current session's client, set once per client.
    void setRelayRouteOnce(const BackendRoute& route);

    // Links a signed-in EarthLink account to the Orvex account; collectors never link. A refusal
    // stays a refusal whatever happened to the screen meanwhile.
    QCoro::Task<EarthlinkLinkResult> link(QString username, QString token);
    // Unlinks the account at the backend; on success EarthLink signs out, forgets the remembered
    // login and shows the unlinked notice on the sign-in screen.
    QCoro::Task<CommandResult> unlink(QString account);
    // Run after a link or unlink the backend took (the screens reload the account's systems).
    std::function<void()> onLinkChanged;

    // Plans the EarthLink expiry reminders from the session's subscribers (90 s apart unless forced);
    // false when skipped. The store review's sample subscribers' reminders go when its demo ends.
    bool planReminders(LocalNotifier& notifier, const QString& language, bool force);

    // The router id of the account's debts at the backend (a collector's are his manager's); empty
    // while no EarthLink user is signed in.
    QString routerId() const;
    // The debts sync of the current session (its throttle and flight are the session's): pushes
    // EarthLink's refills, prices and subscribers under `routerId`. Nothing for a collector or
    // without an EarthLink session; a failure is thrown (`EarthlinkError`, `ElDebtsSyncError`).
    QCoro::Task<> syncDebts(bool force);
    ElDebtsSync& debtsSync() const { return *m_debtsSync; }

signals:
    // The session's state changed, or another session took its place.
    void changed(const EarthlinkSessionState& previous, const EarthlinkSessionState& next);
    // A session refresh ended with new lists.
    void refreshed();

private:
    void makeSession();

    SessionContext& m_context;
    std::shared_ptr<ElSessionHost> m_host;
    ClientFactory m_makeClient;
    EarthlinkSession* m_session = nullptr;
    ElDebtsSync* m_debtsSync = nullptr;
    ElExpiryReminders m_reminders;
    QPointer<LocalNotifier> m_remindersIn;
    QString m_language = QStringLiteral("ar");
};

// Keeps the part for the session (no host: none is kept).
void registerEarthlinkSession(SessionRegistry& registry, SessionContext& context, std::shared_ptr<ElSessionHost> host);

} // namespace orvex
