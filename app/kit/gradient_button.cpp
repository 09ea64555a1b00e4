/*
 * Paints a rounded gradient button by hand and keeps its shadow, cursor and spinner in step with
 * one derived state: enabled and not busy. Changes of colour, busy state or enabling go through
 * refresh, which hands the shadow list to the caster and asks for a repaint; paintEvent then works
 * out colours, label and spin value afresh. Presses and keys are filtered by the same state before
 * the base class sees them. The spin animation runs only while the button is both busy and shown,
 * so setBusy and the show and hide events share its starting and stopping.
 */
#include "app/kit/gradient_button.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/directional_icons.h"
#include "app/kit/ui_style.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orvex {

namespace {
constexpr qreal kGradientRadius = 14;
constexpr qreal kInactiveOpacity = 0.40;
} // namespace

QList<QColor> accentGradientColors()
{
    const AppColors& c = appColors();
    QColor deeper;
    if (c.offline)
        deeper = c.light ? QColor(0xB91C1C) : QColor(0xE64545);
    else
        deeper = c.light ? QColor(0x6D28D9) : QColor(0x1976D2);
    return {c.accent, deeper};
}

GradientButton::GradientButton(const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_ripple(new InkRipple(this))
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    m_caster = new ShadowCaster(this);
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(1.0);
    m_spin.setDuration(1400);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &GradientButton::refresh);
    refresh();
}

GradientButton::~GradientButton()
{
    // The pointer is a QPointer, so a caster that is already destroyed reads as null here and the
    // delete does nothing.
    delete m_caster;
}

void GradientButton::setColors(std::optional<QList<QColor>> colors)
{
    m_colors = std::move(colors);
    refresh();
}

void GradientButton::setIconGlyph(std::optional<Icon> icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

void GradientButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // A button made busy while hidden does not spin yet; showEvent starts it once it appears.
    if (busy && isVisible())
        m_spin.start();
    else
        m_spin.stop();
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    refresh();
}

void GradientButton::setBusyText(const QString& text)
{
    if (text == m_busyText)
        return;
    m_busyText = text;
    if (m_busy)
        update();
}

void GradientButton::setButtonHeight(int height)
{
    // The vertical size policy is Fixed, so a layout picks the new height up through sizeHint.
    m_height = height;
    updateGeometry();
}

QList<QColor> GradientButton::effectiveColors() const
{
    QList<QColor> colors = m_colors && !m_colors->isEmpty() ? *m_colors : accentGradientColors();
    // The fade multiplies the alpha a colour already has: 0.5 becomes 0.5 * 0.40 = 0.2, so
    // translucent colours keep their relation to opaque ones.
    if (!isActive())
        for (QColor& c : colors)
            c = style::withAlpha(c, c.alphaF() * kInactiveOpacity);
    return colors;
}

QList<BoxShadow> GradientButton::shadows() const
{
    if (!isActive())
        return {};
    const QColor first = m_colors && !m_colors->isEmpty() ? m_colors->first() : accentGradientColors().first();
    return {{style::withAlpha(first, 0.30), QPointF(0, 6), 16, -2}};
}

void GradientButton::refresh()
{
    if (m_caster)
        m_caster->setShadows(shadows(), kGradientRadius);
    update();
}

QSize GradientButton::sizeHint() const
{
    const QFontMetrics fm(appFont(15, 800));
    // 26 is the 18 pixel icon plus its 8 pixel gap, and must match paintEvent. A 100 pixel label
    // with an icon asks for 100 + 26 + 48 = 174.
    const int content = fm.horizontalAdvance(text()) + (m_icon ? 26 : 0);
    return {content + 48, m_height};
}

QSize GradientButton::minimumSizeHint() const
{
    return {m_height, m_height};
}

void GradientButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, kGradientRadius, kGradientRadius);

    const QList<QColor> colors = effectiveColors();
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    // Stops are spread evenly: three colours land at 0, 0.5 and 1. A single colour is put at 0,
    // which avoids dividing zero by zero.
    for (qsizetype i = 0; i < colors.size(); ++i)
        gradient.setColorAt(colors.size() == 1 ? 0 : qreal(i) / qreal(colors.size() - 1), colors.at(i));
    painter.fillPath(shape, gradient);
    m_ripple->paint(painter, shape, QColor(255, 255, 255, 56));

    QFont font = appFont(15, 800);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
    if (m_busy) {
        CircularSpinner::paintBusyRow(
            painter, box, m_spin.currentValue().toReal(), m_busyText, font, Qt::white, layoutDirection(), 2.5);
        return;
    }
    const QFontMetricsF fm(font);
    const qreal labelWidth = fm.horizontalAdvance(text());
    const qreal total = labelWidth + (m_icon ? 18 + 8 : 0);
    // Icon first in reading order: on the left in English, on the right in Arabic.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Icon and label are centred as one block. In a 200 pixel button with a 74 pixel label, x is
    // 50: left to right, the icon is at 50 and the label at 76; right to left, the label stays at
    // 50 and the icon goes to 132.
    qreal x = box.center().x() - total / 2;
    if (m_icon) {
        const QRectF iconRect(rtl ? x + total - 18 : x, box.center().y() - 9, 18, 18);
        paintIconInDirection(painter, iconRect, *m_icon, Qt::white, 18, layoutDirection());
        if (!rtl)
            x += 26;
    }
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(x, box.top(), labelWidth + 1, box.height()), Qt::AlignCenter, text());
}

void GradientButton::mousePressEvent(QMouseEvent* event)
{
    // A busy button is still enabled for Qt and receives presses, so they are stopped here; the
    // ignored event passes on to the parent.
    if (!isActive()) {
        event->ignore();
        return;
    }
    m_ripple->start(event->position());
    QAbstractButton::mousePressEvent(event);
}

void GradientButton::keyPressEvent(QKeyEvent* event)
{
    if (!isActive()) {
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void GradientButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        refresh();
    }
}

void GradientButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    if (m_busy)
        m_spin.start();
}

void GradientButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    // m_busy is left as it is, so showEvent can resume the spin.
    m_spin.stop();
}

} // namespace orvex
