#include "host/host_window.h"
#include "host/windows_only.h"

#include <QApplication>
#include <QFontDatabase>
#include <QThread>

#ifdef Q_OS_LINUX
#include <dlfcn.h>

#include <filesystem>
#include <thread>
#include <utility>
#endif

#include <QWidget>
#include <memory>

using namespace orvex;

namespace {

// Reads the system's fonts in a worker while the application loads: that first scan is the
// longest single step before the first frame, and the font database may be filled from any
// thread. The platform's database object is made first, so the two threads never race to make
// it; the worker is waited for before the application goes, however early that is.
class FontScan
{
public:
    FontScan() : m_worker(QThread::create([] { QFontDatabase::families(); }))
    {
        QFontDatabase::standardSizes();
        m_worker->start();
    }
    ~FontScan() { m_worker->wait(); }
    FontScan(const FontScan&) = delete;
    FontScan& operator=(const FontScan&) = delete;

private:
    std::unique_ptr<QThread> m_worker;
};

#ifdef Q_OS_LINUX
// Loads the application library in a worker while the toolkit starts: mapping and linking it is
// a good part of the time before the first frame. The engine's own load then finds it loaded;
// this handle only goes once the engine holds its own.
class LibraryPreload
{
public:
    LibraryPreload()
        : m_worker([this] {
              std::error_code error;
              const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
              if (!error)
                  m_handle = ::dlopen((program.parent_path() / "data" / "app.so").c_str(), RTLD_LAZY | RTLD_LOCAL);
          })
    { }
    ~LibraryPreload() { release(); }
    LibraryPreload(const LibraryPreload&) = delete;
    LibraryPreload& operator=(const LibraryPreload&) = delete;

    void release()
    {
        if (m_worker.joinable())
            m_worker.join();
        if (m_handle)
            ::dlclose(std::exchange(m_handle, nullptr));
    }

private:
    void* m_handle = nullptr;
    std::thread m_worker;
};
#endif

} // namespace

int main(int argc, char** argv)
{
    prepareConsole();
    initializeCom();
#ifdef Q_OS_LINUX
    LibraryPreload preload;
#endif

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvex Pro"));
    QApplication::setOrganizationName(QStringLiteral("Orvex"));
    QApplication::setApplicationVersion(QStringLiteral(ORVEX_VERSION));
    application.setProperty("orvexBuild", QStringLiteral(ORVEX_BUILD_NUMBER));
    // The window's destruction ends the loop, not the last window closing (dialogs come and go).
    QApplication::setQuitOnLastWindowClosed(false);
    const FontScan fontScan;

    EngineProject project(QStringLiteral("data"));
    project.setEntryArguments(commandLineArguments(argc, argv));

    HostWindow window(project);
    window.setCloseAfterFirstFrame(qEnvironmentVariableIntValue("ORVEX_CLOSE_AFTER_FIRST_FRAME") == 1);
    window.setIconAfterFirstFrame(QStringLiteral(":/assets/images/clean_logo.png"));
    if (!window.create(QStringLiteral("Orvex Pro"), kHostWindowSize))
        return 1;
    window.setQuitOnDestroy(true);
#ifdef Q_OS_LINUX
    preload.release();
#endif

    QApplication::exec();
    uninitializeCom();
    return 0;
}
