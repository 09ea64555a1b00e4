#include "app/kit/icons.h"

#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/directional_icons.h"

#include <QPainter>
#include <QPixmap>

namespace orvex {

QString iconFontFamily()
{
    return QStringLiteral("Material Icons");
}

QFont iconFont(qreal pixelSize)
{
    installAppFonts();
    QFont font(iconFontFamily());
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging); // a missing glyph must not fall back to a letter
    return font;
}

void paintIcon(QPainter& painter, const QRectF& rect, Icon icon, const QColor& color, qreal pixelSize)
{
    painter.save();
    painter.setFont(iconFont(pixelSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, QString(iconChar(icon)));
    painter.restore();
}

IconLabel::IconLabel(Icon icon, qreal pixelSize, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_pixelSize(pixelSize)
{
    setAttribute(Qt::WA_TranslucentBackground);
    repaintOnThemeChange(this);
}

void IconLabel::setIcon(Icon icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    update();
}

QIcon fontIcon(Icon icon, const QColor& color, qreal pixelSize, const QColor& checkedColor)
{
    QIcon out;
    const int side = qCeil(pixelSize);
    for (const bool checked : {false, true}) {
        if (checked && !checkedColor.isValid())
            break;
        for (const qreal ratio : {1.0, 2.0}) {
            QPixmap pixmap(QSize(side, side) * ratio);
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            paintIcon(painter, QRectF(0, 0, side, side), icon, checked ? checkedColor : color, pixelSize);
            painter.end();
            out.addPixmap(pixmap, QIcon::Normal, checked ? QIcon::On : QIcon::Off);
        }
    }
    return out;
}

void IconLabel::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void IconLabel::setPixelSize(qreal pixelSize)
{
    m_pixelSize = pixelSize;
    updateGeometry();
    update();
}

QSize IconLabel::sizeHint() const
{
    const int side = qCeil(m_pixelSize);
    return {side, side};
}

void IconLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color.isValid() ? m_color : appColors().accent;
    if (m_turnsWithReading)
        paintIconInDirection(painter, rect(), m_icon, color, m_pixelSize, layoutDirection());
    else
        paintIcon(painter, rect(), m_icon, color, m_pixelSize);
}

void IconLabel::setTurnsWithReading(bool turns)
{
    m_turnsWithReading = turns;
    update();
}

} // namespace orvex
