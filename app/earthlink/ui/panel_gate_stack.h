#pragma once

#include "app/earthlink/el_client.h"
#include "app/earthlink/el_gate.h"
#include "app/earthlink/ui/el_collector_gate.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace orvex {

class AccountSystemsNotifier;
class AppController;
class ManagementSystemNotifier;

// The faces of a panel's entry (EarthLink's or SAS4's): one on show, built again only when the
// face changes; a collector gate on show follows whether the collector has routers of his own.
class PanelGateStack final
{
public:
    explicit PanelGateStack(QWidget* owner);

    void show(ElGateFace face, bool hasOwnRouters, const std::function<QWidget*(ElGateFace)>& build);
    ElGateFace face() const { return m_face; }
    QWidget* current() const { return m_current; }

private:
    QStackedLayout* m_stack;
    QPointer<QWidget> m_current;
    ElGateFace m_face = ElGateFace::signIn;
};

// The backend as a route: its address now, its token at each use.
BackendRoute backendRouteOf(AppController& controller);

// The collector gate before a panel's management: "Refresh" reloads the account's systems, the
// own system is chosen, and "Sign out" signs out of the program.
ElCollectorGate* makePanelCollectorGate(AppController& controller, AccountSystemsNotifier& systems,
    ManagementSystemNotifier& management, ElCollectorGate::Panel panel, bool hasOwnRouters);

} // namespace orvex
