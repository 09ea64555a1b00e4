/*
 * Shapes single lines of text ahead of time into flat arrays and later draws them without shaping
 * again. ShapedLines::shape runs on a worker and yields a read-only set; ShapedLineBook then finds
 * the same fonts on the drawing thread, and drawOneLine asks it for a line, laying the text out
 * itself when there is none. Lines index runs, runs index fonts and glyphs, and a glyph's x and y
 * stand at twice its index. Font objects stay on the thread that made them; only their
 * descriptions cross over.
 */
#include "app/kit/shaped_lines.h"

#include "app/kit/number_text.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QThreadPool>
#include <QVarLengthArray>

#include <optional>
#include <utility>

namespace orvex {

QFont ShapingFont::toFont() const
{
    QFont f;
    f.setFamilies(families);
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    f.setHintingPreference(hinting);
    return f;
}

// Checks by round trip: a font rebuilt from the stored values must equal the given one, so an
// attribute that is not stored makes this return nothing.
std::optional<ShapingFont> ShapingFont::of(const QFont& font)
{
    if (font.pixelSize() <= 0)
        return std::nullopt;
    ShapingFont s{font.families(), font.pixelSize(), font.weight(), font.italic(), font.hintingPreference()};
    if (s.toFont() != font)
        return std::nullopt;
    return s;
}

namespace {

bool sameShapingFont(const ShapingFont& a, const ShapingFont& b)
{
    return a.families == b.families && a.pixelSize == b.pixelSize && a.weight == b.weight && a.italic == b.italic
        && a.hinting == b.hinting;
}

bool sameRunFont(const ShapedLines::RunFont& a, const ShapedLines::RunFont& b)
{
    // The probe is left out: a font just described has none yet, and it must still match a listed
    // one.
    return a.family == b.family && a.style == b.style && a.pixelSize == b.pixelSize && a.weight == b.weight
        && a.italic == b.italic;
}

ShapedLines::RunFont describeRawFont(const QRawFont& raw)
{
    return {raw.familyName(), raw.styleName(), raw.pixelSize(), raw.weight(), int(raw.style()), {}};
}

// A character (or pair) of `text` that `raw` draws in its line: laid out alone on another thread in
// the same font, it finds that thread's copy of the font. Letters first: a mark or a control may go
// with its neighbour's font. Empty when there is none.
QString probeFor(const QTextLayout& layout, const QString& text, const QRawFont& raw)
{
    for (const bool lettersOnly : {true, false}) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const char32_t c = length == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
            const bool letter = QChar::isLetterOrNumber(c) || QChar::isPunct(c) || QChar::isSymbol(c);
            // The first pass takes letters, digits, punctuation and symbols, the second all the
            // rest, so no character is tried twice.
            if (lettersOnly == letter) {
                for (const QGlyphRun& run : layout.glyphRuns(int(i), int(length)))
                    if (run.rawFont() == raw && !run.glyphIndexes().isEmpty())
                        return text.mid(i, length);
            }
            i += length - 1;
        }
    }
    return {};
}

} // namespace

// Each new text is either copied from previous or laid out here; both ways append to the same
// arrays, so every start index written is the array's size just before the append.
std::shared_ptr<const ShapedLines> ShapedLines::shape(const ShapingFont& font, Qt::LayoutDirection direction,
    const QStringList& texts, const std::shared_ptr<const ShapedLines>& previous)
{
    auto out = std::make_shared<ShapedLines>();
    out->m_font = font;
    out->m_direction = direction;
    const bool reuse = previous && previous->m_direction == direction && sameShapingFont(previous->m_font, font);
    // Copied runs keep their font numbers, so the old list is taken whole and in order, and new
    // fonts are added behind it.
    if (reuse)
        out->m_fonts = previous->m_fonts;
    out->m_index.reserve(texts.size());
    out->m_lines.reserve(size_t(texts.size()));
    out->m_runs.reserve(size_t(texts.size()) * 2);
    out->m_glyphs.reserve(size_t(texts.size()) * 16);
    out->m_positions.reserve(size_t(texts.size()) * 32);
    const QFont qfont = font.toFont();
    // This thread's fonts met so far, with their places in the list; never leave this call.
    QList<std::pair<QRawFont, qint32>> met;
    for (const QString& text : texts) {
        if (text.isEmpty() || out->m_index.contains(text))
            continue;
        if (const Line* old = reuse ? previous->find(text) : nullptr) {
            Line line = *old;
            line.firstRun = qint32(out->m_runs.size());
            for (qint32 i = 0; i < old->runs; ++i) {
                Run run = previous->run(old->firstRun + i);
                const quint32* glyphs = previous->glyphs(run);
                const float* xy = previous->positions(run);
                // Glyphs move to a new place, so the start is rebased while count, font and flags
                // stay. With 40 glyphs already stored the run starts at 40 and its positions at
                // float 80.
                run.first = qint32(out->m_glyphs.size());
                out->m_glyphs.insert(out->m_glyphs.end(), glyphs, glyphs + run.count);
                out->m_positions.insert(out->m_positions.end(), xy, xy + 2 * qsizetype(run.count));
                out->m_runs.push_back(run);
            }
            out->m_index.insert(text, qint32(out->m_lines.size()));
            out->m_lines.push_back(line);
            continue;
        }
        QTextLayout layout(text, qfont);
        const QTextLine laid = layOutOneLine(layout, direction);
        // The text gets no entry, so find returns null for it and the drawing side shapes it
        // itself.
        if (!laid.isValid())
            continue;
        const QList<QGlyphRun> glyphRuns = layout.glyphRuns();
        Line line{float(laid.naturalTextWidth()), float(laid.horizontalAdvance()), float(laid.height()),
            qint32(out->m_runs.size()), qint32(glyphRuns.size())};
        for (const QGlyphRun& glyphRun : glyphRuns) {
            const QRawFont raw = glyphRun.rawFont();
            qint32 fontAt = -1;
            for (const auto& [known, at] : std::as_const(met))
                if (known == raw)
                    fontAt = at;
            if (fontAt < 0) {
                // A font not met in this call may still be listed, taken over from previous or
                // described alike, so the description is compared before a new entry is made.
                RunFont described = describeRawFont(raw);
                for (qsizetype i = 0; i < out->m_fonts.size() && fontAt < 0; ++i)
                    if (sameRunFont(out->m_fonts.at(i), described))
                        fontAt = qint32(i);
                if (fontAt < 0) {
                    described.probe = probeFor(layout, text, raw);
                    fontAt = qint32(out->m_fonts.size());
                    out->m_fonts.append(described);
                }
                met.append({raw, fontAt});
            }
            const QList<quint32> glyphs = glyphRun.glyphIndexes();
            const QList<QPointF> positions = glyphRun.positions();
            // Glyphs and positions share one index, so both are cut to the shorter list.
            const qsizetype count = std::min(glyphs.size(), positions.size());
            Run run{fontAt, qint32(out->m_glyphs.size()), qint32(count), quint32(glyphRun.flags().toInt())};
            out->m_glyphs.insert(out->m_glyphs.end(), glyphs.cbegin(), glyphs.cbegin() + count);
            for (qsizetype i = 0; i < count; ++i) {
                out->m_positions.push_back(float(positions.at(i).x()));
                out->m_positions.push_back(float(positions.at(i).y()));
            }
            out->m_runs.push_back(run);
        }
        out->m_index.insert(text, qint32(out->m_lines.size()));
        out->m_lines.push_back(line);
    }
    return out;
}

const ShapedLines::Line* ShapedLines::find(const QString& text) const
{
    const auto it = m_index.constFind(text);
    // Points into the set's own vector and is valid as long as the set lives.
    return it == m_index.cend() ? nullptr : &m_lines[size_t(*it)];
}

ShapedLineBook::ShapedLineBook(std::shared_ptr<const ShapedLines> lines) : m_lines(std::move(lines))
{
    if (!m_lines)
        return;
    m_font = m_lines->font().toFont();
    for (const ShapedLines::RunFont& described : m_lines->fonts()) {
        QRawFont found;
        if (!described.probe.isEmpty()) {
            QTextLayout probe(described.probe, m_font);
            layOutOneLine(probe, m_lines->direction());
            const QList<QGlyphRun> runs = probe.glyphRuns();
            // The probe must come out as one run in a font of the same description; with two runs
            // it would be unclear which font was meant, and the entry stays invalid.
            if (runs.size() == 1 && sameRunFont(describeRawFont(runs.first().rawFont()), described))
                found = runs.first().rawFont();
        }
        // Appended even when nothing was found, since runs look fonts up by position in this list.
        m_rawFonts.append(found);
    }
}

const ShapedLines::Line* ShapedLineBook::lineFor(const QPainter& p, const QString& text) const
{
    if (!m_lines || p.layoutDirection() != m_lines->direction() || p.font() != m_font)
        return nullptr;
    const ShapedLines::Line* line = m_lines->find(text);
    if (!line)
        return nullptr;
    // One font not found turns down the whole line, so a line is not drawn with some runs absent.
    for (qint32 i = 0; i < line->runs; ++i)
        if (!m_rawFonts.at(m_lines->run(line->firstRun + i).font).isValid())
            return nullptr;
    return line;
}

void ShapedLineBook::draw(QPainter& p, const QPointF& origin, const ShapedLines::Line& line) const
{
    // Put where the line's own drawing puts it: on a 64th of a pixel, cut toward zero. Under a
    // scale the place left between shows in the glyphs' place within a device pixel.
    const auto onSixtyFourths = [](qreal v) { return qreal(int(v * 64)) / 64; };
    // For example 10.51 becomes 672 / 64 = 10.5.
    const QPointF at(onSixtyFourths(origin.x()), onSixtyFourths(origin.y()));
    for (qint32 i = 0; i < line.runs; ++i) {
        const ShapedLines::Run& run = m_lines->run(line.firstRun + i);
        QVarLengthArray<QPointF, 64> positions(run.count);
        const float* xy = m_lines->positions(run);
        for (qint32 k = 0; k < run.count; ++k)
            positions[k] = QPointF(xy[2 * k], xy[2 * k + 1]);
        QGlyphRun glyphRun;
        glyphRun.setRawFont(m_rawFonts.at(run.font));
        // setRawData keeps the pointers without copying, so positions and the shared lines must
        // live until drawGlyphRun returns.
        glyphRun.setRawData(m_lines->glyphs(run), positions.constData(), run.count);
        glyphRun.setFlags(QGlyphRun::GlyphRunFlags::fromInt(run.flags));
        p.drawGlyphRun(at, glyphRun);
    }
}

void drawOneLine(QPainter& p, const QRectF& r, Qt::Alignment flags, const QString& text, const ShapedLineBook* book)
{
    const Qt::Alignment align = QStyle::visualAlignment(p.layoutDirection(), flags);
    const ShapedLines::Line* ahead = book ? book->lineFor(p, text) : nullptr;
    std::optional<QTextLayout> layout;
    QTextLine line;
    qreal natural = 0;
    qreal advance = 0;
    qreal height = 0;
    if (ahead) {
        natural = ahead->naturalWidth;
        advance = ahead->advance;
        height = ahead->height;
    } else {
        // The layout is declared outside this branch because line refers into it and is drawn
        // further down.
        layout.emplace(text, p.font(), p.device());
        line = layOutOneLine(*layout, p.layoutDirection());
        if (!line.isValid())
            return;
        natural = line.naturalTextWidth();
        advance = line.horizontalAdvance();
        height = line.height();
    }
    // The elided text differs from the shaped one and is laid out by drawText, which gets the
    // unresolved flags since it applies the direction itself.
    if (natural > r.width()) {
        p.drawText(r, flags, QFontMetricsF(p.font()).elidedText(text, Qt::ElideRight, r.width()));
        return;
    }
    qreal yoff = 0;
    if (align & Qt::AlignBottom)
        yoff = r.height() - height;
    else if (align & Qt::AlignVCenter)
        yoff = (r.height() - height) / 2;
    qreal xoff = 0;
    qreal boundsOff = 0;
    // The line is placed by its advance, while its bounds for the clip test use the natural width,
    // as the two can differ.
    if (align & Qt::AlignRight) {
        xoff = r.width() - advance;
        boundsOff = r.width() - natural;
    } else if (align & Qt::AlignHCenter) {
        xoff = (r.width() - advance) / 2;
        boundsOff = (r.width() - natural) / 2;
    }
    // A line taller than the rectangle is cut to it, as drawText cuts it.
    const bool clip = !r.contains(QRectF(r.x() + boundsOff, r.y() + yoff, natural, height));
    // With a height of 20 in a rectangle of 16, centred, yoff is -2 and the line sticks out by 2
    // at both ends.
    if (clip) {
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
    }
    const QPointF at(r.x() + xoff, r.y() + yoff);
    if (ahead)
        book->draw(p, at, *ahead);
    else
        line.draw(&p, at);
    if (clip)
        p.restore();
}

// The pool is made on first use and deleted by the routine that runs as the application object
// goes, which also nulls the pointer, so no call may come after that.
QThreadPool& shapingWorker()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        // Its thread's fonts go with the application, as the global pool's do.
        qAddPostRoutine([] { delete std::exchange(pool, nullptr); });
        return p;
    }();
    return *pool;
}

} // namespace orvex
