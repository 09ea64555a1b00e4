#pragma once

#include "app/session/app_state.h"
#include "app/shell/root_model.h"
#include "app/shell/sign_in_screen.h"

#include <QPointer>

namespace orvex {

class AppController;
class AccountSystemsNotifier;
class DefaultSystemNotifier;
class ManagementSystemNotifier;
class NotificationPresenter;
class ProviderScope;
class SystemChoiceLoadedNotifier;

// The user's language when signed in with one, else the state's.
QString resolveAppLanguage(const AppState& state);

// The root's frame values as the application state gives them.
RootFrameState rootFrameOf(const AppState& state);

// The sign-in screen's side of the controller.
class ControllerSignInPort final : public SignInPort
{
    Q_OBJECT
public:
    ControllerSignInPort(AppController& controller, QObject* parent = nullptr);

    SignInView view() const override;
    void signIn(const QString& username, const QString& password, bool rememberMe) override;
    void signInWithGoogle() override;
    QCoro::Task<std::optional<std::pair<QString, QString>>> readRememberMe() override;
    QString takePendingSignInUsername() override;
    int savedAccountsCount() const override;
    void showSavedAccounts(QWidget* context) override;

private:
    QPointer<AppController> m_controller;
};

// What the application root watches, read from the run's providers: the controller's state, the
// management system and its loaded flag, the account's systems record. The controller's notices
// become toasts and its haptic requests are played while this model lives.
class ControllerRootModel final : public RootModel
{
    Q_OBJECT
public:
    ControllerRootModel(ProviderScope& scope, QObject* parent = nullptr);

    RootFrameState frame() const override;
    bool systemChoiceLoaded() const override;
    std::optional<ManagementSystem> currentSystem() const override;
    std::optional<CollectorSystemAccess> collectorAccess() const override;
    // The panel systems' own language ("el_lang_v1"), none to follow the application's.
    std::optional<QString> panelLanguage() const override;
    bool earthlinkSignedIn() const override;
    bool sas4SignedIn() const override;
    SignInPort* signInPort() override { return m_signIn; }
    QWidget* createPage(HomePage page) override;
    QWidget* createPlaceholderActions(HomePage page) override;

    void setActiveRouterId(const QString& id) override;
    void onSystemChosen() override;
    void onUserSwitched() override;
    void clearWelcome() override;
    void showSuccessToast(QWidget* anchor, const QString& text) override;
    void setCurrentSystemName(const QString& name) override;

    AppController& controller() const { return m_controller; }

private:
    void startNotifications();
    // Opens where a tapped notification's payload leads, when it leads anywhere now.
    void routePayload(const QString& payload);
    void onPushData(const QString& type);

    AppController& m_controller;
    ManagementSystemNotifier& m_systems;
    DefaultSystemNotifier& m_default;
    SystemChoiceLoadedNotifier& m_loaded;
    AccountSystemsNotifier& m_accountSystems;
    ControllerSignInPort* m_signIn;
    ProviderScope& m_scope;
    NotificationPresenter* m_notifications = nullptr;
};

} // namespace orvex
