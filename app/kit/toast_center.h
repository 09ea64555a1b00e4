#pragma once

#include "app/base/enums.h"
#include "app/base/notice.h"
#include "app/kit/overlay_host.h"
#include "app/kit/value_animation.h"
#include "app/kit/velocity_tracker.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace orvex {

// Shows `text` (trimmed) as a toast of `type` at the top of the window, replacing the toast on
// screen. Blank texts show nothing. Never fails.
void showToast(const QString& text, ToastType type = ToastType::success);

// Shows a non-quiet, non-blank text as a success toast; otherwise nothing.
void showNoticeToast(const QString& text, bool quiet = false);

// What the listener of the controller's notice stream does with one notice: the light impact when
// it asks for one, then its text as a toast unless it is quiet or blank.
void presentNotice(const Notice& notice);

// One toast on screen: the card sliding in from above, then leaving by itself, on a tap or on an
// upward flick.
class ToastView final : public OverlayEntry
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kEnterDuration{380};
    static constexpr std::chrono::milliseconds kExitDuration{240};
    static constexpr std::chrono::milliseconds kExitFallback{320};
    static constexpr qreal kFlickVelocity = -120;
    static constexpr int kSideMargin = 14;
    static constexpr int kTopMargin = 6;

    ToastView(QString text, ToastType type);
    ~ToastView() override;

    QString text() const { return m_text; }
    ToastType type() const { return m_type; }
    bool isDismissing() const { return m_dismissing; }
    bool isRemoved() const { return m_removed; }

    // Runs the exit, then removes the toast (emits `removed` once); at most once.
    void dismiss();

    QRect placementIn(const QRect& rootRect) const override;
    // Where the card sits when fully shown, in this widget's coordinates.
    QRectF cardRect() const;

    // The animated values at the driver's current point.
    qreal slide() const;
    qreal opacity() const;
    qreal scale() const;

signals:
    void removed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void remove();
    // The widget of the screen under `pos` (this view's coordinates), as if the toast were not there.
    QWidget* widgetBelow(QPointF pos);
    void forwardMouse(QWidget* target, QMouseEvent* event);
    qreal cardHeightFor(qreal cardWidth) const;
    void paintCard(QPainter& painter, const QRectF& card) const;

    QString m_text;
    ToastType m_type;
    ValueAnimation m_driver;
    bool m_started = false;
    bool m_reversing = false;
    bool m_dismissing = false;
    bool m_removed = false;
    QPointF m_pressPos;
    bool m_dragged = false;
    bool m_pressed = false;
    VelocityTracker m_tracker;
    // Receives the press that began outside the card, and the moves and release that follow it.
    QPointer<QWidget> m_forwardTo;
    mutable qreal m_measuredWidth = -1;
    mutable qreal m_measuredHeight = 0;
    // What the card's picture was drawn for.
    struct PictureLook
    {
        QSize size;
        qreal dpr = 0;
        QRgb surface = 0;
        QRgb text = 0;
        QRgb tone = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const PictureLook&) const = default;
    };
    QPixmap m_picture;
    PictureLook m_pictureLook;
};

// The single owner of the toast on screen and of its two timers.
class ToastCenter final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRemovalDelay{800};

    static ToastCenter& instance();

    // How long a toast of `type` stays before it leaves.
    static std::chrono::milliseconds visibleTime(ToastType type);

    void show(const QString& text, ToastType type);
    // Takes the toast on screen off at once, without its exit.
    void hide();

    ToastView* current() const { return m_current; }

signals:
    void toastShown(orvex::ToastView* view);

private:
    ToastCenter() = default;
    void cancelTimers();

    QPointer<ToastView> m_current;
    QPointer<OverlayHost> m_host;
    std::unique_ptr<QTimer> m_visibilityTimer;
    std::unique_ptr<QTimer> m_removalTimer;
};

} // namespace orvex
