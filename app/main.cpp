#include "app/base/deployment.h"
#include "app/base/detach.h"
#include "app/net/backend_client.h"
#include "app/platform/host_api.h"
#include "app/platform/host_bridge.h"
#include "app/platform/plugin_registry.h"
#include "app/session/local_store.h"
#include "app/session/startup_providers.h"
#include "app/shell/app_start.h"
#include "app/shell/controller_root_model.h"
#ifdef ORVEX_WITH_TEST_HOOK
#include "app/shell/test_hook/test_hook.h"
#endif

#include <QCoreApplication>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

QCoro::Task<> startApplication()
{
    // Awaited from a local: GCC 12 destroys temporaries of a co_await expression twice.
    auto running = runApplication(
        LocalStore::defaultPath(), [](QWidget* frame) { setHostContent(frame); }, [] { removeSplash(); },
        [](ProviderScope& scope, QObject* parent) -> RootModel* { return new ControllerRootModel(scope, parent); });
    co_await std::move(running);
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
#ifdef ORVEX_WITH_TEST_HOOK
    // Only the end-to-end tests' build of the program has the hook (tests/e2e).
    installTestHookFromEnvironment();
#endif
    if (const QString probeHost = deploymentSettings().probeHost; !probeHost.isEmpty())
        setProbeHost(probeHost);
    detach(startApplication());
    return 0;
}
