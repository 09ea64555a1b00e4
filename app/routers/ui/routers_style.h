/*
 * Holds the sizes, radii and tints of the router widgets; the tints are alpha fractions from 0 to
 * 1, handed to withAlpha over a base colour.
 */
#pragma once

#include <QColor>

namespace orvex::routers_style {

inline constexpr int kButtonHeight = 46;
inline constexpr qreal kTileRadius = 16;
inline constexpr qreal kChipRadius = 10;
inline constexpr qreal kPillRadius = 12;
inline constexpr int kTileIconBox = 44;
inline constexpr int kLogIconBox = 28;
inline constexpr qreal kTintStrong = 0.16;
inline constexpr qreal kTintSoft = 0.10;
inline constexpr qreal kBorderTint = 0.35;
inline constexpr int kHeaderHeight = 56;
inline constexpr int kMaxTopics = 3;

} // namespace orvex::routers_style
