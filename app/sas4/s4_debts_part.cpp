/*
 * Decides whether a debts sync is worth running and gathers what it needs from the panel session
 * and the signed-in user. runFromPage compares a snapshot of the subscriber list with the caller's
 * memory, fills a Sas4SyncInput and hands it to the shared Sas4DebtsSync, whose failures come back
 * as false. startNow goes straight to the backend with the same router id and does not pass
 * through the sync.
 */
#include "app/sas4/s4_debts_part.h"

#include "app/base/clock.h"
#include "app/earthlink/el_session.h"
#include "app/net/session_context.h"
#include "app/sas4/s4_router_id.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/s4_texts.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

Sas4DebtsPart::Sas4DebtsPart(SessionContext& context, Sas4SessionPart& session, std::shared_ptr<ElSessionHost> host)
    : m_context(context), m_session(session), m_host(std::move(host)), m_sync(new Sas4DebtsSync(this))
{
    if (m_host)
        m_subManagers = m_host->storedText(s4keys::subManagers).value_or(QString()) == u"true";
}

Sas4DebtsPart::~Sas4DebtsPart() = default;

QString Sas4DebtsPart::routerId() const
{
    const Sas4SessionState& s = m_session.state();
    const std::optional<SessionUser>& user = m_context.user();
    return sas4RouterIdOf(user ? &*user : nullptr, s.username, s.panel);
}

void Sas4DebtsPart::setSubManagers(bool on)
{
    // Written even when the value is unchanged; only a real change reaches the signal below.
    if (m_host)
        m_host->storeText(s4keys::subManagers, on ? u"true"_s : u"false"_s);
    if (m_subManagers == on)
        return;
    m_subManagers = on;
    emit subManagersChanged(on);
}

QCoro::Task<bool> Sas4DebtsPart::runFromPage(std::shared_ptr<Sas4PageSyncMemory> memory, bool force)
{
    // The part can be destroyed while the sync is awaited, so after the wait only this pointer and
    // the coroutine's own locals and parameters may be used.
    QPointer<Sas4DebtsPart> self(this);
    const Sas4SessionState state = m_session.state();
    if (state.token.isEmpty() || state.panel.isEmpty() || state.username.isEmpty() || !state.account)
        co_return false;
    if (m_context.isCollector())
        co_return false;
    const quint64 fingerprint = usersFingerprint(state.subscribers);
    const bool changed = !memory->fingerprint || *memory->fingerprint != fingerprint;
    const std::optional<qint64> last = m_sync->engine().lastSyncAtMs();
    // With the same list, a last sync 10 minutes ago (600,000 ms of 900,000) stops here and one 16
    // minutes ago goes on. No recorded sync also goes on.
    if (!force && !changed && last && nowMs() - *last < kUnchangedListMs)
        co_return false;
    Sas4SyncInput input;
    input.client = m_session.session().client();
    input.force = changed || force;
    input.managerId = state.account->id;
    input.clockOffsetMinutes = m_session.session().clockOffsetMinutes();
    input.plans = state.plans;
    input.routerId = routerId();
    input.subManagers = m_subManagers;
    input.subscribers = state.subscribers;
    input.backend = m_context.client();
    if (!input.backend || input.routerId.isEmpty())
        co_return false;
    try {
        auto syncing = m_sync->sync(std::move(input));
        co_await syncing;
    } catch (const Sas4Error&) {
        co_return false;
    } catch (const Sas4DebtsSyncError&) {
        co_return false;
    }
    // A list that failed to sync stays changed, so the next trigger sends it.
    if (self)
        memory->fingerprint = fingerprint;
    // False as well when the part died during the wait; the memory then keeps its old fingerprint.
    co_return bool(self);
}

QCoro::Task<CommandResult> Sas4DebtsPart::startNow()
{
    const QString id = routerId();
    if (!m_context.client() || id.isEmpty())
        co_return CommandResult(ApiFailure{ApiError{
            0, sas4Text(u"سجّل الدخول إلى صفحة SAS أولاً."_s, u"Sign in to the SAS page first."_s), false, {}, {}}});
    auto starting = Sas4DebtsApi(m_context.client()).startNow(id);
    co_return co_await starting;
}

} // namespace orvex
