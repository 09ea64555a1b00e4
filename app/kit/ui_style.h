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

// The colour between `a` and `b` at `t` (0..1), every channel and the alpha linearly.
inline QColor mixColors(const QColor& a, const QColor& b, qreal t)
{
    const auto lerp = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()), lerp(a.blueF(), b.blueF()),
        lerp(a.alphaF(), b.alphaF()));
}

// `color` moved by the fraction `k` toward opaque white (k = 0 keeps it, k = 1 is white).
inline QColor mixWithWhite(const QColor& color, qreal k)
{
    return mixColors(color, QColor(255, 255, 255), k);
}

} // namespace orvex::style
