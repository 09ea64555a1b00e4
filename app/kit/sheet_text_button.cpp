/*
 * Paints a flat text button whose label, and the tint behind it under the pointer or while
 * pressed, share one colour: the theme's accent or its secondary text, as chosen at construction.
 */
#include "app/kit/sheet_text_button.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/ui_style.h"

#include <QPainter>

namespace orvex {

SheetTextButton::SheetTextButton(int weight, bool accent, QWidget* parent)
    : QAbstractButton(parent), m_weight(weight), m_accent(accent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(40);
}

QSize SheetTextButton::sizeHint() const
{
    const QFontMetrics fm(appFont(style::kTextButtonTextSize, m_weight));
    // Measured in the same font paintEvent uses, with 14 free on each side of the label: a text 60
    // wide asks for 88.
    return {fm.horizontalAdvance(text()) + 28, 40};
}

void SheetTextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = appColors();
    const QColor color = m_accent ? c.accent : c.secondaryText;
    if (underMouse() || isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(style::withAlpha(color, isDown() ? 0.16 : 0.08));
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), style::kTextButtonRadius, style::kTextButtonRadius);
    }
    p.setFont(appFont(style::kTextButtonTextSize, m_weight));
    p.setPen(color);
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace orvex
