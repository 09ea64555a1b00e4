#pragma once

#include <QColor>
#include <QtGlobal>

// Shared shapes, spacings and type sizes of the widget kit. Colours live in AppTheme; this header
// holds the numbers every screen shares so that they are written once.
namespace orvex::style {

// Corner radii.
inline constexpr qreal kCardRadius = 18;
inline constexpr qreal kDialogRadius = 22;
inline constexpr qreal kConfirmDialogRadius = 20;
inline constexpr qreal kSheetRadius = 22;
inline constexpr qreal kMessageBarRadius = 14;
inline constexpr qreal kButtonRadius = 12;
inline constexpr qreal kTextButtonRadius = 10;
inline constexpr qreal kInputRadius = 12;
inline constexpr qreal kChipRadius = 20;
inline constexpr qreal kCheckBoxRadius = 6;
inline constexpr qreal kToastRadius = 16;

// Spacings.
inline constexpr int kPagePadding = 16;
inline constexpr int kCardPadding = 16;
inline constexpr int kGap = 10;
inline constexpr int kSmallGap = 6;

// Type sizes in logical pixels and weights (CSS-like 100..900).
inline constexpr qreal kAppBarTitleSize = 17;
inline constexpr qreal kDialogTitleSize = 16;
inline constexpr qreal kBodySize = 13;
inline constexpr qreal kLabelSize = 12;
inline constexpr qreal kHintSize = 13;
inline constexpr qreal kErrorTextSize = 11;
inline constexpr qreal kButtonTextSize = 14;
inline constexpr qreal kTextButtonTextSize = 13;
inline constexpr qreal kIconSize = 22;
inline constexpr int kWeightTitle = 700;
inline constexpr int kWeightHeadline = 800;
inline constexpr qreal kBodyLineHeight = 1.5;

// Input borders.
inline constexpr qreal kInputBorderWidth = 0.6;
inline constexpr qreal kInputFocusBorderWidth = 1.4;

// Scrim of modal sheets and dialogs.
inline constexpr int kScrimAlphaLight = 84;
inline constexpr int kScrimAlphaDark = 140;

// Standard durations in logical milliseconds.
inline constexpr int kPageTransitionMs = 300;
inline constexpr int kSheetEnterMs = 260;
inline constexpr int kSheetExitMs = 200;
inline constexpr int kDialogEnterMs = 200;
inline constexpr int kDialogExitMs = 150;

// `color` with its alpha set to `opacity` (0..1) of full.
inline QColor withAlpha(QColor color, qreal opacity)
{
    color.setAlphaF(float(qBound<qreal>(0, opacity, 1)));
    return color;
}

// The one blend of two colours: `from` moved toward `to` by `t` (0: from, 1: to), every channel
// and the alpha along a straight line.
inline QColor blend(const QColor& from, const QColor& to, qreal t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
        float(from.greenF() + (to.greenF() - from.greenF()) * t), float(from.blueF() + (to.blueF() - from.blueF()) * t),
        float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

} // namespace orvex::style
