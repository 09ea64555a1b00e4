#pragma once

// The SAS4 session as the area keeps it for the Orvex session: one SAS4 session per signed-in
// Orvex user (its owner), its account linked through the backend before anything is kept.

#include "app/net/api_result.h"
#include "app/net/area_api.h"
#include "app/sas4/s4_session.h"

#include <QObject>

#include <functional>
#include <memory>

namespace orvex {

class SessionContext;
class SessionRegistry;

// Linking the signed-in panel account to the Orvex account: one panel account serves one Orvex
// account, and back.
class Sas4LinkApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    // "orvex-api/systems/link.php" {system "sas4", account, panel_url, username, token, display_name}.
    QCoro::Task<CommandResult> linkAccount(const QString& key, const QString& panelUrl, const QString& username,
        const QString& token, const QString& displayName) const;
    // "orvex-api/systems/unlink.php" {system "sas4"}.
    QCoro::Task<CommandResult> unlinkAccount() const;
};

// The session's view of a link's answer, its texts in `lang`: network and server trouble without
// a reason never refuses the account.
Sas4LinkResult sas4LinkResultOf(const CommandResult& answer, const QString& lang);

class Sas4SessionPart final : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kSessionPartName = "Sas4SessionPart";

    using ClientFactory = std::function<std::shared_ptr<Sas4Client>()>;
    Sas4SessionPart(SessionContext& context, std::shared_ptr<ElSessionHost> host, ClientFactory makeClient = {});
    ~Sas4SessionPart() override;

    // The current user's session; replaced (and `changed` emitted) when the Orvex user changes.
    Sas4Session& session() const { return *m_session; }
    const Sas4SessionState& state() const { return m_session->state(); }
    SessionContext& context() const { return m_context; }
    const std::shared_ptr<ElSessionHost>& host() const { return m_host; }

    // The Orvex user changed: the last one's session is wiped and the next starts his own.
    void appUserChanged();

    // A refusal stays a refusal whatever happened to the screen meanwhile; collectors never link.
    QCoro::Task<Sas4LinkResult> link(QString key, QString panel, QString username, QString token, QString site);
    // On success the session signs out, forgets the remembered sign-in and shows why.
    QCoro::Task<CommandResult> unlink();
    // Run after a link or unlink the backend took (the screens reload the account's systems).
    std::function<void()> onLinkChanged;

signals:
    void changed(const Sas4SessionState& previous, const Sas4SessionState& next);
    // A refresh ended with new lists.
    void refreshed();

private:
    void makeSession();

    SessionContext& m_context;
    std::shared_ptr<ElSessionHost> m_host;
    ClientFactory m_makeClient;
    Sas4Session* m_session = nullptr;
};

// Keeps the part for the session (no host: none is kept).
void registerSas4Session(SessionRegistry& registry, SessionContext& context, std::shared_ptr<ElSessionHost> host);

} // namespace orvex
