#include "host/host_window.h"
#include "host/windows_only.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>

using namespace orvex;

int main(int argc, char** argv)
{
    prepareConsole();
    initializeCom();

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvex Pro"));
    QApplication::setOrganizationName(QStringLiteral("Orvex"));
    QApplication::setApplicationVersion(QStringLiteral(ORVEX_VERSION));
    application.setProperty("orvexBuild", QStringLiteral(ORVEX_BUILD_NUMBER));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/images/clean_logo.png")));
    // The window's destruction ends the loop, not the last window closing (dialogs come and go).
    QApplication::setQuitOnLastWindowClosed(false);

    EngineProject project(QStringLiteral("data"));
    project.setEntryArguments(commandLineArguments(argc, argv));

    HostWindow window(project);
    window.setCloseAfterFirstFrame(qEnvironmentVariableIntValue("ORVEX_CLOSE_AFTER_FIRST_FRAME") == 1);
    if (!window.create(QStringLiteral("Orvex Pro"), kHostWindowSize))
        return 1;
    window.setQuitOnDestroy(true);

    QApplication::exec();
    uninitializeCom();
    return 0;
}
