/*
 * Resolves the application's entry from its library and starts it with a table of pointers and
 * callbacks. The Engine constructor fills that table only once the entry is found; ViewController
 * then gives the engine an empty view, and forceRedraw() queues run() on the event loop. Through
 * the table the application can hand over its root widget, which lands in the view's layout, and
 * report its first frame, which fires the stored callback. Both static thunks get their engine
 * back from the `host` pointer.
 */
#include "host/engine.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace orvex {

namespace {

// Relative paths of the project are relative to the program's folder, not the working directory.
QString resolved(const QString& path)
{
    if (QDir::isAbsolutePath(path))
        return path;
    // For a program in /opt/orvex, "data/app.so" becomes /opt/orvex/data/app.so.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(path);
}

} // namespace

Engine::Engine(const EngineProject& project)
{
    const QString libraryPath = resolved(project.appLibraryPath);
    m_dataFolder = QFileInfo(libraryPath).absolutePath().toUtf8();
    m_arguments = project.entryArguments;
    // The pointers refer into the strings of m_arguments, so that vector must be complete before
    // this loop and stay unchanged afterwards.
    for (const std::string& argument : m_arguments)
        m_argumentPointers.push_back(argument.c_str());

    if (!QFileInfo::exists(libraryPath)) {
        m_error = u"the application library is missing: " + libraryPath;
        qWarning().noquote() << "engine:" << m_error;
        return;
    }
    m_library.setFileName(libraryPath);
    // An empty entryPoint selects the default symbol.
    const char* symbol = project.entryPoint.empty() ? ORVEX_APP_MAIN_SYMBOL : project.entryPoint.c_str();
    m_entry = reinterpret_cast<OrvexAppMainFunction>(m_library.resolve(symbol));
    if (!m_entry) {
        m_error = m_library.errorString();
        qWarning().noquote() << "engine: cannot start" << libraryPath << "-" << m_error;
        return;
    }

    // The table borrows members of this object, so the engine must stay at one address while the
    // application uses it.
    m_api.version = ORVEX_HOST_API_VERSION;
    m_api.argumentCount = int32_t(m_argumentPointers.size());
    m_api.arguments = m_argumentPointers.data();
    m_api.dataFolder = m_dataFolder.constData();
    m_api.pluginRegistry = &m_registry;
    m_api.host = this;
    m_api.setContent = &Engine::setContentThunk;
    m_api.firstFrameReady = &Engine::firstFrameThunk;
}

void Engine::setNextFrameCallback(std::function<void()> callback)
{
    m_nextFrame = std::move(callback);
    // When the first frame has already been reported, the callback runs at once, inside this call.
    if (m_frameReady)
        frameReady();
}

void Engine::run()
{
    if (!m_entry || m_started)
        return;
    // Set before the entry is called, so a nested or later run() returns early.
    m_started = true;
    const int result = m_entry(&m_api);
    if (result != 0)
        qWarning() << "engine: the application's entry failed with" << result;
}

void Engine::setContentThunk(void* host, void* rootWidget)
{
    auto* engine = static_cast<Engine*>(host);
    auto* root = static_cast<QWidget*>(rootWidget);
    if (!engine->m_view || !root)
        return;
    // One root at a time: an earlier one goes.
    QLayout* layout = engine->m_view->layout();
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately. Passing the current root again just takes it out and adds it back.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget(); old && old != root)
            old->deleteLater();
        delete item;
    }
    layout->addWidget(root);
    root->show();
    root->setFocus();
}

void Engine::firstFrameThunk(void* host)
{
    static_cast<Engine*>(host)->frameReady();
}

void Engine::frameReady()
{
    m_frameReady = true;
    // Emptied before the call, so each callback runs once and may itself install a successor.
    if (auto callback = std::exchange(m_nextFrame, nullptr))
        callback();
}

ViewController::ViewController(QSize physicalSize, const EngineProject& project)
    : m_engine(std::make_unique<Engine>(project))
{
    if (!m_engine->isLoaded())
        return;
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("engineView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view->resize(physicalSize);
    m_view = view;
    m_engine->setView(view);
}

ViewController::~ViewController()
{
    // The application's widgets go before the engine and its plug-ins.
    delete m_view.data();
    // With the view gone first, the queued start in forceRedraw(), which has the view as its
    // context, can no longer reach a deleted engine.
    m_engine.reset();
}

void ViewController::forceRedraw()
{
    if (!m_view)
        return;
    m_view->update();
    // The entry runs from the event loop, once the host has finished setting the window up.
    QTimer::singleShot(0, m_view, [engine = m_engine.get()] { engine->run(); });
}

} // namespace orvex
