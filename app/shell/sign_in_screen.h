#pragma once

#include "app/kit/paint_cache.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace orvex {

class ErrorLine;
class EyeButton;
class EntranceSlot;
class GoogleButton;
class ProductTitleLabel;
class RememberRow;
class LoginInputField;
class LoginSubmitButton;
class SavedAccountsButton;
class ValueAnimation;

// The three fields of the application state that the sign-in screen shows.
struct SignInView
{
    QString error;
    bool busy = false;
    QString language;

    bool operator==(const SignInView&) const = default;
};

// What the sign-in screen needs of the controller: the state it shows and the operations it calls.
// The controller's adapter implements it; tests give their own.
class SignInPort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual SignInView view() const = 0;
    virtual void signIn(const QString& username, const QString& password, bool rememberMe) = 0;
    virtual void signInWithGoogle() = 0;
    // The remembered user name and password, when remember-me is on.
    virtual QCoro::Task<std::optional<std::pair<QString, QString>>> readRememberMe() = 0;
    // The user name the account switcher left for a password prompt; taking it clears it.
    virtual QString takePendingSignInUsername() = 0;
    virtual int savedAccountsCount() const = 0;
    virtual void showSavedAccounts(QWidget* context) = 0;

signals:
    // Emitted whenever the state may have changed; the screen compares the view itself.
    void viewChanged();
};

// "v" + version, with " (" + build + ")" when the trimmed build number is not empty.
QString appVersionLabel(const QString& version, const QString& build);
// That label for the running program; empty when its version is unknown.
QString currentAppVersionLabel();

// The home of the application while nobody is signed in: user name and password or Google,
// remember-me, the error line with its shake, and the way to the saved accounts.
class LoginScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit LoginScreen(SignInPort* port, QWidget* parent = nullptr);
    ~LoginScreen() override;

    QLineEdit* usernameEdit() const;
    QLineEdit* passwordEdit() const;
    bool rememberMe() const { return m_rememberMe; }
    bool passwordHidden() const { return m_passwordHidden; }
    QString versionText() const { return m_versionText; }
    // How many times the error shake was started.
    int shakeCount() const { return m_shakeCount; }
    // The error text on show (empty while the line is collapsed).
    QString shownError() const;
    int savedAccountsCount() const { return m_savedAccountsCount; }

    // Runs the entrance to its end at once (screenshots).
    void finishEntrance();
    bool isEntranceDone() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyView(const SignInView& view);
    void retranslate();
    void submit();
    void googleTapped();
    void setPasswordHidden(bool hidden);
    QCoro::Task<> loadRememberMe();

    QPointer<SignInPort> m_port;
    SignInView m_view;
    bool m_passwordHidden = true;
    bool m_rememberMe = false;
    QString m_versionText;
    QString m_lastShownError;
    int m_savedAccountsCount = 0;
    int m_shakeCount = 0;
    bool m_entranceStarted = false;
    bool m_pendingUsername = false;

    QScrollArea* m_scroll = nullptr;
    EntranceSlot* m_logoSlot = nullptr;
    EntranceSlot* m_cardSlot = nullptr;
    EntranceSlot* m_versionSlot = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_dividerText = nullptr;
    GoogleButton* m_google = nullptr;
    LoginInputField* m_username = nullptr;
    LoginInputField* m_password = nullptr;
    EyeButton* m_eye = nullptr;
    RememberRow* m_remember = nullptr;
    ErrorLine* m_errorLine = nullptr;
    LoginSubmitButton* m_submit = nullptr;
    SavedAccountsButton* m_savedAccounts = nullptr;
    ProductTitleLabel* m_version = nullptr;
    ValueAnimation* m_entrance = nullptr;
    PaintCache m_background; // the floating logo's frames repaint pieces of it all the time
};

} // namespace orvex
