#include "app/base/data_workers.h"
#include "app/base/deployment.h"
#include "app/base/detach.h"
#include "app/base/in_app_banner.h"
#include "app/net/backend_client.h"
#include "app/platform/host_api.h"
#include "app/platform/host_bridge.h"
#include "app/platform/plugin_registry.h"
#include "app/session/local_store.h"
#include "app/session/startup_providers.h"
#include "app/shell/app_start.h"
#include "app/shell/controller_root_model.h"
#include "app/store/prefs_store.h"
#ifdef ORVEX_WITH_TEST_HOOK
#include "app/shell/test_hook/test_hook.h"
#endif

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThreadPool>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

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

#ifdef Q_OS_UNIX
int g_quitPipe[2] = {-1, -1};

// SIGTERM and SIGINT end the run as closing the window does: the event loop quits, and what the
// store still has to write is written first. The handler only wakes the loop.
void installQuitSignals()
{
    if (::pipe2(g_quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_quitPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte;
        while (::read(g_quitPipe[0], &byte, 1) > 0) { }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = [](int) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(g_quitPipe[1], &byte, 1);
    };
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
#endif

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
    // However the run ends (window closed, SIGTERM), pending writes reach the disk first.
    // A banner still counting down commits first, so its operation is sent or at least queued;
    // workers still reading or merging caches finish then: their code lives in this library.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
        InAppBanner::instance().dismiss();
        // An operation the disk refused is sent now or lost: its request gets a few seconds.
        endLingeringSession(std::chrono::seconds(8));
        QThreadPool::globalInstance()->waitForDone();
        dataWorkers().waitForDone();
        LocalStore::finishBackgroundWrites();
        PrefsStore::flushAll();
    });
#ifdef Q_OS_UNIX
    installQuitSignals();
#endif
    if (const QString probeHost = deploymentSettings().probeHost; !probeHost.isEmpty())
        setProbeHost(probeHost);
    detach(startApplication());
    return 0;
}
