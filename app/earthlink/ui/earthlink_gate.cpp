/*
 * Chooses which face of the panel to show and ties the session part to the app around it. Changes
 * in the app state, the account's systems or the presence of a token lead to rebuild(), which
 * takes a decision from decideElGate(), has the face stack show it through build(), and then may
 * start a proxy sign-in. The constructor sets callbacks on the session part and the client
 * context, and the destructor clears them. The session part is held weakly, since it can go before
 * the gate does.
 */
#include "app/earthlink/ui/earthlink_gate.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/data/local_notifier.h"
#include "app/data/panel_expiry_reminders.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_navigation.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/ui/earthlink_routes.h"
#include "app/earthlink/ui/earthlink_sign_in_screen.h"
#include "app/earthlink/ui/el_collector_gate.h"
#include "app/kit/page_table.h"
#include "app/kit/placeholder_page.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"
#include "app/session/local_store.h"
#include "app/session/management_system.h"
#include "app/session/system_providers.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The last tab opens again once per run at most, even when there was nothing to open.
bool g_earthlinkTabRestored = false;

// None means there is no systems state at all, which decideElGate() is given as something other
// than a record.
std::optional<SystemMembership> earthlinkRecordOf(const AccountSystemsNotifier& systems)
{
    if (!systems.state())
        return std::nullopt;
    return systemRecordFor(*systems.state(), ManagementSystem::earthlink);
}

} // namespace

EarthlinkGate::EarthlinkGate(ProviderScope& scope, EarthlinkSessionPart& part, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_part(&part),
      m_controller(scope.read(appStateProvider)),
      m_systems(scope.read(accountSystemsProvider)),
      m_management(scope.read(managementSystemProvider)),
      m_clientContext(m_controller.session().clientContext()),
      m_faces(this)
{
    // A link or unlink the backend took changes the account's systems record.
    part.onLinkChanged = [systems = QPointer<AccountSystemsNotifier>(&m_systems)] {
        if (systems)
            detach(systems->refresh());
    };
    // The context is shared and can outlive the gate, so the callback holds the gate weakly.
    if (m_clientContext)
        m_clientContext->onEarthlinkNotBound = [self = QPointer<EarthlinkGate>(this)] {
            if (self)
                self->handleUnbound();
        };
    part.setLanguage(languageCodeOf());
    detach(part.session().checkBinding());
    connect(&part, &EarthlinkSessionPart::changed, this,
        [this](const EarthlinkSessionState& previous, const EarthlinkSessionState& next) {
            // Only the step between signed in and signed out counts. A token replaced by another
            // one is non-empty before and after, so the face stays.
            if (previous.token.isEmpty() != next.token.isEmpty())
                rebuild();
        });
    connect(&part, &EarthlinkSessionPart::refreshed, this, [this] { planReminders(); });
    connect(&m_controller, &AppController::changed, this, [this] { rebuild(); });
    connect(&m_systems, &AccountSystemsNotifier::changed, this, [this] { rebuild(); });
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this] {
        if (m_part)
            m_part->setLanguage(languageCodeOf());
    });
    rebuild();
    // Left to the event loop, so it runs after the constructor has returned, and not at all if the
    // gate is gone by then.
    QTimer::singleShot(0, this, [this] { restoreLastTab(); });
}

EarthlinkGate::~EarthlinkGate()
{
    if (m_clientContext)
        m_clientContext->onEarthlinkNotBound = nullptr;
    if (m_part)
        m_part->onLinkChanged = nullptr;
}

void EarthlinkGate::rebuild()
{
    if (!m_part)
        return;
    m_part->setLanguage(languageCodeOf());
    const AppState& state = m_controller.state();
    const bool collector = state.user && state.user->isCollector();
    const bool signedIn = !m_part->state().token.isEmpty();
    const ElGateDecision decision = decideElGate(collector, earthlinkRecordOf(m_systems), signedIn, m_lastProxyAccount);
    // Given before the faces are shown, so that a face built below already finds the route set.
    if (!collector)
        m_part->setRelayRouteOnce(backendRouteOf(m_controller));
    m_faces.show(decision.face, !state.routers.isEmpty(), [this](ElGateFace face) { return build(face); });
    // After the face: a ready session signs in at once and rebuilds the gate, which this call's
    // older decision must not then cover.
    if (decision.enterProxyWith) {
        // Noted before the sign-in starts, because that can lead back into rebuild() within this
        // call, and the next decision must already know this account was tried.
        m_lastProxyAccount = *decision.enterProxyWith;
        detach(m_part->session().enterProxyMode(*decision.enterProxyWith, backendRouteOf(m_controller)));
    }
}

// Called through the face stack from rebuild(), which has checked the session part; that is why it
// is used here without another check.
QWidget* EarthlinkGate::build(ElGateFace face)
{
    const AppState& state = m_controller.state();
    switch (face) {
    case ElGateFace::signIn: {
        const std::optional<SystemMembership> record = earthlinkRecordOf(m_systems);
        return new EarthlinkSignInScreen(*m_part,
            ElSignInContext{state.user ? state.user->id : QString(), state.user ? state.user->username : QString(),
                record ? record->account : QString()});
    }
    case ElGateFace::shell:
        // The page table may give no shell, for example when the page's builder returns null; a
        // placeholder then fills the face.
        if (QWidget* shell = m_scope.read(pageTableProvider).build(QString(routes::earthlinkShell), m_scope))
            return shell;
        return new PlaceholderPage(u"إيرثلنك"_s, u"EarthLink"_s);
    case ElGateFace::collectorGate:
        return makePanelCollectorGate(
            m_controller, m_systems, m_management, ElCollectorGate::Panel::earthlink, !state.routers.isEmpty());
    case ElGateFace::waiting:
        return new ElWaitingPage;
    }
    return new ElWaitingPage;
}

// Without a token there is no session to end, so an answer that arrives after the sign-out does
// nothing.
void EarthlinkGate::handleUnbound()
{
    if (!m_part || m_part->state().token.isEmpty())
        return;
    m_part->session().signOut(false,
        pickByLanguage(u"تم فك ارتباط حساب إيرثلنك عن حسابك في Orvex PRO. سجّل الدخول لربطه من جديد."_s,
            u"The Earthlink account was unlinked from your Orvex PRO account. Sign in to link it again."_s));
    detach(m_systems.refresh());
}

// Runs after each refresh of the session. It plans only when the reminder switch is there and on
// and the device has a notifier, and it passes false for a plan that is not forced.
void EarthlinkGate::planReminders()
{
    if (!m_part)
        return;
    PanelExpiryReminders* switches = m_controller.registry().part<PanelExpiryReminders>();
    LocalNotifier* notifier = currentLocalNotifier();
    if (!switches || !switches->earthlink().state() || !notifier)
        return;
    m_part->planReminders(*notifier, m_part->language(), false);
}

// The flag belongs to the run, not to the gate, and is set before the setting is read. Turning the
// setting on later, or building a second gate, therefore does not move the user off the present
// tab.
void EarthlinkGate::restoreLastTab()
{
    if (g_earthlinkTabRestored)
        return;
    g_earthlinkTabRestored = true;
    if (!m_controller.state().appSettings.openOnLastTab)
        return;
    if (const std::optional<ElTab> tab = elTabToRestore(m_controller.store().text(QString::fromLatin1(kElLastTabKey))))
        m_scope.read(elTabProvider).set(*tab);
}

} // namespace orvex
