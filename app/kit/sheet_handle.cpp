/*
 * Paints a 40 by 5 pixel bar centred in the widget's width, its radius of 2.5 making the ends full
 * half circles, and repaints it when the theme changes.
 */
#include "app/kit/sheet_handle.h"

#include "app/kit/app_theme.h"
#include "app/kit/ui_style.h"

#include <QPainter>

namespace orvex {

SheetHandle::SheetHandle(int height, qreal top, QWidget* parent) : QWidget(parent), m_top(top)
{
    setFixedHeight(height);
    repaintOnThemeChange(this);
}

void SheetHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(style::withAlpha(appColors().secondaryText, 0.35));
    p.drawRoundedRect(QRectF(width() / 2.0 - 20, m_top, 40, 5), 2.5, 2.5);
}

} // namespace orvex
