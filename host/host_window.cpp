/*
 * Ties the engine's life to the window's. onCreate() builds the ViewController, registers the
 * plug-ins, attaches the view and only then asks for a redraw, so the registry is filled before
 * the application's entry runs. The window stays hidden until the first-frame callback shows it
 * and queues the optional close and the icon.
 */
#include "host/host_window.h"

#include "plugins/registration.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace orvex {

void registerPlugins(PluginRegistry& engine)
{
    using Entry = void (*)(PluginRegistrar&);
    static constexpr Entry kEntries[] = {
        registerFileSelectionPlugin,
        registerFirebaseAuthPlugin,
        registerFirebaseCorePlugin,
        registerSecureStoragePlugin,
        registerTimeZonePlugin,
        registerGeolocationPlugin,
        registerPrintingPlugin,
        registerSharingPlugin,
        registerUrlLauncherPlugin,
        registerNotificationsPlugin,
    };
    // This compares the counts only; entry i is registered under name i, so both lists must be
    // changed in step.
    static_assert(std::size(kEntries) == std::size(kPluginOrder));
    for (size_t i = 0; i < std::size(kEntries); ++i) {
        PluginRegistrar registrar = engine.registrarFor(kPluginOrder[i]);
        kEntries[i](registrar);
    }
}

HostWindow::HostWindow(const EngineProject& project) : m_project(project) { }

void HostWindow::setIconAfterFirstFrame(const QString& path)
{
    m_icon = std::async(std::launch::async, [path] {
        QImage image(path);
        // In the pixel format of a pixmap, so that making one on the UI thread copies nothing.
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        return image;
    });
}

HostWindow::~HostWindow()
{
    // Released here because the base destructor's destroy() no longer reaches this class's
    // onDestroy().
    m_viewController.reset();
}

bool HostWindow::onCreate()
{
    if (!Win32Window::onCreate())
        return false;
    const QRect client = clientRect();
    const qreal dpr = windowHandle() ? windowHandle()->devicePixelRatioF() : 1.0;
    // The view starts in device pixels: a 480 x 900 client area at ratio 1.5 gives 720 x 1350.
    // attachContent() then sets it to the client rectangle.
    m_viewController = std::make_unique<ViewController>((QSizeF(client.size()) * dpr).toSize(), m_project);
    Engine* engine = m_viewController->engine();
    if (!engine || !m_viewController->view())
        return false;

    registerPlugins(engine->registry());
    attachContent(m_viewController->view());
    engine->setNextFrameCallback([this] {
        show();
        if (m_closeAfterFirstFrame)
            QTimer::singleShot(0, windowHandle(), [window = windowHandle()] { window->close(); });
        if (m_icon.valid()) {
            QTimer::singleShot(0, windowHandle(), [this] {
                // get() below leaves the future invalid, so a second queued call stops here. If
                // decoding is still going on, get() waits for it.
                if (!m_icon.valid())
                    return;
                if (QImage image = m_icon.get(); !image.isNull())
                    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(std::move(image))));
            });
        }
    });
    m_viewController->forceRedraw();
    return true;
}

void HostWindow::onDestroy()
{
    // Moved out first, so m_viewController is already empty while the view is being torn down.
    if (auto controller = std::move(m_viewController))
        controller.reset();
    Win32Window::onDestroy();
}

} // namespace orvex
