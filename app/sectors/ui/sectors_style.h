#pragma once

#include "app/kit/app_theme.h"

#include <QColor>

#include <optional>

// The sector tools' colour roles beside the theme's own (text, card, page, borders, accent), each
// with its light and dark value, and their shapes.
namespace orvex::sectorstyle {

inline constexpr qreal kCardRadius = 16;

inline QColor pickTheme(QRgb light, QRgb dark)
{
    return QColor::fromRgb(appColors().light ? light : dark);
}
inline QColor green()
{
    return pickTheme(0x22C55E, 0x34D399);
}
inline QColor amber()
{
    return pickTheme(0xF59E0B, 0xFBBF24);
}
inline QColor red()
{
    return pickTheme(0xEF4444, 0xF87171);
}
inline QColor blue()
{
    return pickTheme(0x0369A1, 0x7DD3FC);
}
inline QColor hint()
{
    return QColor::fromRgb(0x71717A);
}
inline QColor track()
{
    return pickTheme(0xFAFBFD, 0x272A33);
}
inline QColor hairline()
{
    return appColors().light ? QColor::fromRgb(0xE2E4EA) : QColor(255, 255, 255, 31);
}

// A health or link-quality score: none grey, above 84 green, below 65 red, else amber.
inline QColor healthColor(std::optional<qint64> score)
{
    if (!score)
        return appColors().secondaryText;
    return *score > 84 ? green() : *score < 65 ? red() : amber();
}

// A card's tone: "critical" and "down" red, "warning" amber, "ok" green, "busy" the accent, else
// grey.
inline QColor toneColor(const QString& tone)
{
    if (tone == u"critical" || tone == u"down")
        return red();
    if (tone == u"warning")
        return amber();
    if (tone == u"ok")
        return green();
    if (tone == u"busy")
        return appColors().accent;
    return appColors().secondaryText;
}

} // namespace orvex::sectorstyle
