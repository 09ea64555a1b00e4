/*
 * Scrolls and draws a column of rows around a fractional position counted in items. A drag writes
 * that position directly; release, wheel, keys and `scrollToIndex` all choose a whole target and
 * hand it to `settleAt`, which animates or jumps there. Both ways end in `settled`, the one place
 * that changes the current index through user movement and reports it. Until then the position and
 * the current index may differ.
 */
#include "app/kit/wheel_column.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/date_time_wheel_model.h"
#include "app/kit/easing.h"
#include "app/kit/ui_style.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <cmath>

namespace orvex {

WheelColumn::WheelColumn(const QStringList& values, int initialIndex, QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setMinimumWidth(56);
    setAttribute(Qt::WA_TranslucentBackground);
    m_motion.setEasingCurve(easingCurve(Curve::easeOutCubic));
    connect(&m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_position = v.toReal();
        update();
    });
    connect(&m_motion, &QVariantAnimation::finished, this, &WheelColumn::settled);
    m_clock.start();
    repaintOnThemeChange(this);
    reset(values, initialIndex);
}

// Replaces the choice without emitting `indexChanged`; accent, font size and marked index stay as
// they were.
void WheelColumn::reset(const QStringList& values, int initialIndex)
{
    m_motion.stop();
    m_values = values;
    m_current = clampWheelIndex(initialIndex, int(values.size()));
    m_position = m_current;
    update();
}

void WheelColumn::setAccent(const QColor& accent)
{
    m_accent = accent;
    update();
}

void WheelColumn::setFontSize(int px)
{
    m_fontSize = px;
    update();
}

void WheelColumn::setMarkedIndex(int index)
{
    m_marked = index;
    update();
}

void WheelColumn::scrollToIndex(int index, bool animated)
{
    settleAt(clampWheelIndex(index, int(m_values.size())), animated ? 220 : 0);
}

void WheelColumn::settleAt(qreal target, int durationMs)
{
    m_motion.stop();
    // With no time, no distance or no visible widget there is nothing to animate, yet `settled`
    // still runs, so a changed index is reported before the call returns.
    if (durationMs <= 0 || target == m_position || !isVisible()) {
        m_position = target;
        update();
        settled();
        return;
    }
    m_motion.setStartValue(m_position);
    m_motion.setEndValue(target);
    m_motion.setDuration(durationMs);
    m_motion.start();
}

// Rounds to a whole row, and signals only if that row differs from the last settled one. The index
// is stored before the signal, so a listener reading `currentIndex()` gets the new value.
void WheelColumn::settled()
{
    const int index = clampWheelIndex(int(std::lround(m_position)), int(m_values.size()));
    m_position = index;
    update();
    if (index != m_current) {
        m_current = index;
        emit indexChanged(index);
    }
}

void WheelColumn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Catches a wheel in motion where it is: stopping early does not trigger `settled`, and the
    // drag starts from the fractional position.
    m_motion.stop();
    m_dragging = true;
    m_pressY = m_lastY = event->position().y();
    m_pressPosition = m_position;
    m_lastT = m_clock.elapsed();
    m_velocity = 0;
    setCursor(Qt::ClosedHandCursor);
}

void WheelColumn::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const qreal y = event->position().y();
    const qint64 t = m_clock.elapsed();
    const qreal maxPos = std::max<qsizetype>(0, m_values.size() - 1);
    // A little give past the ends, like a wheel that resists.
    qreal pos = m_pressPosition - (y - m_pressY) / kItemExtent;
    // Past an end only a third of the excess counts: with a last index of 9, 10.5 becomes 9.5, and
    // -1.5 becomes -0.5.
    if (pos < 0)
        pos /= 3;
    else if (pos > maxPos)
        pos = maxPos + (pos - maxPos) / 3;
    // Smoothed speed, skipped when no millisecond has passed, as it would divide by zero. Moving 4
    // px up in 10 ms is 10 items per second; after a standstill that gives 7.
    if (t > m_lastT)
        m_velocity = 0.7 * (-(y - m_lastY) / kItemExtent * 1000.0 / qreal(t - m_lastT)) + 0.3 * m_velocity;
    m_lastY = y;
    m_lastT = t;
    m_position = pos;
    update();
}

void WheelColumn::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    const bool tap = std::abs(event->position().y() - m_pressY) < 4;
    qreal target;
    if (tap) {
        // A tap on a row above or below the band picks that row.
        target = m_position + std::round((event->position().y() - height() / 2.0) / kItemExtent);
    } else {
        // A pause of more than 80 ms before the release cancels the fling. Otherwise a speed of 10
        // carries the wheel 2.2 items further, so 3.4 becomes 5.6 and rounds to 6.
        const qreal stale = m_clock.elapsed() - m_lastT > 80 ? 0 : m_velocity;
        target = std::round(m_position + stale * 0.22);
    }
    target = std::clamp<qreal>(target, 0, std::max<qsizetype>(0, m_values.size() - 1));
    // 60 ms per item within limits: 1 item takes 160 ms, 5 take 300, and 10 are capped at 520.
    const int duration = int(std::clamp(std::abs(target - m_position) * 60.0, 160.0, 520.0));
    settleAt(target, duration);
}

void WheelColumn::wheelEvent(QWheelEvent* event)
{
    // Small deltas add up until they make a whole step of 120: three of 50 give one step and leave
    // 30 over.
    m_wheelRemainder += event->angleDelta().y();
    const int steps = m_wheelRemainder / 120;
    if (steps == 0)
        return;
    m_wheelRemainder -= steps * 120;
    // Counts from where a running motion will end, so quick steps add up: while heading from 3 to
    // 4, one more step down goes to 5.
    const qreal base = m_motion.state() == QAbstractAnimation::Running ? m_motion.endValue().toReal() : m_position;
    const qreal target = std::clamp<qreal>(base - steps, 0, std::max<qsizetype>(0, m_values.size() - 1));
    settleAt(target, 180);
    event->accept();
}

void WheelColumn::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        scrollToIndex(m_current + step);
        return;
    }
    QWidget::keyPressEvent(event);
}

void WheelColumn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const AppColors& c = appColors();
    const QColor accent = m_accent.isValid() ? m_accent : c.accent;
    const qreal mid = height() / 2.0;

    const QRectF band(4, mid - kItemExtent / 2, width() - 8, kItemExtent);
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(accent, 0.12));
    p.drawRoundedRect(band, kItemExtent / 2, kItemExtent / 2);
    if (hasFocus()) {
        p.setPen(QPen(style::withAlpha(accent, 0.45), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(band.adjusted(0.5, 0.5, -0.5, -0.5), kItemExtent / 2, kItemExtent / 2);
    }

    const QFont current = appFont(m_fontSize, 900);
    const QFont marked = appFont(m_fontSize, 800);
    const QFont other = appFont(m_fontSize, 600);
    // One spare row on each side covers rows partly in view. At height 216 and position 5 this is
    // rows 1 to 9, cut to the list; an empty list makes `last` -1 and draws none.
    const int first = std::max(0, int(std::floor(m_position - mid / kItemExtent)) - 1);
    const int last = std::min(int(m_values.size()) - 1, int(std::ceil(m_position + mid / kItemExtent)) + 1);
    for (int i = first; i <= last; ++i) {
        const qreal offset = i - m_position; // in items, 0 on the band
        const qreal y = mid + offset * kItemExtent;
        // Rows shrink and fade away from the band, as on a drum.
        const qreal distance = std::min(1.0, std::abs(offset) / 2.7);
        // From 2.7 rows away the look stays at its minimum, scale 0.84 and opacity 0.28.
        const qreal scale = 1.0 - 0.16 * distance;
        const qreal opacity = 1.0 - 0.72 * distance;
        p.save();
        p.setOpacity(opacity);
        p.translate(width() / 2.0, y);
        p.scale(scale, scale);
        // Follows the settled index, not the band, so during a drag the accent stays on the old
        // choice.
        const bool chosen = i == m_current;
        const bool isMarked = !chosen && i == m_marked;
        p.setFont(chosen ? current : (isMarked ? marked : other));
        p.setPen(chosen ? accent : (isMarked ? c.success : c.text));
        // Centred on the translated origin, so scaling shrinks a row around its own middle.
        const QRectF cell(-width() / 2.0 + 6, -kItemExtent / 2, width() - 12, kItemExtent);
        p.drawText(
            cell, Qt::AlignCenter, p.fontMetrics().elidedText(m_values.at(i), Qt::ElideRight, int(cell.width())));
        p.restore();
    }
}

} // namespace orvex
