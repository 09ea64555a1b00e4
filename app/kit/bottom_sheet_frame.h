#pragma once

#include "app/kit/value_animation.h"
#include "app/kit/velocity_tracker.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>

#include <optional>

class QMouseEvent;
class QTouchEvent;

namespace orvex {

// How tall a sheet stands, in fractions of the window's height: it opens at `initial` (0: as tall
// as its content needs, its scrolled part included, up to `max`) and a pull moves its top between
// `min` and `max`; pulled below `min` it leaves as any sheet does.
struct SheetExtent
{
    qreal initial = 0;
    qreal min = 0.5;
    qreal max = 0.92;
};

// The forms' and graph settings' sheet: opens at 86 % of the window, pulled between 45 % and 95 %.
inline constexpr SheetExtent kDragSheetExtent{0.86, 0.45, 0.95};

// The root of a modal bottom sheet: its background with rounded top corners, and a pull down on the
// whole sheet that closes it, by mouse or finger. The pull takes over only while the content is
// scrolled to its top, and while the sheet is pulled the content does not scroll.
class BottomSheetFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kDragStartDistance = 18;
    static constexpr qreal kCloseVelocity = 700;
    static constexpr std::chrono::milliseconds kSettleDuration{200};

    // An invalid colour means the theme's surface colour.
    explicit BottomSheetFrame(QColor background = {}, qreal cornerRadius = 22, QWidget* parent = nullptr);
    ~BottomSheetFrame() override;

    // Puts `content` in the sheet; `scrollArea` (inside the content, or the content itself) is the
    // scroll view whose top position lets the pull take over.
    void setContent(QWidget* content, QAbstractScrollArea* scrollArea = nullptr);
    QWidget* content() const { return m_content; }

    qreal offset() const { return m_offset; }
    bool isDragging() const { return m_dragging; }
    bool isTracking() const { return m_pointer != Pointer::none; }
    bool isClosing() const { return m_closing; }

    // Without an extent the sheet is as tall as its content asks (the route caps it).
    void setExtent(const SheetExtent& extent);
    const std::optional<SheetExtent>& extent() const { return m_extent; }
    // With an extent: the sheet's height in a window `available` high, at `width`.
    int extentHeight(int available, int width) const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    // The sheet decided to close; the route that holds it (if any) is asked to close too.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Pointer { none, mouse, touch };

    bool contentAtTop() const;
    bool concerns(QObject* watched) const;
    bool touchStartsHere(QPointF globalPos) const;
    bool mouseEvent(QObject* watched, QMouseEvent* event);
    void touchEvent(QTouchEvent* event);
    bool releaseAway(QObject* watched, QMouseEvent* release);
    void setOffset(qreal offset);
    void pointerDown(qint64 t, QPointF pos);
    // Both answer whether the sheet took the event from the content.
    bool pointerMove(qint64 t, QPointF pos);
    bool pointerUp(bool cancelled);
    void layoutBody();
    // Moves the sheet's top by `delta` within its extent; answers whether it moved.
    bool resizeBy(qreal delta);
    int naturalHeight(int width) const;

    QColor m_background;
    qreal m_radius;
    QWidget* m_body;
    QPointer<QWidget> m_content;
    QPointer<QAbstractScrollArea> m_scroll;
    qreal m_offset = 0;
    qreal m_settleStart = 0;
    Pointer m_pointer = Pointer::none;
    int m_touchId = -1;
    // What the finger's last move and release did: Qt's mouse events made from them follow and
    // must not reach the content when the sheet took them.
    bool m_touchTookMove = false;
    bool m_touchTookRelease = false;
    bool m_releasingAway = false;
    qreal m_startY = 0;
    qreal m_lastY = 0;
    bool m_dragging = false;
    bool m_tookOver = false; // this pointer moved the sheet
    bool m_closing = false;
    VelocityTracker m_tracker;
    struct SeenEvent
    {
        int type = 0;
        quint64 timestamp = 0;
        QPointF global;
        bool operator==(const SeenEvent&) const = default;
    };
    SeenEvent m_lastEvent;
    ValueAnimation m_settle;
    std::optional<SheetExtent> m_extent;
    std::optional<qreal> m_fraction; // the height a pull left the sheet at
};

// The short bar at the top of a sheet that shows it can be pulled down.
class SheetDragHandle final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 5;
    static constexpr int kWidth = 42;
    explicit SheetDragHandle(QWidget* parent = nullptr);
    // A layout that centres the handle gives it this width; without it the bar had none.
    QSize sizeHint() const override { return {kWidth, kHeight}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvex
