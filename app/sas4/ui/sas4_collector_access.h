#pragma once

// The switch with which a manager lets his collectors into his SAS4 panel through the backend, in
// the debts options sheet under its collectors entry; and the card that shows an account key.

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QStackedLayout;

namespace orvex {

class AccountSystemsNotifier;
class AppController;
class AppSwitch;
class ProviderScope;
class Sas4SessionPart;

class Sas4CollectorAccessRow final : public QWidget
{
    Q_OBJECT
public:
    struct Hooks
    {
        // Asked before anything is sent; true to go on.
        std::function<QCoro::Task<bool>(QWidget* context, bool enable, QString key)> confirm;
        // The panel password typed; none when cancelled.
        std::function<QCoro::Task<std::optional<QString>>(QWidget* context, QString key)> askPassword;
    };
    Sas4CollectorAccessRow(ProviderScope& scope, Sas4SessionPart& part, QWidget* parent = nullptr);

    // The backend's value as the systems record holds it.
    bool shownValue() const;
    bool busy() const { return m_busy; }
    AppSwitch* toggleSwitch() const { return m_switch; }
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    // The flow for the opposite of the shown value (the switch and the row call it).
    QCoro::Task<> toggle(bool enable);

signals:
    void settled();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    void setBusy(bool busy);

    QPointer<AppController> m_controller;
    QPointer<AccountSystemsNotifier> m_systems;
    QPointer<Sas4SessionPart> m_part;
    Hooks m_hooks;
    QStackedLayout* m_trailing = nullptr;
    AppSwitch* m_switch = nullptr;
    bool m_busy = false;
};

QCoro::Task<bool> confirmSas4CollectorAccess(QWidget* context, bool enable, QString key);
QCoro::Task<std::optional<QString>> askSas4AccountPassword(QWidget* context, QString key);

} // namespace orvex
