/*
 * Lets a sheet be pulled down with the pointer and either closes it or lets it glide back. An
 * application-wide event filter feeds presses, moves and releases to pointerDown(), pointerMove()
 * and pointerUp(), which share one pull offset that shifts the body and the painted background.
 * Moves are left to the content until it is scrolled to its top and the pull is long enough. On
 * release, distance or speed decides between asking the route to close and running the settle
 * animation.
 */
#include "app/ui/bottom_sheet_frame.h"

#include "app/ui/app_theme.h"
#include "app/ui/modal_route.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvex {

BottomSheetFrame::BottomSheetFrame(QColor background, qreal cornerRadius, QWidget* parent)
    : QWidget(parent), m_background(background), m_radius(cornerRadius), m_body(new QWidget(this)),
      m_settle(this, 0)
{
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    repaintOnThemeChange(this);
    connect(&m_settle, &ValueAnimation::valueChanged, this, [this](qreal v) {
        // The animation runs from 0 to 1 and the offset is what remains of the starting pull: from
        // 90, at an eased value of 0.75, it is 22.5.
        setOffset(m_settleStart * (1 - easingCurve(Curve::easeOut).valueForProgress(v)));
    });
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
    // The layout makes the content a child of the body, which then owns it. Without a scroll area
    // the content counts as always at its top, so a pull can start at any time.
    m_content = content;
    m_scroll = scrollArea;
    if (content)
        m_body->layout()->addWidget(content);
    updateGeometry();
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
    // The filter sees events for every object of the application, including windows that are not
    // widgets. isAncestorOf() also rejects widgets in another window, such as a popup opened from
    // the sheet.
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
    // The body keeps its full height and is only shifted, so its lower part is cut off by the
    // frame and the content is not laid out anew during a pull.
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
    if (m_tracking || m_closing)
        return;
    m_tracking = true;
    m_startY = m_lastY = pos.y();
    m_dragging = false;
    // A press during the glide back catches the sheet where it is, and the next pull goes on from
    // that offset.
    m_settle.stop();
    m_tracker.reset();
    m_tracker.addPosition(t, pos);
}

bool BottomSheetFrame::pointerMove(qint64 t, QPointF pos)
{
    if (!m_tracking || m_closing)
        return false;
    m_tracker.addPosition(t, pos);
    // Measured from the previous move, not from the press, so the sheet does not jump when the
    // drag starts. With moves to 10 and 25 below the press, where the second passes the start
    // distance, the offset becomes 15.
    const qreal delta = pos.y() - m_lastY;
    m_lastY = pos.y();
    if (!m_dragging) {
        if (!contentAtTop() || pos.y() - m_startY <= kDragStartDistance)
            return false;
        m_dragging = true;
    }
    // At rest, only a downward move with the content at its top pulls the sheet. Once it is
    // pulled, upward moves bring it back first, and setOffset() stops it at 0.
    if (m_offset <= 0 && !(delta > 0 && contentAtTop()))
        return false; // the content scrolls instead
    setOffset(m_offset + delta);
    return true;
}

bool BottomSheetFrame::pointerUp(qint64, QPointF, bool cancelled)
{
    if (!m_tracking)
        return false;
    m_tracking = false;
    const qreal speed = cancelled ? 0 : m_tracker.velocity().y();
    m_tracker.reset();
    m_dragging = false;
    // An unpulled sheet lets the release through, so an ordinary tap still reaches the button
    // under it. After a pull the release is swallowed.
    if (m_offset <= 0 || m_closing)
        return false;
    const qreal h = height() > 0 ? height() : 600;
    // A frame 600 high closes when pulled more than 200, or after a shorter pull if the flick is
    // fast enough. A cancelled gesture has speed 0, so only the distance counts.
    if (m_offset > h / 3 || speed > kCloseVelocity) {
        // Set before the signal and the route call so that no new gesture starts while the sheet
        // closes. Without a route it stays set, and closing is up to whoever receives the signal.
        m_closing = true;
        emit closeRequested();
        auto* route = ModalRoute::of(this);
        if (!route || route->maybeClose())
            return true;
        // The route refused to close: a sheet left pulled down and deaf to input would be stuck.
        m_closing = false;
    }
    // Must be stored before the animation is touched, because its handler computes each offset
    // from this value.
    m_settleStart = m_offset;
    m_settle.setValue(0);
    m_settle.animateTo(1, kSettleDuration);
    return true;
}

bool BottomSheetFrame::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        if (!concerns(watched))
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        // An event that a child ignores reaches the filter again on its way up to the parents.
        const SeenEvent seen{int(event->type()), me->timestamp(), me->globalPosition()};
        if (seen == m_lastEvent)
            return false;
        m_lastEvent = seen;
        // Positions are taken relative to the frame, which stays put while the body moves; in the
        // body's own coordinates the pull would alter the positions it is computed from.
        const QPointF pos = mapFromGlobal(me->globalPosition());
        const auto t = qint64(me->timestamp());
        if (event->type() == QEvent::MouseButtonPress) {
            if (me->button() == Qt::LeftButton)
                pointerDown(t, pos);
            // The press is passed on even when tracking begins, since it is not yet known whether
            // it becomes a tap, a scroll or a pull.
            return false;
        }
        if (event->type() == QEvent::MouseMove)
            return (me->buttons() & Qt::LeftButton) && pointerMove(t, pos);
        if (me->button() != Qt::LeftButton)
            return false;
        return pointerUp(t, pos, false);
    }
    case QEvent::Wheel:
        // While the sheet is pulled the content must not scroll.
        return m_offset > 0 && concerns(watched);
    case QEvent::Hide:
        // A hidden sheet may not get its release. Left tracking, it would ignore every later
        // press, so the gesture is ended here as cancelled.
        if (watched == this && m_tracking)
            pointerUp(0, {}, true);
        return false;
    default:
        return false;
    }
}

} // namespace orvex
