#pragma once

#include "host/engine.h"
#include "host/engine_project.h"
#include "host/win32_window.h"

#include <QImage>

#include <future>
#include <memory>

namespace orvex {

class PluginRegistry;

// The ten platform plug-ins in the order the host registers them.
inline constexpr const char* kPluginOrder[] = {
    "file_selection",
    "firebase_auth",
    "firebase_core",
    "secure_storage",
    "time_zone",
    "geolocation",
    "printing",
    "sharing",
    "url_launching",
    "notifications",
};

// Registers the desktop plug-ins with the engine's registry, in kPluginOrder.
void registerPlugins(PluginRegistry& engine);

// The host window bound to the engine: creates the view for the project, registers the plug-ins,
// shows the application's view as its content and shows itself after the first frame.
class HostWindow final : public Win32Window
{
public:
    explicit HostWindow(const EngineProject& project);
    ~HostWindow() override;

    const EngineProject& project() const { return m_project; }
    // Closes the window right after its first frame (a smoke test of the whole start-up).
    void setCloseAfterFirstFrame(bool close) { m_closeAfterFirstFrame = close; }
    // The application's window icon: decoded beside the start-up and set once the first frame is
    // on screen (the taskbar can wait a moment, the window's first picture should not).
    void setIconAfterFirstFrame(const QString& path);

protected:
    bool onCreate() override;
    void onDestroy() override;

private:
    EngineProject m_project;
    std::unique_ptr<ViewController> m_viewController;
    bool m_closeAfterFirstFrame = false;
    std::future<QImage> m_icon;
};

} // namespace orvex
