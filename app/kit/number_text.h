#pragma once

#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <optional>

class QFont;
class QPainter;
class QPaintDevice;

namespace orvex {

// Draws a number's text (digits, group separators, a sign) in the painter's font and pen as
// `QPainter::drawText(r, flags, text)` draws it, from the glyphs of each character laid out once per
// font: the totals and counts of a search change with every keystroke, and shaping each anew was
// most of drawing them. The font's characters are first checked to take no kerning or substitution
// from their neighbours; where they do, or for any other text, it is drawn with `drawText`.
void drawNumberText(QPainter& p, const QRectF& r, int flags, const QString& text);
// The advance of a number's text in `font` as `QFontMetricsF::horizontalAdvance` gives it, from the
// same glyphs.
qreal numberTextWidth(const QFont& font, const QString& text);
// Whether numbers in `font` on `device` are drawn from glyphs laid out once.
bool drawsNumbersFromGlyphs(const QFont& font, QPaintDevice* device);

// Lays `layout`'s text out as one unwrapped line at the origin, shaped once for both measuring and
// drawing; the line is invalid for a text with none. Without a direction the text's own is used.
QTextLine layOutOneLine(QTextLayout& layout, std::optional<Qt::LayoutDirection> direction = std::nullopt);

} // namespace orvex
