/*
 * Paints a round icon button by hand: a tint for hover, press or focus, then the icon over it.
 * Changing the icon, colour or mirroring requests a repaint, and paintEvent() looks up the theme
 * colours each time.
 */
#include "app/kit/icon_button.h"

#include "app/kit/app_theme.h"
#include "app/kit/ui_style.h"

#include <QPainter>

namespace orvex {

IconButton::IconButton(Icon icon, qreal iconSize, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_iconSize(iconSize)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    // Leaves 9 px on each side: an icon size of 22 gives a 40 px button.
    setDiameter(int(iconSize) + 18);
    repaintOnThemeChange(this);
}

void IconButton::setIcon(Icon icon)
{
    m_icon = icon;
    update();
}

void IconButton::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void IconButton::setMirroredInRtl(bool mirrored)
{
    m_mirror = mirrored;
    update();
}

void IconButton::setDiameter(int diameter)
{
    setFixedSize(diameter, diameter);
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    if (isEnabled() && (underMouse() || isDown() || hasFocus())) {
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(c.text, isDown() ? 0.12 : 0.06));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    if (m_mirror && layoutDirection() == Qt::RightToLeft) {
        // Mirrors about the vertical centre line: in a 40 px button, x = 5 lands on 35.
        p.translate(width(), 0);
        p.scale(-1, 1);
    }
    QColor color = m_color.isValid() ? m_color : c.text;
    if (!isEnabled())
        color = style::withAlpha(color, 0.4);
    paintIcon(p, rect(), m_icon, color, m_iconSize);
}

} // namespace orvex
