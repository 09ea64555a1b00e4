#pragma once

#include "app/kit/app_theme.h"
#include "app/subscribers/subscriber_format.h"

#include <QColor>

// Style values of the subscriber screens: the plan colours and the sizes of the card's parts.
namespace orvex::subscribers_style {

inline constexpr int kCardPadding = 12;
inline constexpr qreal kCardRadius = 16;
inline constexpr qreal kBadgeRadius = 8;
inline constexpr int kBadgeHeight = 34;
inline constexpr qreal kExpiryBoxRadius = 12;
inline constexpr int kStatusDotSize = 11;
inline constexpr qreal kNameSize = 15;
inline constexpr qreal kDetailSize = 12;

inline QColor skyBlue()
{
    return QColor(0x0E, 0xA5, 0xE9);
}
inline QColor teal()
{
    return QColor(0x14, 0xB8, 0xA6);
}
inline QColor rose()
{
    return QColor(0xF4, 0x3F, 0x5E);
}
inline QColor cyan()
{
    return QColor(0x06, 0xB6, 0xD4);
}
// The darkest slate of an expired line that is still online.
inline QColor darkSlate()
{
    return QColor(0x0F, 0x17, 0x2A);
}
inline QColor whatsappGreen()
{
    return QColor(0x25, 0xD3, 0x66);
}
inline QColor locationRed()
{
    return QColor(0xE5, 0x39, 0x35);
}

inline QColor tierColour(ProfileTier tier)
{
    const AppColors& c = appColors();
    switch (tier) {
    case ProfileTier::accent:
        return c.accent;
    case ProfileTier::sky:
        return skyBlue();
    case ProfileTier::amber:
        return c.amber;
    case ProfileTier::teal:
        return teal();
    case ProfileTier::rose:
        return rose();
    case ProfileTier::cyan:
        return cyan();
    case ProfileTier::green:
        return c.success;
    case ProfileTier::red:
        return c.error;
    case ProfileTier::grey:
        return c.secondaryText;
    }
    return c.accent;
}

// The plan's colour, the same name always the same colour.
inline QColor profileTierColour(const QString& profile)
{
    return tierColour(profileTier(profile));
}

} // namespace orvex::subscribers_style
