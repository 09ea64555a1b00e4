/*
 * Draws a looping arc whose look is set by a phase from 0 to 1. An endless QVariantAnimation
 * supplies that phase while the widget is visible, each tick schedules a repaint, and the paint
 * event reads the animation's current value. The drawing itself sits in static functions that take
 * painter, box, phase and colour as arguments, so other widgets can paint the same arc from a
 * phase of their own.
 */
#include "app/kit/circular_spinner.h"

#include "app/kit/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvex {

CircularSpinner::CircularSpinner(qreal diameter, qreal strokeWidth, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_stroke(strokeWidth)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_cycle.setStartValue(0.0);
    m_cycle.setEndValue(1.0);
    m_cycle.setDuration(1400);
    m_cycle.setLoopCount(-1);
    connect(&m_cycle, &QVariantAnimation::valueChanged, this, [this] { update(); });
    repaintOnThemeChange(this);
}

void CircularSpinner::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void CircularSpinner::setDiameter(qreal diameter)
{
    m_diameter = diameter;
    // sizeHint() depends on the diameter and the size policy is fixed, so the layout has to ask
    // again.
    updateGeometry();
    update();
}

void CircularSpinner::setStrokeWidth(qreal width)
{
    m_stroke = width;
    // No new geometry is needed: the stroke is drawn inside the diameter.
    update();
}

QSize CircularSpinner::sizeHint() const
{
    const int side = int(std::ceil(m_diameter));
    return {side, side};
}

void CircularSpinner::paintSpinner(
    QPainter& painter, const QRectF& rect, qreal phase, const QColor& color, qreal strokeWidth)
{
    // Offset so that a still frame (a screenshot, a test) already shows a readable arc.
    phase = std::fmod(phase + 0.3, 1.0);
    // The arc grows during the first half of the cycle and shrinks during the second while the
    // whole thing turns, like the platform spinners.
    const qreal grow = phase < 0.5 ? phase * 2 : (1 - phase) * 2;
    // Eases both ends of the growth. A phase of 0 has become 0.3, so grow is 0.6, eased 0.648 and
    // the sweep 182 degrees.
    const qreal eased = grow * grow * (3 - 2 * grow);
    const qreal sweep = 20 + 250 * eased;
    // In the second half the start gains what the sweep loses, so the front end keeps its steady
    // turn while the tail catches up.
    const qreal rotation = phase * 360 * 2 + (phase < 0.5 ? 0 : 250 * (1 - eased));
    const qreal inset = strokeWidth / 2;
    const QRectF arc = rect.adjusted(inset, inset, -inset, -inset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // drawArc counts sixteenths of a degree anticlockwise from three o'clock, so 90 * 16 starts at
    // the top and the minus signs turn the arc clockwise.
    painter.drawArc(arc, int(-(rotation)*16 + 90 * 16), int(-sweep * 16));
    painter.restore();
}

void CircularSpinner::paintBusyRow(QPainter& painter, const QRectF& box, qreal phase, const QString& text,
    const QFont& font, const QColor& color, Qt::LayoutDirection direction, qreal strokeWidth)
{
    if (text.isEmpty()) {
        const QRectF spinner(box.center().x() - 11, box.center().y() - 11, 22, 22);
        paintSpinner(painter, spinner, phase, color, strokeWidth);
        return;
    }
    constexpr qreal ring = 18;
    constexpr qreal gap = 10;
    constexpr qreal margin = 16;
    const QFontMetricsF fm(font);
    const qreal room = std::max<qreal>(0, box.width() - 2 * margin - ring - gap);
    const QString shown = fm.elidedText(text, Qt::ElideRight, room);
    const qreal textWidth = std::min(fm.horizontalAdvance(shown), room);
    const qreal total = ring + gap + textWidth;
    // In a box 200 wide a text of 60 gives a total of 88 and a start 44 left of the centre. Right
    // to left, the ring takes the far end of that span and the label its beginning.
    const qreal start = box.center().x() - total / 2;
    const bool rtl = direction == Qt::RightToLeft;
    const QRectF spinner(rtl ? start + total - ring : start, box.center().y() - ring / 2, ring, ring);
    const QRectF label(rtl ? start : start + ring + gap, box.top(), textWidth + 1, box.height());
    paintSpinner(painter, spinner, phase, color, std::min<qreal>(strokeWidth, 2.2));
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, shown);
    painter.restore();
}

void CircularSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF box((width() - m_diameter) / 2, (height() - m_diameter) / 2, m_diameter, m_diameter);
    paintSpinner(
        painter, box, m_cycle.currentValue().toReal(), m_color.isValid() ? m_color : appColors().accent, m_stroke);
}

void CircularSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_cycle.start();
}

void CircularSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_cycle.stop();
}

} // namespace orvex
