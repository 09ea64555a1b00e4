/*
 * Creates, places and tears down the top-level window, and translates Qt events into HostMessage
 * values. NativeWindow::event() lets Qt process an event first and then passes the message to the
 * owner's messageHandler(), which resizes or focuses the content, updates the minimum size or
 * destroys the window. Sizes are computed in physical pixels and converted back to Qt's logical
 * ones before use. The m_dispatching flag links event() and destroy(): it decides whether the
 * native window is deleted at once or later.
 */
#include "host/win32_window.h"

#include "host/windows_only.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <utility>

namespace orvex {

namespace {

int g_liveWindowCount = 0;

// Qt places widgets in logical pixels; a screen's top-left corner is the same in both systems.
QRect toPhysical(const QRect& logical, const QScreen* screen)
{
    const double dpr = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    // Only the offset from the screen's corner is scaled. With the corner at (1920, 0) and ratio
    // 1.5, logical (2020, 40) becomes (2070, 60).
    const QPointF topLeft = QPointF(origin) + QPointF(logical.topLeft() - origin) * dpr;
    return QRect(topLeft.toPoint(), (QSizeF(logical.size()) * dpr).toSize());
}

QRect toLogical(const QRect& physical, const QScreen* screen)
{
    const double dpr = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    const QPointF topLeft = QPointF(origin) + QPointF(physical.topLeft() - origin) / dpr;
    return QRect(topLeft.toPoint(), (QSizeF(physical.size()) / dpr).toSize());
}

} // namespace

// The native window: turns Qt's events into the host's messages.
class NativeWindow final : public QWidget
{
public:
    // Closing must not delete the widget, since destroy() does that itself.
    explicit NativeWindow(Win32Window* owner) : m_owner(owner) { setAttribute(Qt::WA_DeleteOnClose, false); }

protected:
    bool event(QEvent* event) override
    {
        std::optional<HostMessage> message;
        switch (event->type()) {
        case QEvent::Close:
            message = HostMessage::Destroy;
            break;
        case QEvent::Resize:
            message = HostMessage::Size;
            break;
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            message = HostMessage::Activate;
            break;
        case QEvent::ScreenChangeInternal:
            message = HostMessage::DpiChanged;
            break;
        case QEvent::ThemeChange:
            message = HostMessage::ThemeChanged;
            break;
        default:
            break;
        }
        const bool result = QWidget::event(event);
        if (message && m_owner) {
            // Handlers nest (closing hides and deactivates): only the outermost may end the dispatch.
            const bool outer = std::exchange(m_owner->m_dispatching, true);
            // The owner is used again after this call, so a handler must not delete the
            // Win32Window.
            m_owner->messageHandler(*message);
            m_owner->m_dispatching = outer;
        }
        return result;
    }

private:
    Win32Window* m_owner;
};

QRect hostWindowRect(const QRect& availableArea, unsigned dpi, QSize logicalSize)
{
    const double scale = scaleForDpi(dpi);
    const int width = int(logicalSize.width() * scale);
    const int height = int(logicalSize.height() * scale);
    // In an area of 1920 x 1040 at (0, 0), a 480 x 900 window at 96 DPI lands at (720, 70). At 144
    // DPI it is 720 x 1350, so the vertical offset of -155 is clamped to 0 and x is 600.
    const int x = availableArea.x() + std::max(0, (availableArea.width() - width) / 2);
    const int y = availableArea.y() + std::max(0, (availableArea.height() - height) / 2);
    return QRect(x, y, width, height);
}

QSize minimumTrackingSize(unsigned dpi, QSize logicalMinimum)
{
    const double scale = scaleForDpi(dpi);
    return QSize(int(logicalMinimum.width() * scale), int(logicalMinimum.height() * scale));
}

unsigned dpiOfScreen(const QScreen* screen)
{
    // A ratio of 1.25 gives 120; no screen counts as 96.
    return screen ? unsigned(qRound(96.0 * screen->devicePixelRatio())) : 96U;
}

Win32Window::Win32Window()
{
    ++g_liveWindowCount;
}

Win32Window::~Win32Window()
{
    --g_liveWindowCount;
    // A derived class is already gone here, so its onDestroy() is not called; it must release its
    // own things in its destructor.
    destroy();
}

int Win32Window::liveWindowCount()
{
    return g_liveWindowCount;
}

bool Win32Window::create(const QString& title, QSize logicalSize)
{
    // Calling create() again replaces the earlier window.
    destroy();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;

    const unsigned dpi = dpiOfScreen(screen);
    const QRect physical = hostWindowRect(toPhysical(screen->availableGeometry(), screen), dpi, logicalSize);
    auto* window = new NativeWindow(this);
    window->setWindowTitle(title);
    window->setGeometry(toLogical(physical, screen));
    // Stored before onCreate(), which needs windowHandle() and clientRect(). If onCreate() fails,
    // the window stays until destroy() or the destructor.
    m_window = window;
    applyMinimumSize();
    updateTitleBarTheme(window);
    return onCreate();
}

void Win32Window::applyMinimumSize()
{
    if (!m_window)
        return;
    QScreen* screen = m_window->screen();
    const unsigned dpi = dpiOfScreen(screen);
    const QSize physical = minimumTrackingSize(dpi);
    // Qt wants logical pixels: at 120 DPI the minimum of 380 x 600 is 475 x 750 physical, and
    // dividing by 1.25 gives 380 x 600 again.
    m_window->setMinimumSize((QSizeF(physical) / scaleForDpi(dpi)).toSize());
}

void Win32Window::destroy()
{
    // Runs while the window still exists, so an override can release content that is a child of
    // it. It also runs when there is no window, as on the first create(), so overrides must cope
    // with that.
    onDestroy();
    if (QWidget* window = m_window) {
        // Cleared before hide(), whose events can come back into messageHandler(); a nested
        // destroy() then finds no window to delete.
        m_window = nullptr;
        window->hide();
        // Inside the window's own event handler it must outlive the handler.
        if (m_dispatching)
            window->deleteLater();
        else
            delete window;
    }
}

bool Win32Window::show()
{
    if (!m_window)
        return false;
    m_window->showNormal();
    return true;
}

void Win32Window::attachContent(QWidget* content)
{
    m_content = content;
    if (!m_window || !content)
        return;
    // setParent() hides a widget, hence the show() below.
    content->setParent(m_window);
    content->setGeometry(clientRect());
    content->show();
    content->setFocus();
}

QRect Win32Window::clientRect() const
{
    return m_window ? m_window->rect() : QRect();
}

bool Win32Window::messageHandler(HostMessage message)
{
    switch (message) {
    case HostMessage::Destroy:
        destroy();
        // Quitting comes after the teardown, and only for windows that asked for it through
        // setQuitOnDestroy().
        if (m_quitOnDestroy)
            QCoreApplication::quit();
        return true;
    case HostMessage::Size:
        if (m_content)
            m_content->setGeometry(clientRect());
        return true;
    case HostMessage::Activate:
        if (m_content)
            m_content->setFocus();
        return true;
    case HostMessage::DpiChanged:
        // Qt keeps the logical size across screens, which is the rectangle the system suggests;
        // only the minimum follows the new DPI.
        applyMinimumSize();
        return true;
    case HostMessage::ThemeChanged:
        if (m_window)
            updateTitleBarTheme(m_window);
        return true;
    }
    return false;
}

} // namespace orvex
