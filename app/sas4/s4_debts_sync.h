#pragma once

// The SAS4 debts sync: the backend keeps a SAS4 page's debts under its "s4-" router id and learns
// them only from here. A sync reads the panel's activations since the first day of the previous
// month, turns them into refills, adds the subscriber list and each plan's end-user price, posts
// them to "orvex-api/sas4/debts_sync.php" and keeps what the backend answered: the plans without a
// price, whether the page must still say where its debts start, and that the page moved.
// Only a reply the backend took sets the throttle and the verdicts; any other fails the callers.

#include "app/debts/panel_sync_engine.h"
#include "app/net/area_api.h"
#include "app/sas4/s4_activations.h"
#include "app/sas4/s4_records.h"

#include <QObject>
#include <QStringList>

#include <exception>
#include <memory>

namespace orvex {

class Sas4Client;

struct Sas4SyncVerdict
{
    QStringList unpricedPlans;
    bool startPending = false;

    static Sas4SyncVerdict fromData(const JsonObject& data);
};

class Sas4DebtsApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    // POST JSON {router_id, refills, subscribers, prices, start_mode, manager_id?}, idempotent.
    QCoro::Task<ApiResult<Sas4SyncVerdict>> sync(JsonObject body) const;
    // "orvex-api/sas4/debts_start.php" {router_id, action "now"}: the debts start from now.
    QCoro::Task<CommandResult> startNow(const QString& routerId) const;
};

// The failure of a sync the backend refused or did not answer.
class Sas4DebtsSyncError : public std::exception
{
public:
    explicit Sas4DebtsSyncError(ApiError error) : m_error(std::move(error)), m_what(m_error.message.toUtf8()) { }
    const ApiError& error() const { return m_error; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    ApiError m_error;
    QByteArray m_what;
};

// The body's "subscribers": those with a username, in list order.
JsonArray sas4SyncSubscribers(const QList<Sas4Subscriber>& subscribers);

// What one sync works with.
struct Sas4SyncInput
{
    std::shared_ptr<Sas4Client> client;
    bool force = false;
    // The panel manager's id; 0 or less: no sync.
    qint64 managerId = 0;
    int clockOffsetMinutes = 0;
    QList<Sas4Plan> plans;
    QString routerId;
    bool subManagers = false;
    QList<Sas4Subscriber> subscribers;
    std::shared_ptr<BackendClient> backend;
};

// The engine for one running program (a background run keeps its own). A call for another
// router id than the last one starts over: no last sync, no verdicts, no cached prices.
class Sas4DebtsSync final : public QObject
{
    Q_OBJECT
public:
    explicit Sas4DebtsSync(QObject* parent = nullptr);
    ~Sas4DebtsSync() override;

    // Completes when the sync it started or joined ends, throwing its failure (a `Sas4Error` of
    // the panel, a `Sas4DebtsSyncError` of the backend).
    QCoro::Task<> sync(Sas4SyncInput input);

    const PanelSyncEngine& engine() const { return *m_engine; }
    const QStringList& unpricedPlans() const { return m_unpriced; }
    bool startPending() const { return m_startPending; }
    const QString& pageMovedMessage() const { return m_pageMoved; }
    const Sas4PlanPriceCache& priceCache() const { return m_prices; }
    // How many bodies were posted, and the most that waited for their replies at once (tests).
    int posts() const { return m_posts; }
    int mostPostsAtOnce() const { return m_mostOpen; }

signals:
    void verdictsChanged();

private:
    QCoro::Task<> push(Sas4SyncInput input, quint64 epoch);
    void startOver(const QString& routerId);

    PanelSyncEngine* m_engine;
    std::optional<QString> m_lastRouterId;
    QStringList m_unpriced;
    bool m_startPending = false;
    QString m_pageMoved;
    Sas4PlanPriceCache m_prices;
    // Bumped at each start-over: a push of the last page writes nothing for the new one.
    quint64 m_epoch = 0;
    int m_posts = 0;
    int m_open = 0;
    int m_mostOpen = 0;
};

} // namespace orvex
