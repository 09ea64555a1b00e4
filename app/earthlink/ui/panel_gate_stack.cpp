/*
 * Keeps one face of a panel's entry on a stacked layout, swapping the widget only when the face
 * changes, and builds what such a face needs from the session: the backend route and the collector
 * gate. What is built here holds its session objects weakly, so it can outlive them.
 */
#include "app/earthlink/ui/panel_gate_stack.h"

#include "app/base/detach.h"
#include "app/net/backend_client.h"
#include "app/session/app_controller.h"
#include "app/session/management_system.h"

#include <QStackedLayout>

namespace orvex {

PanelGateStack::PanelGateStack(QWidget* owner) : m_stack(new QStackedLayout(owner))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
}

void PanelGateStack::show(ElGateFace face, bool hasOwnRouters, const std::function<QWidget*(ElGateFace)>& build)
{
    // m_current is null before the first call and after the widget was destroyed from outside, so
    // the face is then built even if it equals m_face.
    if (m_current && face == m_face) {
        if (auto* gate = qobject_cast<ElCollectorGate*>(m_current.data()))
            gate->setHasOwnRouters(hasOwnRouters);
        return;
    }
    m_face = face;
    // hasOwnRouters is not applied to a new face here; build has to put it in, as
    // makePanelCollectorGate() does.
    QWidget* next = build(face);
    m_stack->addWidget(next);
    m_stack->setCurrentWidget(next);
    // The old face goes once control is back in the event loop, so a show() called from one of its
    // own handlers does not destroy it under that handler.
    if (m_current)
        m_current->deleteLater();
    m_current = next;
}

BackendRoute backendRouteOf(AppController& controller)
{
    const std::shared_ptr<BackendClient>& client = controller.client();
    // Without a client the address is empty; once the controller is gone the token is too.
    return BackendRoute{client ? client->baseUrl() : QString(),
        [guard = QPointer<AppController>(&controller)] { return guard ? guard->state().token : QString(); }};
}

ElCollectorGate* makePanelCollectorGate(AppController& controller, AccountSystemsNotifier& systems,
    ManagementSystemNotifier& management, ElCollectorGate::Panel panel, bool hasOwnRouters)
{
    // Made without a parent: the caller owns it until a layout takes it. A button whose session
    // object is gone does nothing.
    auto* gate = new ElCollectorGate({.refresh =
                                             [systems = QPointer<AccountSystemsNotifier>(&systems)] {
                                                 if (systems)
                                                     detach(systems->refresh());
                                             },
                                         .ownSystem =
                                             [management = QPointer<ManagementSystemNotifier>(&management)] {
                                                 if (management)
                                                     detach(management->choose(ManagementSystem::orvex));
                                             },
                                         .signOut =
                                             [controller = QPointer<AppController>(&controller)] {
                                                 if (controller)
                                                     detach(controller->signOut());
                                             }},
        panel);
    gate->setHasOwnRouters(hasOwnRouters);
    return gate;
}

} // namespace orvex
