/*
 * Draws a button as one tinted row of icon, label and chevron, leaving press, focus and click
 * handling to QAbstractButton. Painting computes each box as if the row ran left to right and
 * mirrors it just before drawing, so new elements need the same step.
 */
#include "app/kit/quick_action_tile.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/ui_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace orvex {

QuickActionTile::QuickActionTile(Icon icon, const QString& label, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintOnThemeChange(this);
}

QSize QuickActionTile::sizeHint() const
{
    return {280, 58};
}

void QuickActionTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool light = appColors().light;
    // The half-pixel inset keeps the outline inside the widget and centres a 1 px line on whole
    // pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 14, 14);
    // Gives 0.1 at rest and 0.2 pressed on a light theme, 0.14 and 0.24 on a dark one.
    const qreal fill = (isDown() ? 0.2 : 0.1) + (light ? 0.0 : 0.04);
    p.fillPath(shape, style::withAlpha(m_color, fill));
    p.setPen(QPen(style::withAlpha(m_color, hasFocus() ? 0.7 : 0.3), hasFocus() ? 1.4 : 1.0));
    p.drawPath(shape);

    // Laid out from the start edge, then mirrored for right to left.
    const auto visual
        = [this](const QRectF& r) { return QRectF(QStyle::visualRect(layoutDirection(), rect(), r.toAlignedRect())); };
    const qreal mid = box.center().y();
    const QRectF iconBox(12, mid - 18, 36, 36);
    QPainterPath badge;
    badge.addRoundedRect(visual(iconBox), 10, 10);
    p.fillPath(badge, style::withAlpha(m_color, light ? 0.16 : 0.24));
    paintIcon(p, visual(iconBox), m_icon, m_color, 20);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRectF chevron(width() - 36, mid - 12, 24, 24);
    // Mirroring the box only moves the icon, so the glyph itself is swapped to keep pointing
    // forward.
    paintIcon(p, visual(chevron), rtl ? Icon::chevronLeft : Icon::chevronRight, m_color, 22);

    // At the hinted width of 280 this leaves 176 for the label; longer text is elided.
    const QRectF labelBox(60, 0, width() - 60 - 44, height());
    p.setPen(m_color);
    p.setFont(appFont(14.5, 700));
    // AlignAbsolute is needed because the side is already chosen for the direction; without it the
    // painter could flip it again.
    p.drawText(visual(labelBox), int(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft)),
        p.fontMetrics().elidedText(text(), Qt::ElideRight, int(labelBox.width())));
}

} // namespace orvex
