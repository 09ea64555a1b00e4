#pragma once

// The page where the manager gives the backend the username and password of his free EarthLink
// admin subscription, follows the link's state, saves and waits for the tunnel, or unlinks.

#include "app/earthlink/el_vpn.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace orvex {

class DecoratedTextField;
class GradientButton;
class PasswordField;

class EarthlinkVpnPage final : public QWidget
{
    Q_OBJECT
public:
    explicit EarthlinkVpnPage(EarthlinkVpnNotifier* notifier, QWidget* parent = nullptr);

    DecoratedTextField* usernameField() const { return m_user; }
    PasswordField* passwordField() const { return m_password; }
    GradientButton* mainButton() const { return m_main; }
    QAbstractButton* changeButton() const { return m_change; }
    QAbstractButton* unlinkButton() const { return m_unlink; }
    QString error() const { return m_error; }
    bool editing() const { return m_editing; }
    bool saving() const { return m_saving; }
    bool waiting() const { return m_waiting; }
    bool waitTimerRunning() const { return m_wait.isActive(); }

    // "Save and reconnect" (also Enter in the password field), and "Unlink".
    QCoro::Task<> reconnect();
    QCoro::Task<> unlink();

private:
    QCoro::Task<> waitTick();
    void endWait();
    void render();
    QString text(const QString& arabic, const QString& english) const;

    QPointer<EarthlinkVpnNotifier> m_notifier;
    QString m_lang;
    QWidget* m_statusBox;
    QVBoxLayout* m_statusRows;
    QWidget* m_form;
    DecoratedTextField* m_user;
    PasswordField* m_password;
    QLabel* m_errorLabel;
    QAbstractButton* m_change;
    GradientButton* m_main;
    QAbstractButton* m_unlink;
    QTimer m_wait;
    qint64 m_waitStartMs = 0;
    QString m_error;
    bool m_editing = false;
    bool m_saving = false;
    bool m_waiting = false;
    bool m_ticking = false;
};

} // namespace orvex
