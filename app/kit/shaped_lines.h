#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QThreadPool;

namespace orvex {

// A font as plain values, for shaping on another thread: a QFont made on one thread is not used on
// another (its engines are the thread's own).
struct ShapingFont
{
    QStringList families;
    int pixelSize = 0;
    int weight = QFont::Normal;
    bool italic = false;
    QFont::HintingPreference hinting = QFont::PreferDefaultHinting;

    QFont toFont() const;
    // The values of `font`, or nothing when it has others they would lose (a point size, a line
    // through or under it, spacing): such a font is not shaped ahead.
    static std::optional<ShapingFont> of(const QFont& font);
};

// Texts laid out as single lines in one font and direction on a worker, kept as plain data: each
// line's glyph indexes and positions by run, the font of each run by its family, style and size, and
// the line's width, advance and height. No font object of the worker's goes with them.
class ShapedLines
{
public:
    // Shapes every text of `texts` (a first time each) on the calling thread. Lines of `previous`,
    // shaped in the same font and direction, are taken over as they are.
    static std::shared_ptr<const ShapedLines> shape(const ShapingFont& font, Qt::LayoutDirection direction,
        const QStringList& texts, const std::shared_ptr<const ShapedLines>& previous = nullptr);

    const ShapingFont& font() const { return m_font; }
    Qt::LayoutDirection direction() const { return m_direction; }
    qsizetype size() const { return qsizetype(m_lines.size()); }

    // A run's font as the worker found it, and a text of its own characters that it alone draws,
    // with which the drawing thread finds its own copy of the font.
    struct RunFont
    {
        QString family;
        QString style;
        qreal pixelSize = 0;
        int weight = 0;
        int italic = 0;
        QString probe;
    };
    struct Run
    {
        qint32 font = 0;
        qint32 first = 0; // into the glyphs
        qint32 count = 0;
        quint32 flags = 0; // QGlyphRun::GlyphRunFlags
    };
    struct Line
    {
        float naturalWidth = 0;
        float advance = 0;
        float height = 0;
        qint32 firstRun = 0;
        qint32 runs = 0;
    };
    const Line* find(const QString& text) const;
    const QList<RunFont>& fonts() const { return m_fonts; }
    const Run& run(qint32 at) const { return m_runs[size_t(at)]; }
    const quint32* glyphs(const Run& run) const { return m_glyphs.data() + run.first; }
    // x, y of each glyph of the run, the line standing at the origin.
    const float* positions(const Run& run) const { return m_positions.data() + 2 * qsizetype(run.first); }

private:
    ShapingFont m_font;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    QList<RunFont> m_fonts;
    std::vector<quint32> m_glyphs;
    std::vector<float> m_positions;
    std::vector<Run> m_runs;
    std::vector<Line> m_lines;
    QHash<QString, qint32> m_index;
};

// Shaped lines made ready for drawing on the thread that makes this (the UI thread): each run's font
// found anew there by laying out its probe, and used only where it is the font the worker found.
class ShapedLineBook
{
public:
    explicit ShapedLineBook(std::shared_ptr<const ShapedLines> lines);

    // The line of `text` when it was shaped ahead in the painter's font and direction and all its
    // runs' fonts were found here; null otherwise.
    const ShapedLines::Line* lineFor(const QPainter& p, const QString& text) const;
    // Draws the line with its origin at `origin`, as `QTextLine::draw` would.
    void draw(QPainter& p, const QPointF& origin, const ShapedLines::Line& line) const;

    const std::shared_ptr<const ShapedLines>& lines() const { return m_lines; }

private:
    std::shared_ptr<const ShapedLines> m_lines;
    QFont m_font;
    QList<QRawFont> m_rawFonts; // by the lines' fonts; invalid where not found
};

// Draws one line of text as `QPainter::drawText(r, flags, text)` does, elided at its end when it
// does not fit, shaping it once: from `book` when it holds the text in the painter's font and
// direction, else here (a name that fits was shaped to be measured and again to be drawn).
void drawOneLine(
    QPainter& p, const QRectF& r, Qt::Alignment flags, const QString& text, const ShapedLineBook* book = nullptr);

// The UI layer's own worker for what it readies ahead of the user's input, shaping and search texts
// (one thread): the global pool's threads may be held for seconds by the store's tasks.
QThreadPool& shapingWorker();

} // namespace orvex
