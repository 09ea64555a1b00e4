#pragma once

#include "app/earthlink/ui/panel_gate_stack.h"
#include "app/sas4/s4_gate.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace orvex {

class AccountSystemsNotifier;
class AppController;
struct ClientContext;
class ElNoticeBox;
class ElTextButton;
class ManagementSystemNotifier;
class ProviderScope;
class Sas4SessionPart;

// The entry of SAS4 management at "/sas4": joins the SAS4 session to the program (the language,
// the backend's "not bound" answer, the link check, the collector's proxy session) and shows the
// sign-in, the shell, the collector gate or a wait.
class Sas4Gate final : public QWidget
{
    Q_OBJECT
public:
    Sas4Gate(ProviderScope& scope, Sas4SessionPart& part, QWidget* parent = nullptr);
    ~Sas4Gate() override;

    ElGateFace face() const { return m_faces.face(); }
    QWidget* current() const { return m_faces.current(); }
    std::optional<Sas4ProxyTarget> lastProxy() const { return m_lastProxy; }

private:
    void rebuild();
    QWidget* build(ElGateFace face);
    void handleUnbound();

    ProviderScope& m_scope;
    QPointer<Sas4SessionPart> m_part;
    AppController& m_controller;
    AccountSystemsNotifier& m_systems;
    ManagementSystemNotifier& m_management;
    std::shared_ptr<ClientContext> m_clientContext;
    PanelGateStack m_faces;
    std::optional<Sas4ProxyTarget> m_lastProxy;
};

// The strip over the SAS4 screens while the session holds an error (the panel cannot be reached,
// the backend's session ended in a collector's proxy session): amber with "Try again". Takes no
// space without one.
class Sas4SessionBanner final : public QWidget
{
    Q_OBJECT
public:
    explicit Sas4SessionBanner(Sas4SessionPart& part, QWidget* parent = nullptr);
    QString text() const;
    ElTextButton* retryButton() const { return m_retry; }

private:
    void follow();

    QPointer<Sas4SessionPart> m_part;
    ElNoticeBox* m_box;
    ElTextButton* m_retry;
};

// Stands for the signed-in shell until its screens are registered: the account, the lists' counts,
// the banner and "Leave the panel".
class Sas4ShellPlaceholder final : public QWidget
{
    Q_OBJECT
public:
    explicit Sas4ShellPlaceholder(Sas4SessionPart& part, QWidget* parent = nullptr);
    ElTextButton* leaveButton() const { return m_leave; }

private:
    void follow();

    QPointer<Sas4SessionPart> m_part;
    QLabel* m_summary;
    ElTextButton* m_leave;
};

} // namespace orvex
