#pragma once

#include "app/platform/host_api.h"
#include "app/platform/plugin_registry.h"
#include "host/engine_project.h"

#include <QLibrary>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace orvex {

// The engine: loads the application library of a project, hands it the arguments, the data
// folder and the plug-in registry, and runs its entry from the event loop. The library stays
// loaded until the process ends, since objects it made may outlive the engine.
class Engine
{
public:
    // Loads the library; check isLoaded() and errorString().
    explicit Engine(const EngineProject& project);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bool isLoaded() const { return m_entry != nullptr; }
    QString errorString() const { return m_error; }

    PluginRegistry& registry() { return m_registry; }
    PluginRegistrar registrarFor(const char* name) { return m_registry.registrarFor(name); }

    // Runs once, after the application's first frame; set again, it replaces the earlier one.
    void setNextFrameCallback(std::function<void()> callback);
    // Where the application's root widget goes.
    void setView(QWidget* view) { m_view = view; }
    // Starts the application's entry (once) from the event loop.
    void run();

private:
    static void setContentThunk(void* host, void* rootWidget);
    static void firstFrameThunk(void* host);
    void frameReady();

    QLibrary m_library;
    OrvexAppMainFunction m_entry = nullptr;
    QString m_error;
    QByteArray m_dataFolder;
    std::vector<std::string> m_arguments;
    std::vector<const char*> m_argumentPointers;
    PluginRegistry m_registry;
    OrvexHostApi m_api{};
    QPointer<QWidget> m_view;
    std::function<void()> m_nextFrame;
    bool m_frameReady = false;
    bool m_started = false;
};

// The engine with its view, the widget that shows the application and becomes the window's
// content. Releasing the controller ends the view and then the engine.
class ViewController
{
public:
    ViewController(QSize physicalSize, const EngineProject& project);
    ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // None when the application library could not be loaded.
    Engine* engine() { return m_engine && m_engine->isLoaded() ? m_engine.get() : nullptr; }
    QWidget* view() const { return m_view; }
    // Draws a frame of the view; the first one starts the application.
    void forceRedraw();

private:
    std::unique_ptr<Engine> m_engine;
    QPointer<QWidget> m_view;
};

} // namespace orvex
