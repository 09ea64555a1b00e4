/*
 * Runs the account's router list operations as coroutines that send a request, wait for it and
 * hand the outcome to the host. Adding and deleting share the host's busy flag, which refuses a
 * second one at once, and both end by running the reload so the host holds the server's list. The
 * host's reading is held by reference, so it is read afresh after a wait, while the token is
 * copied beforehand to be compared. After the wait for its own request, each operation checks that
 * the object and the session still exist before it touches a member.
 */
#include "app/routers/router_list_feed.h"

#include "app/base/notice.h"
#include "app/base/texts.h"
#include "app/net/session_context.h"
#include "app/net/session_registry.h"
#include "app/routers/routers_api.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvex {

RouterListFeed::RouterListFeed(SessionContext& session, RouterListHost& host, QObject* parent)
    : QObject(parent), m_session(session), m_host(host)
{ }

// Failure texts are passed with quiet set and success texts without it; the other notice fields
// are the same for both.
void RouterListFeed::tell(const QString& text, bool quiet)
{
    m_session.postNotice(Notice{text, quiet, false, NoticeKind::success});
}

QCoro::Task<> RouterListFeed::refresh()
{
    const RouterListReading& now = m_host.routerListReading();
    // A copy, because the reading is a live reference: comparing it with itself after the wait
    // would never show a change of account.
    const QString token = now.token;
    if (token.isEmpty())
        co_return;
    QPointer<RouterListFeed> guard(this);
    const RoutersApi api(m_session.client());
    auto loading = api.routers();
    const ApiResult<RouterList> result = co_await loading;
    // The guard comes first: once the object is gone, even reading m_host would go through a
    // dangling this.
    if (!guard || !m_host.sessionAlive() || now.token != token)
        co_return;
    if (result.isFailure()) {
        const QString message = result.error().message;
        m_host.setRoutersError(message);
        tell(message, true);
        co_return;
    }
    QList<RouterEntry> routers;
    for (const Router& r : result.value().routers)
        routers.append(RouterEntry{r.id, r.name, r.ipAddress});
    m_host.setRouters(routers);
    // A router deleted elsewhere must not stay current.
    const QString current = now.routerId;
    if (!current.isEmpty()
        && std::none_of(routers.cbegin(), routers.cend(), [&](const RouterEntry& r) { return r.id == current; }))
        m_host.clearCurrentRouter();
}

QCoro::Task<RouterChangeOutcome> RouterListFeed::deleteRouter(QString routerId, QString routerName, QString secretCode)
{
    const RouterListReading& now = m_host.routerListReading();
    // No wait lies between this test and setBusy, so on the UI thread no other operation can slip
    // in between.
    if (now.busy)
        co_return RouterChangeOutcome{};
    m_host.setBusy(true);
    QPointer<RouterListFeed> guard(this);
    CommandResult result;
    {
        // The block destroys the request's task before the reload below begins.
        const RoutersApi api(m_session.client());
        auto deleting = api.deleteRouter(routerId, secretCode.trimmed());
        result = co_await deleting;
    }
    if (!guard || !m_host.sessionAlive())
        co_return RouterChangeOutcome{};
    m_host.setBusy(false);
    if (result.isFailure()) {
        const QString message = appText(now.language, result.error().message);
        tell(message, true);
        co_return RouterChangeOutcome{false, message};
    }
    m_host.hapticPulse();
    tell(appText(now.language, "router_deleted_successfully").replace(u"%s"_s, routerName), false);
    // Clearing it here does not depend on the reload, which may fail and would then leave the
    // deleted router current.
    if (now.routerId == routerId)
        m_host.clearCurrentRouter();
    auto refreshing = refresh();
    // Nothing of this object is used after this wait, so no further guard check is needed. A
    // failed reload does not change the outcome: the deletion itself succeeded.
    co_await refreshing;
    co_return RouterChangeOutcome{true, {}};
}

QCoro::Task<RouterChangeOutcome> RouterListFeed::addRouter(
    QString name, QString ipAddress, QString apiUsername, QString apiPassword, QString monitorInterface)
{
    const RouterListReading& now = m_host.routerListReading();
    if (now.busy)
        co_return RouterChangeOutcome{};
    m_host.setBusy(true);
    QPointer<RouterListFeed> guard(this);
    ApiResult<RouterIdentity> result;
    {
        const RoutersApi api(m_session.client());
        auto adding = api.addRouter(name, ipAddress, apiUsername, apiPassword, monitorInterface);
        result = co_await adding;
    }
    if (!guard || !m_host.sessionAlive())
        co_return RouterChangeOutcome{};
    m_host.setBusy(false);
    if (result.isFailure()) {
        const QString message = result.error().message;
        tell(message, true);
        co_return RouterChangeOutcome{false, message};
    }
    m_host.hapticPulse();
    // The notice shows the name from the server's reply, not the one that was typed.
    tell(appText(now.language, "router_added_successfully").replace(u"%s"_s, result.value().name), false);
    auto refreshing = refresh();
    co_await refreshing;
    co_return RouterChangeOutcome{true, {}};
}

void registerRoutersSession(SessionRegistry& registry, SessionContext& session, RouterListHost* host)
{
    // Without a host nothing is registered. The feed stores the host as a reference, so the host
    // must outlive it.
    if (host)
        registry.keep(std::make_shared<RouterListFeed>(session, *host));
}

} // namespace orvex
