#pragma once

#include <QFont>

namespace orvex {

// Installs the application fonts: Noto Sans for Latin and Noto Sans Arabic for Arabic as one family
// chain, and the Material Icons font for icons. Safe to call more than once.
void installAppFonts();

// The text font at a pixel size and CSS-like weight (400 regular, 700 bold, 800/900 heavy).
QFont appFont(qreal pixelSize, int weight = 400);

// Weight of a CSS-like number.
QFont::Weight fontWeightOf(int cssWeight);

} // namespace orvex
