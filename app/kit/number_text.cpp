/*
 * Measures and draws short number strings from glyphs and advances that were laid out once per
 * font and resolution, and hands other text to Qt's own routines. A lookup goes through
 * numberGlyphsFor(), which on a miss has measureNumberGlyphs() lay out the characters singly and
 * then in pairs, and keeps the result in a static hash shared by measuring and drawing. The cached
 * glyphs count only when `usable` is set, so callers test it before they touch the arrays. The
 * one-line layout at the end serves that measuring and is also offered to other code.
 */
#include "app/kit/number_text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QStyle>
#include <QTextLayout>

#include <array>
#include <optional>

namespace orvex {

namespace {

// The position of a character here is its index into `glyphs` and `advances`, so the two arrays
// and the lookups by indexOf() follow this order.
constexpr QStringView kNumberChars = u"0123456789,.-";

// The characters of numbers in one font, each with its glyph and advance as a layout gives them.
struct NumberGlyphs
{
    // Stays false until the last check has passed; an early return leaves the other fields partly
    // filled.
    bool usable = false;
    QRawFont font;
    std::array<quint32, kNumberChars.size()> glyphs{};
    std::array<qreal, kNumberChars.size()> advances{};
    qreal ascent = 0;
    qreal height = 0;
    qreal baseline = 0; // of the glyphs in their layout
};

struct LaidLine
{
    QList<QGlyphRun> runs;
    qreal ascent = 0;
    qreal height = 0;
    qreal width = 0;
};

// The runs and metrics are returned by value, so they outlive the local layout. An invalid line
// gives an empty result, which callers notice by the count of runs.
LaidLine layOut(const QString& text, const QFont& font, QPaintDevice* device)
{
    QTextLayout layout(text, font, device);
    const QTextLine line = layOutOneLine(layout);
    if (!line.isValid())
        return {};
    return {layout.glyphRuns(), line.ascent(), line.height(), line.horizontalAdvance()};
}

// Every ordered pair of the characters once: a de Bruijn sequence, closed with its first character.
QString everyPair()
{
    // With two characters instead of thirteen the recursion gives 0 0 1 1, and the closing 0 makes
    // 0 0 1 1 0, which holds 00, 01, 11 and 10. Thirteen characters need 169 places and the
    // closing one, far fewer than the 338 of writing the pairs out separately.
    const qsizetype k = kNumberChars.size();
    QList<int> a(2 * k + 1, 0);
    QList<int> sequence;
    const auto db = [&](auto&& self, int t, int p) -> void {
        if (t > 2) {
            if (2 % p == 0)
                for (int j = 1; j <= p; ++j)
                    sequence.append(a[j]);
            return;
        }
        a[t] = a[t - p];
        self(self, t + 1, p);
        for (int j = a[t - p] + 1; j < k; ++j) {
            a[t] = j;
            self(self, t + 1, t);
        }
    };
    db(db, 1, 1);
    QString out;
    for (const int i : std::as_const(sequence))
        out += kNumberChars[i];
    return out + kNumberChars[sequence.first()];
}

NumberGlyphs measureNumberGlyphs(const QFont& font, QPaintDevice* device)
{
    NumberGlyphs g;
    for (qsizetype i = 0; i < kNumberChars.size(); ++i) {
        const LaidLine one = layOut(QString(kNumberChars[i]), font, device);
        // A character that takes several runs or glyphs, or none, cannot be stored as one index,
        // so the whole font is given up.
        if (one.runs.size() != 1 || one.runs.first().glyphIndexes().size() != 1)
            return g;
        const QGlyphRun& run = one.runs.first();
        // The first character sets the font, ascent, height and baseline. The others must match
        // them, because a number is later drawn as a single run with one raw font on one baseline.
        if (i == 0) {
            g.font = run.rawFont();
            g.ascent = one.ascent;
            g.height = one.height;
            g.baseline = run.positions().first().y();
        } else if (run.rawFont() != g.font || one.ascent != g.ascent || one.height != g.height) {
            return g;
        }
        if (run.positions().first() != QPointF(0, g.baseline))
            return g;
        g.glyphs[size_t(i)] = run.glyphIndexes().first();
        g.advances[size_t(i)] = one.width;
    }
    // Laid out side by side, each pair must stand as its characters alone do.
    const QString pairs = everyPair();
    const LaidLine all = layOut(pairs, font, device);
    // A second run would mean another font took over for some characters, and a differing glyph
    // count that characters were merged or split.
    if (all.runs.size() != 1 || all.runs.first().glyphIndexes().size() != pairs.size())
        return g;
    const QList<quint32> glyphs = all.runs.first().glyphIndexes();
    const QList<QPointF> positions = all.runs.first().positions();
    qreal x = 0;
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const size_t at = size_t(kNumberChars.indexOf(pairs[i]));
        // With advances of 8 the sequence begins 0, 0, 1 and the third glyph must stand at 16;
        // kerning that pulls it to 15 fails here, as does a glyph swapped because of its
        // neighbour.
        if (glyphs[i] != g.glyphs[at] || positions[i] != QPointF(x, g.baseline))
            return g;
        x += g.advances[at];
    }
    // The total width also covers the advance of the last character, which no following position
    // has tested.
    g.usable = all.ascent == g.ascent && all.height == g.height && all.width == x;
    return g;
}

// The reference points into the hash, and a later call may clear or grow it, so use it before
// looking up another font.
const NumberGlyphs& numberGlyphsFor(const QFont& font, QPaintDevice* device)
{
    static QHash<QString, NumberGlyphs> known;
    // The resolution is part of the key since the same font lays out differently on devices of
    // different DPI. Without a device it is 0, so widths and drawing can use separate entries.
    const QString key = font.key() + u'@' + QString::number(device ? device->logicalDpiY() : 0);
    auto it = known.constFind(key);
    if (it == known.cend()) {
        // Dropping everything at 64 entries bounds the memory without tracking use. Fonts found
        // unusable are kept as well, which spares measuring them again on each call.
        if (known.size() >= 64)
            known.clear();
        it = known.insert(key, measureNumberGlyphs(font, device));
    }
    return *it;
}

} // namespace

qreal numberTextWidth(const QFont& font, const QString& text)
{
    const NumberGlyphs& g = numberGlyphsFor(font, nullptr);
    if (!g.usable || text.isEmpty())
        return QFontMetricsF(font).horizontalAdvance(text);
    qreal width = 0;
    for (const QChar c : text) {
        const qsizetype at = kNumberChars.indexOf(c);
        // One foreign character, such as the space in "12 kB", sends the whole text to the font
        // metrics, and the sum so far is dropped.
        if (at < 0)
            return QFontMetricsF(font).horizontalAdvance(text);
        width += g.advances[size_t(at)];
    }
    return width;
}

bool drawsNumbersFromGlyphs(const QFont& font, QPaintDevice* device)
{
    return numberGlyphsFor(font, device).usable;
}

void drawNumberText(QPainter& p, const QRectF& r, int flags, const QString& text)
{
    const NumberGlyphs* g = text.isEmpty() ? nullptr : &numberGlyphsFor(p.font(), p.device());
    QList<quint32> glyphs;
    QList<QPointF> positions;
    qreal width = 0;
    if (g && g->usable) {
        glyphs.reserve(text.size());
        positions.reserve(text.size());
        for (const QChar c : text) {
            const qsizetype at = kNumberChars.indexOf(c);
            if (at < 0) {
                // Clearing the pointer marks the text for drawText() below; the glyphs gathered so
                // far are then left unused.
                g = nullptr;
                break;
            }
            glyphs.append(g->glyphs[size_t(at)]);
            // Positions are relative to the start of the baseline. With advances of 8, 3 and 8,
            // "1,5" gets 0, 8 and 11 and a width of 19.
            positions.append(QPointF(width, 0));
            width += g->advances[size_t(at)];
        }
    }
    // What drawText would place otherwise goes to it: a line taller or wider than the rectangle is
    // cut to it there, right to left a sign or mark at either end leaves the digits' side, and a
    // line put at the bottom stands by rules of its own.
    const bool endsPlain = !text.isEmpty() && text.front().isDigit() && text.back().isDigit();
    // The mask lets through horizontal alignment, top and vertical centre; other flags, such as
    // word wrap, need the full text engine.
    if (!g || !g->usable || (flags & ~int(Qt::AlignHorizontal_Mask | Qt::AlignTop | Qt::AlignVCenter))
        || (!endsPlain && p.layoutDirection() == Qt::RightToLeft) || width > r.width() || g->height > r.height()) {
        p.drawText(r, flags, text);
        return;
    }
    // Right to left this swaps left and right unless Qt::AlignAbsolute is set. A text 40 wide in a
    // rectangle of 100 then starts 60 in for right and 30 in for centre.
    const Qt::Alignment align = QStyle::visualAlignment(p.layoutDirection(), Qt::Alignment(flags));
    qreal x = r.x();
    if (align & Qt::AlignRight)
        x += r.width() - width;
    else if (align & Qt::AlignHCenter)
        x += (r.width() - width) / 2;
    qreal y = r.y();
    if (align & Qt::AlignVCenter)
        y += (r.height() - g->height) / 2;
    QGlyphRun run;
    run.setRawFont(g->font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    // The run is placed by its baseline, so the ascent is added to the top of the line.
    p.drawGlyphRun(QPointF(x, y + g->ascent), run);
}

// The returned line refers to data inside `layout`, which must outlive it. Just one line is
// created, so text after a line separator is not laid out.
QTextLine layOutOneLine(QTextLayout& layout, std::optional<Qt::LayoutDirection> direction)
{
    QTextOption option;
    if (direction)
        option.setTextDirection(*direction);
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        // The width is far beyond that of ordinary text, so it does not limit the line; it must be
        // set before endLayout().
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    return line;
}

} // namespace orvex
