#include "app/core/deployment.h"
#include "app/core/local_store.h"
#include "app/core/startup_providers.h"
#include "app/core/ui/app_start.h"
#include "app/core/ui/root_model.h"
#include "app/core/ui/sign_in_screen.h"
#include "app/core/ui/test_hook.h"
#include "app/platform/host_api.h"
#include "app/platform/host_bridge.h"
#include "app/platform/plugin_registry.h"

#include <QCoreApplication>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// The root's view of the last run until the session controller drives it: the stored token,
// language and theme, with sign-in not yet wired.
class IdleSignIn final : public SignInPort
{
public:
    using SignInPort::SignInPort;
    QString language;

    SignInView view() const override { return {.error = {}, .busy = false, .language = language}; }
    void signIn(const QString&, const QString&, bool) override {}
    void signInWithGoogle() override {}
    QCoro::Task<std::optional<std::pair<QString, QString>>> readRememberMe() override { co_return std::nullopt; }
    QString takePendingSignInUsername() override { return {}; }
    int savedAccountsCount() const override { return 0; }
    void showSavedAccounts(QWidget*) override {}
};

class StartupRootModel final : public RootModel
{
public:
    StartupRootModel(const StartupState& state, QObject* parent) : RootModel(parent), m_signIn(new IdleSignIn(this))
    {
        m_frame.themeMode = state.settings.themeMode;
        m_frame.appLanguage = state.user && !state.user->lang.isEmpty() ? state.user->lang : state.settings.language;
        m_frame.gate.signedIn = !state.settings.token.isEmpty();
        m_frame.gate.hasRouter = !state.settings.routerId.isEmpty();
        m_frame.gate.hasRouters = m_frame.gate.hasRouter;
        m_frame.gate.isCollector = state.user && state.user->isCollector();
        m_frame.userId = state.user ? state.user->id : QString();
        m_signIn->language = m_frame.appLanguage;
    }

    RootFrameState frame() const override { return m_frame; }
    bool systemChoiceLoaded() const override { return true; }
    std::optional<ManagementSystem> currentSystem() const override { return std::nullopt; }
    std::optional<CollectorSystemAccess> collectorAccess() const override { return std::nullopt; }
    std::optional<QString> panelLanguage() const override { return std::nullopt; }
    bool earthlinkSignedIn() const override { return false; }
    bool sas4SignedIn() const override { return false; }
    SignInPort* signInPort() override { return m_signIn; }
    QWidget* createPage(HomePage) override { return nullptr; }
    void setActiveRouterId(const QString&) override {}
    void onSystemChosen() override {}
    void onUserSwitched() override {}
    void clearWelcome() override {}
    void showSuccessToast(QWidget*, const QString&) override {}
    void setCurrentSystemName(const QString&) override {}

private:
    RootFrameState m_frame;
    IdleSignIn* m_signIn;
};

QCoro::Task<> startApplication()
{
    co_await runApplication(
        LocalStore::defaultPath(), [](QWidget* frame) { setHostContent(frame); }, [] { removeSplash(); },
        [](ProviderScope& scope, QObject* parent) -> RootModel* {
            return new StartupRootModel(scope.read(startupStateProvider), parent);
        });
}

} // namespace

// The application's entry, run by the host once its window exists. Start-up goes on in the event
// loop; the host shows the window when the splash is released.
extern "C" __attribute__((visibility("default"))) int orvex_app_main(const OrvexHostApi* api)
{
    if (!api || api->version != ORVEX_HOST_API_VERSION || !api->setContent || !api->firstFrameReady)
        return 1;
    setHostApi(api);
    setDataFolder(QString::fromUtf8(api->dataFolder));
    setPluginRegistry(static_cast<PluginRegistry*>(api->pluginRegistry));
    installTestHookFromEnvironment();
    startApplication();
    return 0;
}
