/*
 * Builds single-line glyph runs for short Latin texts out of per-character measurements that are
 * made on demand and then kept. `layOut` accepts a text when each character has a usable `Glyph`
 * and each neighbouring pair passes `plainPair`; it then adds up the advances and takes the line's
 * height and baseline from `metrics`. Those three lookups fill their tables through real
 * `QTextLayout` runs, so the first use of a character, pair or font set costs a layout and later
 * uses a table read. Font numbers are positions in `m_fonts`, which only grows, so stored numbers
 * stay valid.
 */
#include "app/debts/report_glyph_cache.h"

#include <QTextLayout>

#include <cmath>

namespace orvex {

namespace {

// One line of `text` from the left, laid out as the report's pieces are.
QTextLine laidLine(QTextLayout& layout)
{
    // Measuring with the same options each time makes single characters, pairs and samples
    // comparable. NoWrap keeps the text on the one line that is created.
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return line;
}

// Sums of advances may differ from the layout's own figure in the last bits, so positions are not
// compared exactly.
bool sameX(qreal a, qreal b)
{
    return std::abs(a - b) < 1e-9;
}

} // namespace

ReportGlyphCache::ReportGlyphCache(const QFont& font, const QPaintDevice* device)
    : m_font(device ? QFont(font, device) : font), m_pairs(size_t(kCount) * kCount, 0)
{ }

const ReportGlyphCache::Glyph& ReportGlyphCache::glyph(char16_t c)
{
    Glyph& g = m_glyphs[c - kFirst];
    if (g.known)
        return g;
    // Set before measuring, so a character that fails below stays known but unusable and is not
    // laid out again.
    g.known = true;
    QTextLayout layout(QString(QChar(c)), m_font);
    const QTextLine line = laidLine(layout);
    const QList<QGlyphRun> runs = line.isValid() ? line.glyphRuns() : QList<QGlyphRun>();
    // One character must give one glyph in one run. Glyph 0 is the font's missing-character glyph,
    // so it counts as a failure.
    if (runs.size() != 1 || runs.first().glyphIndexes().size() != 1 || runs.first().glyphIndexes().first() == 0)
        return g;
    const QGlyphRun& run = runs.first();
    if (run.isRightToLeft() || !sameX(run.positions().first().x(), 0))
        return g;
    qsizetype font = m_fonts.indexOf(run.rawFont());
    if (font < 0) {
        // At eight fonts no more are taken, and characters of a further font stay unusable. Font
        // numbers thus run from 0 to 7 and fit the bit set that `layOut` builds.
        if (m_fonts.size() >= 8)
            return g;
        // Both lists grow together: `m_sample` at a position holds a character drawn by the font
        // at that position.
        m_fonts.append(run.rawFont());
        m_sample.append(c);
        font = m_fonts.size() - 1;
    }
    g.usable = true;
    g.font = int(font);
    g.index = run.glyphIndexes().first();
    g.advance = line.naturalTextWidth();
    return g;
}

bool ReportGlyphCache::plainPair(char16_t a, char16_t b)
{
    // One row per first character: for 'A' then 'B' the place is 33 * 95 + 34 = 3169. Order
    // matters, so 'B' then 'A' has its own entry.
    qint8& known = m_pairs[size_t(a - kFirst) * kCount + (b - kFirst)];
    if (known != 0)
        return known > 0;
    // Stored as a refusal first, so each early return below leaves the answer behind; only the end
    // turns it into 1.
    known = -1;
    const Glyph& first = glyph(a);
    const Glyph& second = glyph(b);
    const QChar pair[2]{QChar(a), QChar(b)};
    QTextLayout layout(QString(pair, 2), m_font);
    const QTextLine line = laidLine(layout);
    if (!line.isValid() || !sameX(line.naturalTextWidth(), first.advance + second.advance))
        return false;
    // Each glyph as alone, the second where the first's advance ends: neither kerned nor joined.
    QList<std::pair<quint32, qreal>> found;
    for (const QGlyphRun& run : line.glyphRuns()) {
        if (run.isRightToLeft())
            return false;
        const int font = int(m_fonts.indexOf(run.rawFont()));
        for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i) {
            // The first glyph found is held against `a`, the next against `b`; a third, or one
            // from another font, refuses the pair.
            const Glyph& expected = found.isEmpty() ? first : second;
            if (found.size() >= 2 || font != expected.font || run.glyphIndexes().at(i) != expected.index)
                return false;
            found.append({run.glyphIndexes().at(i), run.positions().at(i).x()});
        }
    }
    if (found.size() != 2 || !sameX(found.at(0).second, 0) || !sameX(found.at(1).second, first.advance))
        return false;
    known = 1;
    return true;
}

const ReportGlyphCache::Metrics& ReportGlyphCache::metrics(unsigned fonts)
{
    // Keyed by the set of fonts, so texts using fonts 0 and 2 share the entry 5, whatever their
    // characters.
    if (const auto known = m_metrics.constFind(fonts); known != m_metrics.cend())
        return *known;
    // A line's height and baseline come from the fonts it uses: a character of each.
    QString sample;
    for (qsizetype f = 0; f < m_sample.size(); ++f)
        if (fonts & (1u << f))
            sample.append(QChar(m_sample.at(f)));
    QTextLayout layout(sample, m_font);
    const QTextLine line = laidLine(layout);
    Metrics m;
    const QList<QGlyphRun> runs = line.glyphRuns();
    m.ascent
        = runs.isEmpty() || runs.first().positions().isEmpty() ? line.ascent() : runs.first().positions().first().y();
    m.height = line.height();
    return *m_metrics.insert(fonts, m);
}

std::optional<ReportGlyphCache::Line> ReportGlyphCache::layOut(QStringView text, qreal maxWidth)
{
    if (text.isEmpty())
        return std::nullopt;
    unsigned fonts = 0;
    qreal width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Spaces are left out: a line's width leaves its trailing ones out, and lines break at them.
        const char16_t c = text.at(i).unicode();
        // The first test refuses the space as well as control characters, the second 0x7F and
        // everything above it.
        if (c <= kFirst || c - kFirst >= kCount)
            return std::nullopt;
        const Glyph& g = glyph(c);
        if (!g.usable || (i > 0 && !plainPair(text.at(i - 1).unicode(), c)))
            return std::nullopt;
        fonts |= 1u << g.font;
        width += g.advance;
    }
    // A line that nearly fills the width is left to the line breaker.
    if (width > maxWidth - 1)
        return std::nullopt;
    const Metrics& m = metrics(fonts);
    Line line;
    line.width = width;
    line.height = m.height;
    qreal x = 0;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    int font = -1;
    // Ends the run being gathered. The exchange leaves both lists empty for the next font, while
    // `x` goes on across runs.
    const auto close = [&] {
        if (glyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(m_fonts.at(font));
        run.setGlyphIndexes(std::exchange(glyphs, {}));
        run.setPositions(std::exchange(positions, {}));
        line.runs.append(run);
    };
    for (const QChar c : text) {
        // Read directly, since the first loop has already measured every character of the text.
        const Glyph& g = m_glyphs[c.unicode() - kFirst];
        if (g.font != font) {
            close();
            font = g.font;
        }
        glyphs.append(g.index);
        positions.append(QPointF(x, m.ascent));
        x += g.advance;
    }
    close();
    return line;
}

} // namespace orvex
