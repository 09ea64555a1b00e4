#pragma once

#include "app/earthlink/el_gate.h"
#include "app/earthlink/ui/panel_gate_stack.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace orvex {

class AccountSystemsNotifier;
class AppController;
struct ClientContext;
class EarthlinkSessionPart;
class ManagementSystemNotifier;
class ProviderScope;

// The entry of EarthLink management at "/earthlink": joins the EarthLink session to the program
// (the relay route, the language, the backend's "not bound" answer, the binding check, the
// reminders after each refresh) and shows the sign-in, the shell, the collector gate or a wait.
class EarthlinkGate final : public QWidget
{
    Q_OBJECT
public:
    EarthlinkGate(ProviderScope& scope, EarthlinkSessionPart& part, QWidget* parent = nullptr);
    ~EarthlinkGate() override;

    ElGateFace face() const { return m_faces.face(); }
    QWidget* current() const { return m_faces.current(); }
    QString lastProxyAccount() const { return m_lastProxyAccount; }

private:
    void rebuild();
    QWidget* build(ElGateFace face);
    void handleUnbound();
    void planReminders();
    void restoreLastTab();

    ProviderScope& m_scope;
    QPointer<EarthlinkSessionPart> m_part;
    AppController& m_controller;
    AccountSystemsNotifier& m_systems;
    ManagementSystemNotifier& m_management;
    std::shared_ptr<ClientContext> m_clientContext;
    PanelGateStack m_faces;
    bool m_built = false;
    QString m_lastProxyAccount;
};

} // namespace orvex
