#pragma once

// The SAS4 debts as the area keeps them for the Orvex session: the one sync engine of the running
// program, the sub-managers switch, the page trigger the SAS4 screens run (after each refresh,
// before each debts load, forced after a price change or a restore) and where the page's debts
// start.

#include "app/net/api_result.h"
#include "app/sas4/s4_debts_sync.h"

#include <QObject>

#include <memory>
#include <optional>

namespace orvex {

class ElSessionHost;
class SessionContext;
class Sas4SessionPart;

// What a page trigger remembers between its runs: the subscriber list it last synced.
struct Sas4PageSyncMemory
{
    std::optional<quint64> fingerprint;
};

class Sas4DebtsPart final : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kSessionPartName = "Sas4DebtsPart";
    static constexpr qint64 kUnchangedListMs = 15 * 60'000;

    Sas4DebtsPart(SessionContext& context, Sas4SessionPart& session, std::shared_ptr<ElSessionHost> host);
    ~Sas4DebtsPart() override;

    Sas4DebtsSync& sync() const { return *m_sync; }
    Sas4SessionPart& sessionPart() const { return m_session; }
    // The signed-in page's router id; empty without a user or a page.
    QString routerId() const;

    bool subManagers() const { return m_subManagers; }
    // Kept under "s4_sub_managers_v1"; the caller forces a sync after it.
    void setSubManagers(bool on);

    // True when a sync ran and the backend took it. Nothing for a collector or an incomplete
    // session; an unchanged list within 15 minutes of the last sync waits unless forced. The
    // list is remembered only once a sync of it went through.
    QCoro::Task<bool> runFromPage(std::shared_ptr<Sas4PageSyncMemory> memory, bool force);
    // The debts start from now.
    QCoro::Task<CommandResult> startNow();

signals:
    void subManagersChanged(bool on);

private:
    SessionContext& m_context;
    Sas4SessionPart& m_session;
    std::shared_ptr<ElSessionHost> m_host;
    Sas4DebtsSync* m_sync;
    bool m_subManagers = false;
};

} // namespace orvex
