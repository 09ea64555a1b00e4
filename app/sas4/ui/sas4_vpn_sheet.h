#pragma once

// The company VPN sheet: the manager imports the OpenVPN profile (.ovpn) his company gave him, the
// backend inspects it and says what else it needs (companion files, a username and password, a key
// passphrase), and he saves it; once linked the sheet shows the tunnel's state and offers
// reconnecting, a new login, another profile and unlinking. After a save, a login or a reconnect
// it follows the tunnel every 2 s until it settles or 60 s pass.

#include "app/sas4/s4_vpn.h"

#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace orvex {

class DecoratedTextField;
class GradientButton;
class PasswordField;

// A profile picked and inspected: its file name, Base64 text, the companion files given (name the
// profile refers to -> Base64) and the report of exactly these.
struct PickedVpnProfile
{
    QString name;
    QString profileB64;
    QHash<QString, QString> files;
    VpnProfileReport report;
};

// Opens the sheet; completes when it closes.
QCoro::Task<> showCompanyVpnPage(QWidget* context, std::shared_ptr<CompanyVpnNotifier> notifier);

class CompanyVpnPage final : public QWidget
{
    Q_OBJECT
public:
    explicit CompanyVpnPage(std::shared_ptr<CompanyVpnNotifier> notifier, QWidget* parent = nullptr);

    QCoro::Task<> pickProfile();
    QCoro::Task<> pickCompanionFile(QString entryName);
    QCoro::Task<> inspectProfile(QString name, QString profileB64, QHash<QString, QString> files);
    QCoro::Task<> saveProfile();
    QCoro::Task<> saveLogin();
    QCoro::Task<> reconnectNow();
    QCoro::Task<> unlink();
    QCoro::Task<> connectingTick();
    void showError(const QString& message, const QString& code = QString());

    bool importMode() const;
    bool profileReady() const;
    bool busy() const { return m_busy; }
    bool connecting() const { return m_connecting; }
    bool editingLogin() const { return m_editingLogin; }
    bool clockRunning() const { return m_clock.isActive(); }
    const std::optional<PickedVpnProfile>& picked() const { return m_picked; }
    QString errorText() const { return m_errorText; }
    QString errorCode() const { return m_errorCode; }
    DecoratedTextField* usernameField() const { return m_username; }
    PasswordField* passwordField() const { return m_password; }
    PasswordField* passphraseField() const { return m_passphrase; }

private:
    // The checks the first save and a new login make before anything is sent; false shows why.
    bool loginFieldsFilled(bool wantsAuth, bool wantsKey);
    // Sends what `send` starts, the secrets out of their fields at once; true when the server took
    // it (false also when the page has gone).
    QCoro::Task<bool> sendSecrets(std::function<QCoro::Task<std::optional<VpnActionFailure>>()> send);
    void startConnectingClock();
    void render();
    void renderStatusCard(const CompanyVpnStatus& status);
    void renderReportCard(const PickedVpnProfile& picked);
    void setFilledButton(GradientButton* button, const QString& idle);
    QString pick(const QString& arabic, const QString& english) const;
    const std::optional<CompanyVpnStatus>& held() const;

    std::shared_ptr<CompanyVpnNotifier> m_notifier;
    QString m_lang;
    QWidget* m_statusCard;
    QVBoxLayout* m_statusRows;
    QWidget* m_reportCard;
    QVBoxLayout* m_reportRows;
    GradientButton* m_importButton;
    QWidget* m_loginBox;
    QWidget* m_credentials;
    DecoratedTextField* m_username;
    PasswordField* m_password;
    QWidget* m_passphraseBox;
    PasswordField* m_passphrase;
    QWidget* m_readyNote;
    QLabel* m_errorLabel;
    GradientButton* m_connectButton;
    QAbstractButton* m_backButton;
    GradientButton* m_reconnectButton;
    QAbstractButton* m_changeLoginButton;
    GradientButton* m_saveLoginButton;
    QAbstractButton* m_importAnother;
    QAbstractButton* m_unlinkButton;

    std::optional<PickedVpnProfile> m_picked;
    bool m_busy = false;
    bool m_connecting = false;
    bool m_editingLogin = false;
    bool m_ticking = false;
    QString m_errorText;
    QString m_errorCode;
    QTimer m_clock;
    qint64 m_clockStartMs = 0;
};

} // namespace orvex
