#pragma once

#include "app/account/ui/account_widgets.h"
#include "app/session/app_state.h"

#include <QCoro/QCoroTask>

#include <QPointer>

namespace orvex {

class AppController;
class DecoratedTextField;
class GradientButton;
class PasswordField;

// A new manager's registration: the form with the user-name rule checked while typing. A taken
// registration closes the page (the account then waits for approval); a refused one stays with the
// backend's message on the page.
class RegisterPage final : public AccountPage
{
    Q_OBJECT
public:
    explicit RegisterPage(AppController& controller, QWidget* parent = nullptr);

    DecoratedTextField* displayNameField() const { return m_displayName; }
    DecoratedTextField* usernameField() const { return m_username; }
    PasswordField* passwordField() const { return m_password; }
    PasswordField* confirmField() const { return m_confirm; }
    GradientButton* submitButton() const { return m_submit; }
    ThemedLabel* usernameStatus() const { return m_status; }
    ErrorBox* errorBox() const { return m_error; }
    QCoro::Task<> submit();

private:
    void validateUsername();
    void refresh();

    QPointer<AppController> m_controller;
    QString m_lang;
    DecoratedTextField* m_displayName;
    DecoratedTextField* m_username;
    ThemedLabel* m_status;
    PasswordField* m_password;
    PasswordField* m_confirm;
    ErrorBox* m_error;
    GradientButton* m_submit;
    AccountPageButton* m_login;
    bool m_usernameValid = false;
};

// The first super admin of a fresh backend: the status is asked first; the form creates him with
// the typed setup key and signs him in. A failed status request is shown with a retry, never as
// "already set up".
class SetupPage final : public AccountPage
{
    Q_OBJECT
public:
    enum class View { checking, failed, notRequired, form };
    explicit SetupPage(AppController& controller, QWidget* parent = nullptr);

    View view() const { return m_view; }
    QString failure() const { return m_failure; }
    QCoro::Task<> checkSetup();
    QCoro::Task<> submit();
    DecoratedTextField* displayNameField() const { return m_displayName; }
    DecoratedTextField* usernameField() const { return m_username; }
    PasswordField* passwordField() const { return m_password; }
    PasswordField* confirmField() const { return m_confirm; }
    PasswordField* keyField() const { return m_key; }
    GradientButton* submitButton() const { return m_submit; }
    ErrorBox* errorBox() const { return m_error; }

private:
    void showView(View view);
    void refresh();
    QWidget* buildForm();

    QPointer<AppController> m_controller;
    QString m_lang;
    View m_view = View::checking;
    QString m_failure;
    QList<QWidget*> m_views;
    class ErrorRetryView* m_retry = nullptr;
    DecoratedTextField* m_displayName = nullptr;
    DecoratedTextField* m_username = nullptr;
    PasswordField* m_password = nullptr;
    PasswordField* m_confirm = nullptr;
    PasswordField* m_key = nullptr;
    ErrorBox* m_error = nullptr;
    GradientButton* m_submit = nullptr;
};

} // namespace orvex
