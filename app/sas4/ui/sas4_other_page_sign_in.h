#pragma once

// The sign-in to another SAS page, whose debts the reseller takes back: a panel client of its own
// probes the typed address and signs in (captcha and one-time code as the panel asks); the backend
// then hears the page's address, username and token (never its password) and confirms the page is
// his. The page closes with the proven account key.

#include "app/kit/page_frames.h"
#include "app/net/backend_client.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QLabel;

namespace orvex {

class DecoratedTextField;
class GradientButton;
class Sas4Client;

class OtherSas4PageSignIn final : public PageFrame
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<std::shared_ptr<BackendClient>()> client;
        std::function<QString()> routerId;
    };
    explicit OtherSas4PageSignIn(Hooks hooks, QWidget* parent = nullptr);
    ~OtherSas4PageSignIn() override;

    DecoratedTextField* addressField() const { return m_address; }
    DecoratedTextField* usernameField() const { return m_username; }
    DecoratedTextField* passwordField() const { return m_password; }
    DecoratedTextField* captchaField() const { return m_captcha; }
    DecoratedTextField* otpField() const { return m_otp; }
    QLabel* captchaImage() const { return m_captchaImage; }
    const QString& error() const { return m_error; }
    bool busy() const { return m_busy; }
    const std::shared_ptr<Sas4Client>& panelClient() const { return m_client; }

    // "Verify and continue".
    QCoro::Task<> submit();

signals:
    void proven(const QString& accountKey);

private:
    void showError(const QString& text);
    void setBusy(bool busy);
    QCoro::Task<> freshCaptcha();

    Hooks m_hooks;
    QString m_lang;
    std::shared_ptr<Sas4Client> m_client;
    DecoratedTextField* m_address;
    DecoratedTextField* m_username;
    DecoratedTextField* m_password;
    DecoratedTextField* m_captcha;
    DecoratedTextField* m_otp;
    QLabel* m_captchaImage;
    QLabel* m_errorLabel;
    GradientButton* m_submit;
    LinearProgressBar* m_progress;
    QString m_error;
    bool m_busy = false;
};

} // namespace orvex
