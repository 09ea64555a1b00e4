#pragma once

#include "app/kit/app_theme.h"

#include <QColor>

// Style values of the debts screens: the colours that carry a meaning and the sizes of the card.
namespace orvex::debts_style {

inline constexpr qreal kCardRadius = 18;
inline constexpr int kCardPadding = 14;
inline constexpr int kRowGap = 10;
inline constexpr int kAvatarSize = 46;
inline constexpr int kActionHeight = 38;
inline constexpr int kItemIconSize = 28;
inline constexpr int kPayButtonSize = 32;
inline constexpr int kOpenMs = 220;
inline constexpr int kRemoveMs = 320;
inline constexpr int kInsertMs = 300;
inline constexpr int kSettleMs = 380;

// The green of payments: filled pay buttons, check marks, default banners.
inline QColor payGreen()
{
    return appColors().light ? QColor(0x22, 0xC5, 0x5E) : QColor(0x34, 0xD3, 0x99);
}
inline QColor violet()
{
    return QColor(0xA7, 0x8B, 0xFA);
}
inline QColor dangerRed()
{
    return QColor(0xEF, 0x44, 0x44);
}
inline QColor mapRed()
{
    return QColor(0xF8, 0x71, 0x71);
}
inline QColor addGreen()
{
    return QColor(0x34, 0xD3, 0x99);
}
inline QColor restoredAmber()
{
    return appColors().light ? QColor(0xF5, 0x9E, 0x0B) : QColor(0xFB, 0xBF, 0x24);
}
inline QColor deletedGrey()
{
    return QColor(0x94, 0xA3, 0xB8);
}

// The background of the area's bottom sheets.
inline QColor sheetColor()
{
    return appColors().light ? QColor(Qt::white) : QColor(0x1B, 0x1E, 0x27);
}

// The total's colour by how many months are unpaid (0 none ... 3 more than two).
inline QColor severityColor(int level)
{
    switch (level) {
    case 0:
        return QColor(0xC0, 0x84, 0xFC);
    case 1:
        return appColors().light ? QColor(0xF5, 0x9E, 0x0B) : QColor(0xFB, 0xBF, 0x24);
    case 2:
        return QColor(0xFB, 0x92, 0x3C);
    default:
        return QColor(0xF4, 0x3F, 0x5E);
    }
}

} // namespace orvex::debts_style
