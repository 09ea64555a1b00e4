#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QScreen;
class QWidget;

namespace orvex {

// The window size the host asks for, and the smallest it may become, in logical pixels.
inline constexpr QSize kHostWindowSize{480, 900};
inline constexpr QSize kHostWindowMinimumSize{380, 600};

// The scale of a DPI, 96 meaning 1.
constexpr double scaleForDpi(unsigned dpi)
{
    return double(dpi) / 96.0;
}

// The top-level window's rectangle in physical pixels: the logical size scaled by the DPI and
// centred on the available area of the screen. A window larger than the area keeps its size and
// starts at the area's top or left edge, so that its title bar stays on the screen.
QRect hostWindowRect(const QRect& availableArea, unsigned dpi, QSize logicalSize = kHostWindowSize);

// The smallest size the user can give the window, in physical pixels at `dpi`.
QSize minimumTrackingSize(unsigned dpi, QSize logicalMinimum = kHostWindowMinimumSize);

// The DPI of a screen as the window system reports it (96 times the device pixel ratio).
unsigned dpiOfScreen(const QScreen* screen);

// What the window system tells a host window.
enum class HostMessage {
    Destroy, // the window goes (closed by the user or destroyed)
    Size, // the client area changed size
    Activate, // the window was activated or deactivated
    DpiChanged, // the window moved to a screen of another DPI
    ThemeChanged, // the desktop's colours changed
};

// The program's top-level window: creation at a DPI-scaled size, the messages it reacts to, and
// one content widget that always fills its client area. Built on Qt, so the same code runs on
// every desktop; what only Windows has (the dark title bar) sits in windows_only.cpp.
class Win32Window
{
public:
    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window, hidden, on the primary screen; false when it cannot be made or
    // onCreate fails.
    bool create(const QString& title, QSize logicalSize = kHostWindowSize);
    void destroy();
    bool show();
    void setQuitOnDestroy(bool quit) { m_quitOnDestroy = quit; }
    // Makes `content` the child that fills the client area; the window does not own it.
    void attachContent(QWidget* content);
    // The client area in the window's own logical coordinates.
    QRect clientRect() const;
    QWidget* windowHandle() const { return m_window; }

    static int liveWindowCount();

    // Called by the window system for every message; gives true when it was handled.
    virtual bool messageHandler(HostMessage message);

protected:
    virtual bool onCreate() { return true; }
    virtual void onDestroy() { }

private:
    friend class NativeWindow;
    void applyMinimumSize();

    bool m_quitOnDestroy = false;
    bool m_dispatching = false;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_content;
};

} // namespace orvex
