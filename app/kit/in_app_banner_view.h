#pragma once

#include "app/kit/icons.h"
#include "app/kit/overlay_host.h"
#include "app/kit/value_animation.h"
#include "app/kit/velocity_tracker.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

class QPainter;

namespace orvex {

class InAppBanner;

// What one top banner shows. Texts are drawn as plain text.
struct InAppBannerContent
{
    QString title;
    QString body; // shown only when it is not blank
    QString actionLabel;
    Icon icon = Icon::checkCircle;
    QColor color; // invalid: the theme's green
};

// The ring of a banner's five-second countdown at one point of it: the seconds left inside an
// emptying ring, with the icon fading in over the last half second.
struct BannerCountdownRing
{
    static constexpr qreal kSize = 40;

    qreal progress = 0; // 0..1 of the countdown
    Icon icon = Icon::checkCircle;
    QColor color;

    // 5, 4, 3, 2, 1 as the seconds pass; 0 at the very end.
    int remaining() const;
    qreal numberOpacity() const;
    qreal iconOpacity() const { return 1 - numberOpacity(); }
    void paint(QPainter& painter, const QRectF& rect) const;
};

// The amber undo button of a banner.
struct BannerUndoButton
{
    QString label;

    QSizeF size() const;
    void paint(QPainter& painter, const QRectF& rect, bool pressed, Qt::LayoutDirection direction) const;
};

// One banner over the top of the window: it slides in, counts five seconds down and closes with
// `onDismiss`, or with `onUndo` when its button is tapped; an upward swipe closes it with
// `onDismiss` too. It runs one of the two exactly once and never removes itself: that is left to
// whoever inserted it.
class InAppBannerView final : public OverlayEntry
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kEnterDuration{340};
    static constexpr std::chrono::milliseconds kExitDuration{200};
    static constexpr std::chrono::milliseconds kExitFallback{280};
    static constexpr std::chrono::milliseconds kCountdown{5000};
    static constexpr qreal kSwipeVelocity = -140;
    static constexpr int kSideMargin = 14;
    static constexpr int kTopMargin = 6;

    InAppBannerView(InAppBannerContent content, std::function<void()> onUndo, std::function<void()> onDismiss,
        QWidget* parent = nullptr);

    const InAppBannerContent& content() const { return m_content; }
    QColor color() const;
    bool isClosing() const { return m_closing; }
    // The entrance (0..1, back to 0 while closing) and the countdown (0..1).
    qreal entryValue() const { return m_entry.value(); }
    qreal countdownValue() const { return m_countdown.value(); }

    // The service took the banner off: neither callback may run any more.
    void dropCallbacks();

    QRect placementIn(const QRect& rootRect) const override;
    // Where the box, ring, texts and button sit when fully shown, in this widget's coordinates.
    QRectF boxRect() const;
    QRectF ringRect() const;
    QRectF textRect() const;
    QRectF undoButtonRect() const;
    // The body lines as drawn (none for a blank body), at most two, the last elided.
    QStringList bodyLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Outcome { undo, dismiss };
    void leave(Outcome outcome);
    void finish(Outcome outcome);
    qreal eased() const;
    QTransform boxTransform() const;
    qreal textWidthFor(qreal boxWidth) const;
    QStringList bodyLinesFor(qreal boxWidth) const;
    qreal boxHeightFor(qreal boxWidth) const;

    InAppBannerContent m_content;
    std::function<void()> m_onUndo;
    std::function<void()> m_onDismiss;
    ValueAnimation m_entry;
    ValueAnimation m_countdown;
    bool m_started = false;
    bool m_closing = false;

    QPointF m_pressPos;
    bool m_pressed = false;
    bool m_dragged = false;
    bool m_buttonDown = false;
    VelocityTracker m_tracker;
    mutable QStringList m_wrapped;
    mutable qreal m_wrappedWidth = -1;
    mutable Qt::LayoutDirection m_wrappedDirection = Qt::LayoutDirectionAuto;
};

// The widget side of the one top banner, bound to a window's overlay. Banners go into the
// overlay's banner layer through the logic host (`InAppBanner`), which keeps the key, the dismiss
// callback and the 5.9 s timer; every banner shown plays a light haptic. It lives as long as the
// overlay host it is bound to.
class InAppBannerPresenter final : public QObject
{
    Q_OBJECT
public:
    // The presenter installed last, while it is alive; nullptr before one is installed.
    static InAppBannerPresenter* current();

    OverlayHost* overlay() const { return m_overlay; }
    InAppBanner& banner() const { return m_banner; }
    // The banner on screen when it is one of this presenter's.
    InAppBannerView* currentView() const;

    // Shows `content` keyed by `key`: nothing when that key is on screen; otherwise the banner on
    // screen is dismissed first. `onUndo` runs on the button; `onDismiss` runs when the banner
    // goes any other way (countdown, swipe, timer, replaced, application hidden), and at once
    // when the overlay is gone.
    void show(
        const QString& key, InAppBannerContent content, std::function<void()> onUndo, std::function<void()> onDismiss);

private:
    friend InAppBannerPresenter* installInAppBannerHost(OverlayHost* overlay, InAppBanner& banner);
    InAppBannerPresenter(OverlayHost* overlay, InAppBanner& banner);

    QPointer<OverlayHost> m_overlay;
    InAppBanner& m_banner;
};

// Binds `banner` to the window's overlay host; the application's entry calls it once, after the
// root has its OverlayHost. Installing on the same overlay again returns the same presenter; on
// another overlay the new one replaces the old. nullptr when `overlay` is null.
InAppBannerPresenter* installInAppBannerHost(OverlayHost* overlay, InAppBanner& banner);

// Shows a banner through the installed presenter; without one (no window yet) nothing is shown
// and `onDismiss` runs at once.
void showInAppBanner(
    const QString& key, InAppBannerContent content, std::function<void()> onUndo, std::function<void()> onDismiss);

// The undo banner of the debt screens: the title, the body and the button "undo_short".
void showUndoBanner(const QString& body, const QString& key, const QString& title, std::function<void()> onDismiss,
    std::function<void()> onUndo, Icon icon = Icon::checkCircle, QColor color = QColor());

} // namespace orvex
