#include "host/host_window.h"
#include "host/windows_only.h"

#include <QApplication>
#include <QFontDatabase>
#include <QThread>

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

} // namespace

int main(int argc, char** argv)
{
    prepareConsole();
    initializeCom();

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

    QApplication::exec();
    uninitializeCom();
    return 0;
}
