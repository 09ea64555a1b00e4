#include "host/windows_only.h"

#include "host/engine_project.h"

#include <QWidget>

#ifdef Q_OS_WIN
#include <dwmapi.h>
#include <io.h>
#include <objbase.h>
#include <shellapi.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#endif

namespace orvex {

#ifdef Q_OS_WIN

namespace {

void attachConsole()
{
    // Fails when the process already has a console; the streams then stay as they are.
    if (!::AllocConsole())
        return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

} // namespace

void prepareConsole()
{
    // Started from a terminal, the program joins that console. Otherwise it runs without one,
    // unless a debugger is present.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent())
        attachConsole();
}

void initializeCom()
{
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void uninitializeCom()
{
    ::CoUninitialize();
}

void updateTitleBarTheme(QWidget* window)
{
    DWORD light = 0;
    DWORD size = sizeof(light);
    const LSTATUS status
        = ::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
            L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    // Without a readable setting the title bar keeps its current look.
    if (status != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0 ? TRUE : FALSE;
    constexpr DWORD kUseImmersiveDarkMode = 20;
    ::DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), kUseImmersiveDarkMode, &dark, sizeof(dark));
}

// The narrow argv is ignored in favour of the system's UTF-16 command line, which does not depend
// on the code page.
std::vector<std::string> commandLineArguments(int, char**)
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!argv)
        return arguments;
    // Index 0 is the program path. Text with an unpaired surrogate becomes an empty argument, so
    // the later ones keep their positions.
    for (int i = 1; i < count; ++i)
        arguments.push_back(utf8FromUtf16(reinterpret_cast<const char16_t*>(argv[i])));
    ::LocalFree(argv);
    return arguments;
}

#else

void prepareConsole() { }
void initializeCom() { }
void uninitializeCom() { }
void updateTitleBarTheme(QWidget*) { }

#endif

} // namespace orvex
