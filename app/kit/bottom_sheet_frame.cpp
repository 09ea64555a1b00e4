#include "app/kit/bottom_sheet_frame.h"

#include "app/base/clock.h"
#include "app/kit/app_theme.h"
#include "app/kit/modal_route.h"
#include "app/kit/ui_style.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace orvex {

BottomSheetFrame::BottomSheetFrame(QColor background, qreal cornerRadius, QWidget* parent)
    : QWidget(parent), m_background(background), m_radius(cornerRadius), m_body(new QWidget(this)), m_settle(this, 0)
{
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A touch target; the pull itself watches the window's touch events (see eventFilter).
    setAttribute(Qt::WA_AcceptTouchEvents);
    repaintOnThemeChange(this);
    connect(&m_settle, &ValueAnimation::valueChanged, this,
        [this](qreal v) { setOffset(m_settleStart * (1 - easingCurve(Curve::easeOut).valueForProgress(v))); });
    // Raw presses and moves over any child of the sheet reach the frame through this filter, so the
    // pull works together with the content's own handling.
    qApp->installEventFilter(this);
}

BottomSheetFrame::~BottomSheetFrame()
{
    qApp->removeEventFilter(this);
}

void BottomSheetFrame::setContent(QWidget* content, QAbstractScrollArea* scrollArea)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_scroll = scrollArea;
    if (content)
        m_body->layout()->addWidget(content);
    updateGeometry();
}

void BottomSheetFrame::setExtent(const SheetExtent& extent)
{
    m_extent = extent;
    m_fraction.reset();
    updateGeometry();
}

int BottomSheetFrame::naturalHeight(int width) const
{
    if (!m_content)
        return 0;
    const auto heightOf = [](const QWidget* w, int atWidth) {
        const int asked = w->hasHeightForWidth() ? w->heightForWidth(atWidth) : w->sizeHint().height();
        return std::max({asked, w->minimumHeight(), 0});
    };
    int h = heightOf(m_content, width);
    // A content that works out its height for a width knows it; otherwise its scroll view asked
    // for a few lines only, and the sheet may show what it scrolls.
    if (m_content->hasHeightForWidth())
        return h;
    // At the sheet's own width: before the first layout the viewport has no width of its own yet,
    // and wrapped text asked at a narrow width reads as far taller than it is.
    if (const auto* area = qobject_cast<const QScrollArea*>(m_scroll.data()); area && area->widget()) {
        const int inner = area->width() == width ? area->viewport()->width() : width;
        h += qMax(0, heightOf(area->widget(), inner) - qMax(0, area->sizeHint().height()));
    }
    return h;
}

int BottomSheetFrame::extentHeight(int available, int width) const
{
    if (!m_extent)
        return 0;
    const qreal top = available * m_extent->max;
    const qreal low = available * qMin(m_extent->min, m_extent->max);
    if (m_fraction)
        return int(std::round(qMin(available * *m_fraction, top)));
    if (m_extent->initial > 0)
        return int(std::round(qBound(low, available * m_extent->initial, top)));
    return int(std::round(qMin<qreal>(naturalHeight(width), top)));
}

bool BottomSheetFrame::resizeBy(qreal delta)
{
    auto* route = ModalRoute::of(this);
    QWidget* host = parentWidget();
    if (!m_extent || !route || !host || host->height() <= 0)
        return false;
    const qreal available = host->height();
    const qreal now = height() / available;
    // A sheet that opened below its least height (a short content) may grow, not shrink.
    const qreal least = std::min({m_extent->min, m_extent->max, now});
    const qreal wanted = qBound(least, now - delta / available, m_extent->max);
    if (std::abs(wanted - now) * available < 0.5)
        return false;
    m_fraction = wanted;
    route->relayoutContent();
    return true;
}

bool BottomSheetFrame::hasHeightForWidth() const
{
    return m_content && m_content->hasHeightForWidth();
}

int BottomSheetFrame::heightForWidth(int width) const
{
    return m_content ? m_content->heightForWidth(width) : 0;
}

QSize BottomSheetFrame::sizeHint() const
{
    return m_content ? m_content->sizeHint() : QSize(360, 240);
}

bool BottomSheetFrame::contentAtTop() const
{
    if (!m_scroll)
        return true;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    return !bar || bar->value() <= bar->minimum();
}

bool BottomSheetFrame::concerns(QObject* watched) const
{
    auto* w = qobject_cast<QWidget*>(watched);
    return w && (w == this || isAncestorOf(w));
}

void BottomSheetFrame::setOffset(qreal offset)
{
    offset = qMax<qreal>(0, offset);
    if (offset == m_offset)
        return;
    m_offset = offset;
    layoutBody();
    update();
}

void BottomSheetFrame::layoutBody()
{
    m_body->setGeometry(0, qRound(m_offset), width(), height());
}

void BottomSheetFrame::resizeEvent(QResizeEvent*)
{
    layoutBody();
}

void BottomSheetFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, m_offset, width(), height() + m_radius);
    QPainterPath path;
    path.addRoundedRect(r, m_radius, m_radius); // the bottom corners fall outside the frame
    painter.fillPath(path, m_background.isValid() ? m_background : appColors().surface);
}

void BottomSheetFrame::pointerDown(qint64 t, QPointF pos)
{
    m_startY = m_lastY = pos.y();
    m_dragging = false;
    m_tookOver = false;
    m_settle.stop();
    m_tracker.reset();
    m_tracker.addPosition(t, pos);
}

bool BottomSheetFrame::pointerMove(qint64 t, QPointF pos)
{
    if (m_closing)
        return false;
    m_tracker.addPosition(t, pos);
    const qreal delta = pos.y() - m_lastY;
    m_lastY = pos.y();
    if (!m_dragging) {
        const qreal moved = pos.y() - m_startY;
        const bool down = contentAtTop() && moved > kDragStartDistance;
        const bool up = m_extent && moved < -kDragStartDistance && parentWidget()
            && height() + 0.5 < parentWidget()->height() * m_extent->max;
        if (!down && !up)
            return false;
        m_dragging = true;
    }
    // A sheet with an extent grows up to its top and shrinks down to its least height before the
    // pull to close takes over.
    if (m_offset <= 0 && m_extent && (delta < 0 || contentAtTop()) && resizeBy(delta)) {
        m_tookOver = true;
        return true;
    }
    if (m_offset <= 0 && !(delta > 0 && contentAtTop()))
        return false; // the content scrolls instead
    setOffset(m_offset + delta);
    m_tookOver = true;
    return true;
}

bool BottomSheetFrame::pointerUp(bool cancelled)
{
    m_pointer = Pointer::none;
    m_touchId = -1;
    const qreal speed = cancelled ? 0 : m_tracker.velocity().y();
    m_tracker.reset();
    m_dragging = false;
    const bool tookOver = std::exchange(m_tookOver, false);
    if (m_offset <= 0 || m_closing)
        return tookOver;
    const qreal h = height() > 0 ? height() : 600;
    if (m_offset > h / 3 || speed > kCloseVelocity) {
        m_closing = true;
        emit closeRequested();
        auto* route = ModalRoute::of(this);
        if (!route || route->maybeClose())
            return true;
        // The route refused to close: a sheet left pulled down and deaf to input would be stuck.
        m_closing = false;
    }
    m_settleStart = m_offset;
    m_settle.setValue(0);
    m_settle.animateTo(1, kSettleDuration);
    return true;
}

bool BottomSheetFrame::touchStartsHere(QPointF globalPos) const
{
    if (!isVisible())
        return false;
    QWidget* top = window();
    QWidget* hit = top->childAt(top->mapFromGlobal(globalPos.toPoint()));
    // Whatever lies over the sheet at that point (a dialog above it) takes the finger instead.
    return hit && (hit == this || isAncestorOf(hit));
}

bool BottomSheetFrame::mouseEvent(QObject* watched, QMouseEvent* me)
{
    if (m_releasingAway || !concerns(watched))
        return false;
    // An event that a child ignores reaches the filter again on its way up to the parents.
    const SeenEvent seen{int(me->type()), me->timestamp(), me->globalPosition()};
    if (seen == m_lastEvent)
        return false;
    m_lastEvent = seen;

    if (me->deviceType() == QInputDevice::DeviceType::TouchScreen) {
        // Made by Qt from a finger that the touch events already drive.
        if (me->type() == QEvent::MouseMove)
            return m_touchTookMove;
        if (me->type() == QEvent::MouseButtonRelease && std::exchange(m_touchTookRelease, false))
            return releaseAway(watched, me);
        return false;
    }

    // Tracked on the screen: a sheet that grows moves under the pointer.
    const QPointF pos = me->globalPosition();
    const auto t = qint64(me->timestamp());
    switch (me->type()) {
    case QEvent::MouseButtonPress:
        if (me->button() == Qt::LeftButton && m_pointer == Pointer::none && !m_closing) {
            m_pointer = Pointer::mouse;
            pointerDown(t, pos);
        }
        return false;
    case QEvent::MouseMove:
        return m_pointer == Pointer::mouse && (me->buttons() & Qt::LeftButton) && pointerMove(t, pos);
    default:
        if (me->button() == Qt::LeftButton && m_pointer == Pointer::mouse && pointerUp(false))
            return releaseAway(watched, me);
        return false;
    }
}

bool BottomSheetFrame::releaseAway(QObject* watched, QMouseEvent* release)
{
    // The sheet took this press over. The content still holds it (a button shows itself pressed),
    // so it gets its release far outside itself: it lets go without acting on it.
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target)
        return true;
    const QPointF away(-100000, -100000);
    QMouseEvent lost(QEvent::MouseButtonRelease, away, target->mapToGlobal(away), release->button(), release->buttons(),
        release->modifiers(), release->pointingDevice());
    m_releasingAway = true;
    QApplication::sendEvent(target, &lost);
    m_releasingAway = false;
    return true;
}

void BottomSheetFrame::touchEvent(QTouchEvent* te)
{
    if (te->type() == QEvent::TouchCancel) {
        if (m_pointer == Pointer::touch)
            pointerUp(true);
        m_touchTookMove = m_touchTookRelease = false;
        return;
    }
    // A touch pad's points are not places on the screen.
    if (te->deviceType() != QInputDevice::DeviceType::TouchScreen)
        return;
    // Touch samples are timed on the app clock, so that a test's clock sets the release speed.
    const qint64 t = nowMs();
    for (const QEventPoint& point : te->points()) {
        const QPointF pos = point.globalPosition();
        switch (point.state()) {
        case QEventPoint::State::Pressed:
            // A second finger is ignored while the first is tracked.
            if (m_pointer == Pointer::none && !m_closing && touchStartsHere(point.globalPosition())) {
                m_pointer = Pointer::touch;
                m_touchId = point.id();
                m_touchTookMove = m_touchTookRelease = false;
                pointerDown(t, pos);
            }
            break;
        case QEventPoint::State::Updated:
            if (m_pointer == Pointer::touch && point.id() == m_touchId)
                m_touchTookMove = pointerMove(t, pos);
            break;
        case QEventPoint::State::Released:
            if (m_pointer == Pointer::touch && point.id() == m_touchId) {
                m_touchTookMove = false;
                m_touchTookRelease = pointerUp(false);
            }
            break;
        default:
            break;
        }
    }
}

bool BottomSheetFrame::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return mouseEvent(watched, static_cast<QMouseEvent*>(event));
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        // Watched where the window receives them, before any widget does, and never taken: the
        // content still gets its taps (as Qt's mouse events made from the finger) and its own
        // touch handling, as with the mouse.
        if (isVisible() && watched == window()->windowHandle())
            touchEvent(static_cast<QTouchEvent*>(event));
        return false;
    case QEvent::Wheel:
        // While the sheet is pulled the content must not scroll.
        return m_offset > 0 && concerns(watched);
    case QEvent::Hide:
        if (watched == this && m_pointer != Pointer::none)
            pointerUp(true);
        return false;
    case QEvent::LayoutRequest:
        // A sheet as tall as its content follows the content as it grows or shrinks, until the
        // user pulls it to a height of his own.
        if (m_extent && m_extent->initial <= 0 && !m_fraction && m_scroll) {
            // At once, not on a later turn: the content's height for a width is already known,
            // and a frame painted in between would show the old height with a scroll bar.
            if (const auto* area = qobject_cast<const QScrollArea*>(m_scroll.data());
                area && watched == area->widget()) {
                if (auto* route = ModalRoute::of(this))
                    route->relayoutContent();
            }
        }
        return false;
    default:
        return false;
    }
}

SheetDragHandle::SheetDragHandle(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    repaintOnThemeChange(this);
}

void SheetDragHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(appColors().secondaryText, appColors().light ? 0.3 : 0.4));
    const QRectF bar((width() - kWidth) / 2.0, 0, kWidth, height());
    p.drawRoundedRect(bar, height() / 2.0, height() / 2.0);
}

} // namespace orvex
