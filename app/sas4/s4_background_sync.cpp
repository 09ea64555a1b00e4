/*
 * Runs one forced debts sync for a SAS4 account from the values kept for a background run. It
 * returns quietly when the session cannot be synced this way; otherwise it reads the manager, the
 * subscribers and the plans from the panel in turn and hands them to the sync engine. Nothing is
 * caught here, so an exception from a panel read ends the run before the engine starts.
 */
#include "app/sas4/s4_background_sync.h"

#include "app/net/backend_client.h"
#include "app/sas4/s4_activations.h"
#include "app/sas4/s4_client.h"
#include "app/sas4/s4_debts_sync.h"
#include "app/sas4/s4_records.h"
#include "app/sas4/s4_router_id.h"
#include "app/sas4/s4_session.h"

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<> Sas4BackgroundDebtsSync::run(BackgroundRun run)
{
    const QString token = run.text(u"token"_s);
    const QString panelToken = run.text(s4keys::token);
    const QString username = run.text(s4keys::username);
    const QString panel = run.text(s4keys::panel);
    const QString owner = run.text(s4keys::owner);
    // A collector's page is synced by his manager; a proxy session has no panel token of its own.
    if (token.isEmpty() || token.startsWith(u"c1."_s) || panelToken.isEmpty() || panelToken == u"proxy"
        || username.isEmpty() || panel.isEmpty() || owner.isEmpty())
        co_return;
    // The same account key finds the stored clock offset and builds the router id, so both belong
    // to this username and panel.
    const QString key = sas4AccountKey(username, panel);
    Sas4Client::Setup setup;
    setup.panel = panel;
    setup.token = panelToken;
    // toInt() gives 0 for an empty or non-numeric text, which means no offset.
    setup.clockOffsetMinutes = run.text(s4keys::clockOffsetPrefix + key).toInt();
    std::shared_ptr<Sas4Client> client = Sas4Client::create(setup);
    client->setInBackground(true);

    const std::shared_ptr<BackendClient> backend = run.backend(token);

    auto account = fetchSas4Account(client);
    const Sas4Account manager = co_await account;
    auto listing = fetchSas4Subscribers(client);
    QList<Sas4Subscriber> subscribers = co_await listing;
    auto planning = fetchSas4Plans(client);
    QList<Sas4Plan> plans = co_await planning;

    Sas4SyncInput input;
    input.client = client;
    input.force = true;
    input.managerId = manager.id;
    input.clockOffsetMinutes = setup.clockOffsetMinutes;
    input.plans = std::move(plans);
    input.routerId = makeSas4RouterId(owner, key);
    // Only the exact text "true" turns this on.
    input.subManagers = run.text(s4keys::subManagers) == u"true";
    input.subscribers = std::move(subscribers);
    input.backend = backend;
    // The run's own engine: nothing of the running program's sync state.
    Sas4DebtsSync engine;
    auto syncing = engine.sync(std::move(input));
    co_await syncing;
}

} // namespace orvex
