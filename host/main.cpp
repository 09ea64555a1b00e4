#include "host/host_window.h"
#include "host/windows_only.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

#include <functional>
#include <thread>
#include <utility>

#ifdef Q_OS_LINUX
#include <dlfcn.h>

#include <filesystem>
#endif

using namespace orvex;

namespace {

// A piece of start-up run beside the main thread, waited for before the program goes, however
// early that is.
class StartupWorker
{
public:
    explicit StartupWorker(std::function<void()> work) : m_thread(std::move(work)) { }
    ~StartupWorker() { wait(); }
    StartupWorker(const StartupWorker&) = delete;
    StartupWorker& operator=(const StartupWorker&) = delete;

    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

#ifdef Q_OS_LINUX
// The application library, loaded while the toolkit starts: mapping and linking it is a good part
// of the time before the first frame, and the engine's own load then finds it loaded.
void* preloadApplicationLibrary()
{
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return nullptr;
    return ::dlopen((program.parent_path() / "data" / "app.so").c_str(), RTLD_LAZY | RTLD_LOCAL);
}
#endif

} // namespace

int main(int argc, char** argv)
{
    prepareConsole();
    initializeCom();
#ifdef Q_OS_LINUX
    void* preloaded = nullptr;
    StartupWorker preload([&preloaded] { preloaded = preloadApplicationLibrary(); });
#endif

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvex Pro"));
    QApplication::setOrganizationName(QStringLiteral("Orvex"));
    QApplication::setApplicationVersion(QStringLiteral(ORVEX_VERSION));
    application.setProperty("orvexBuild", QStringLiteral(ORVEX_BUILD_NUMBER));
    // The window's destruction ends the loop, not the last window closing (dialogs come and go).
    QApplication::setQuitOnLastWindowClosed(false);
    // The system's fonts are read while the application loads: that first scan is the longest single
    // step before the first frame, and the font database may be filled from any thread. The
    // platform's database object is made here first, so the two threads never race to make it.
    QFontDatabase::standardSizes();
    StartupWorker fontScan([] { QFontDatabase::families(); });

    EngineProject project(QStringLiteral("data"));
    project.setEntryArguments(commandLineArguments(argc, argv));

    HostWindow window(project);
    window.setCloseAfterFirstFrame(qEnvironmentVariableIntValue("ORVEX_CLOSE_AFTER_FIRST_FRAME") == 1);
    window.setIconAfterFirstFrame(QStringLiteral(":/assets/images/clean_logo.png"));
    if (!window.create(QStringLiteral("Orvex Pro"), kHostWindowSize))
        return 1;
    window.setQuitOnDestroy(true);
#ifdef Q_OS_LINUX
    // The engine holds the library now; this handle can go.
    preload.wait();
    if (preloaded)
        ::dlclose(preloaded);
#endif

    QApplication::exec();
    uninitializeCom();
    return 0;
}
