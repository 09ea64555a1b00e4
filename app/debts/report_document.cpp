/*
 * Turns a ReportPageSet into PDF bytes. Elements form a tree of descriptions in points; layOut
 * measures them into Laid objects in device units, ReportRenderer builds blocks from these,
 * paginateReportBlocks shares the blocks out among pages, and LaidReport paints a page on a
 * ReportCanvas. The whole report is laid out before painting starts, since each footer shows the
 * page count. renderReportPdf loads the fonts, then uses the reports' own writer if asked, and
 * Qt's otherwise or when the own one cannot embed a font. While painting, the thread's
 * paintedGlyphs collects the glyphs for the text layer.
 */
#include "app/debts/report_document.h"

#include "app/debts/report_glyph_cache.h"
#include "app/debts/report_pdf_writer.h"
#include "app/debts/report_text_layer.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QLinearGradient>
#include <QMutex>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace orvex {

// Element descriptions ---------------------------------------------------------------------------

struct ReportElement::Node
{
    // The kind decides which fields below count: piece and text read the text fields, flow and
    // column the children and spacing, row also flexIndex and fill, box its one child with color,
    // radius and padding, dot and space the width and height. Lengths stay in points until layout
    // multiplies them by the context's unit.
    enum class Kind { piece, text, flow, column, row, box, dot, space };
    Kind kind = Kind::space;
    QString text;
    ReportTextStyle style;
    // Without a value the text follows the document's direction, known only at layout.
    std::optional<Qt::LayoutDirection> direction;
    // 0 sets no limit; otherwise the lines beyond it are not laid out at all.
    int maxLines = 0;
    QList<ReportElement> children;
    qreal spacing = 0;
    // The child that gets the width its siblings leave. A value outside the children, such as -1,
    // means that no child is flexible.
    int flexIndex = -1;
    // For the flexible child: true gives its slot the whole free width, false shrinks the slot to
    // what the child used.
    bool fill = true;
    QColor color;
    qreal radius = 0;
    qreal paddingAcross = 0;
    qreal paddingDown = 0;
    qreal width = 0;
    qreal height = 0;
};

namespace {

// Pieces and mixed texts carry the same fields; the kind alone decides whether layout takes the
// text as one run or splits it by direction first.
std::shared_ptr<ReportElement::Node> textNode(ReportElement::Node::Kind kind, const QString& text,
    const ReportTextStyle& style, std::optional<Qt::LayoutDirection> direction, int maxLines)
{
    auto node = std::make_shared<ReportElement::Node>();
    node->kind = kind;
    node->text = text;
    node->style = style;
    node->direction = direction;
    node->maxLines = maxLines;
    return node;
}

} // namespace

ReportElement ReportElement::piece(
    const QString& text, const ReportTextStyle& style, std::optional<Qt::LayoutDirection> direction, int maxLines)
{
    return ReportElement(textNode(Node::Kind::piece, text, style, direction, maxLines));
}

ReportElement ReportElement::mixed(
    const QString& text, const ReportTextStyle& style, std::optional<Qt::LayoutDirection> direction, int maxLines)
{
    return ReportElement(textNode(Node::Kind::text, text, style, direction, maxLines));
}

// The pieces go side by side and wrap as wholes when a line is full; the gap is in points.
ReportElement ReportElement::flow(const QList<ReportElement>& pieces, qreal gap)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::flow;
    node->children = pieces;
    node->spacing = gap;
    return ReportElement(std::move(node));
}

ReportElement ReportElement::column(const QList<ReportElement>& children, qreal spacing)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::column;
    node->children = children;
    node->spacing = spacing;
    return ReportElement(std::move(node));
}

ReportElement ReportElement::row(const QList<ReportElement>& children, qreal spacing, int flexIndex, bool fill)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::row;
    node->children = children;
    node->spacing = spacing;
    node->flexIndex = flexIndex;
    node->fill = fill;
    return ReportElement(std::move(node));
}

ReportElement ReportElement::box(
    const ReportElement& child, const QColor& fill, qreal radius, qreal paddingAcross, qreal paddingDown)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::box;
    // LaidBox reads the first child without a test, so a box must have exactly this one.
    node->children = {child};
    node->color = fill;
    node->radius = radius;
    node->paddingAcross = paddingAcross;
    node->paddingDown = paddingDown;
    return ReportElement(std::move(node));
}

ReportElement ReportElement::dot(qreal diameter, const QColor& color)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::dot;
    node->width = diameter;
    node->height = diameter;
    node->color = color;
    return ReportElement(std::move(node));
}

ReportElement ReportElement::space(qreal width, qreal height)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::space;
    node->width = width;
    node->height = height;
    return ReportElement(std::move(node));
}

ReportElement pdfText(
    const QString& text, const ReportTextStyle& style, std::optional<Qt::LayoutDirection> direction, int maxLines)
{
    // Split when laid out: where the neutrals between runs go depends on the document's direction.
    return ReportElement::mixed(normalizeReportText(text), style, direction, maxLines);
}

namespace {
// The runs of a mixed text, one after another.
ReportElement flowOfRuns(const ReportElement::Node& node, const QList<ReportTextRun>& runs)
{
    // Each run becomes a piece with its own direction, while the style is shared.
    QList<ReportElement> pieces;
    pieces.reserve(runs.size());
    for (const ReportTextRun& run : runs)
        pieces.append(ReportElement::piece(run.text, node.style, run.direction));
    // The gap grows with the text: size 10 gives 2.8 points between runs, size 7.5 gives 2.1.
    return ReportElement::flow(pieces, 0.28 * node.style.size);
}
} // namespace

namespace reportcolors {
// QColor made from such a number ignores the alpha byte and is opaque, so the six hex digits are
// the whole color.
QColor dark()
{
    return QColor(0x0F172A);
}
QColor grey()
{
    return QColor(0x64748B);
}
QColor red()
{
    return QColor(0xB91C1C);
}
QColor lightRed()
{
    return QColor(0xFEE2E2);
}
QColor green()
{
    return QColor(0x15803D);
}
QColor lightGreen()
{
    return QColor(0xDCFCE7);
}
QColor amber()
{
    return QColor(0xB45309);
}
QColor lightAmber()
{
    return QColor(0xFEF3C7);
}
QColor blue()
{
    return QColor(0x1D4ED8);
}
QColor veryLightBlue()
{
    return QColor(0xEFF6FF);
}
QColor darkBlue()
{
    return QColor(0x1E3A8A);
}
QColor lightBlue()
{
    return QColor(0xDBEAFE);
}
} // namespace reportcolors

ReportElement reportSubscriberCell(const QString& name, const QString& username)
{
    const QString trimmed = name.trimmed();
    // A blank name gives its place to the username, which then takes the bold first line and is
    // not repeated below. The second line appears only for a username that is there and differs
    // from the first.
    const QString first = trimmed.isEmpty() ? username : trimmed;
    QList<ReportElement> lines{pdfText(first, {8, reportcolors::dark(), true}, std::nullopt, 2)};
    if (!username.isEmpty() && username != first)
        lines.append(pdfText(username, {6.5, reportcolors::grey(), false}, Qt::LeftToRight, 1));
    return ReportElement::column(lines);
}

// Fonts ------------------------------------------------------------------------------------------

namespace {
// Holds nothing until a load succeeds, so a failed load is tried again by the next report. There
// is no lock in here: loadReportFonts holds its mutex around each use.
std::optional<ReportFonts>& keptFonts()
{
    static std::optional<ReportFonts> fonts;
    return fonts;
}
} // namespace

std::optional<ReportFonts> loadReportFontsFrom(const QString& regularPath, const QString& boldPath, QString* error)
{
    QString family;
    // Both files are registered, but the name comes from the first. reportFont later asks for that
    // family with a normal or bold weight, so the bold file has to belong to the same family to be
    // chosen.
    for (const QString& path : {regularPath, boldPath}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = u"Cannot read the report font "_s + path;
            return std::nullopt;
        }
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        // A negative id means that Qt refused the data; treated as no families, it shares the
        // error of a file that holds none.
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            if (error)
                *error = u"The report font "_s + path + u" is not a font"_s;
            return std::nullopt;
        }
        if (family.isEmpty())
            family = families.first();
    }
    return ReportFonts{family};
}

std::optional<ReportFonts> loadReportFonts(QString* error)
{
    // A report and the warm-up in a worker may ask at once.
    static QMutex mutex;
    // Held over both the test and the load, so that a second caller waits and then finds the fonts
    // kept instead of registering them again. The result is copied out before the lock goes.
    const QMutexLocker lock(&mutex);
    if (!keptFonts())
        keptFonts() = loadReportFontsFrom(
            QString::fromLatin1(kReportRegularFontPath), QString::fromLatin1(kReportBoldFontPath), error);
    return keptFonts();
}

// Pagination -------------------------------------------------------------------------------------

QList<QList<int>> paginateReportBlocks(const QList<ReportFlowBlock>& blocks, qreal firstHeight, qreal laterHeight)
{
    // Begins with one empty page, so that a report without blocks still has a page. The lists hold
    // indexes into `blocks`, not the blocks themselves. With heights 60, 50 and 30, a first page
    // of 100 and later ones of 80, the result is {0} and {1, 2}.
    QList<QList<int>> pages{{}};
    qreal used = 0;
    qreal available = firstHeight;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const ReportFlowBlock& block = blocks[i];
        qreal needed = block.height;
        // The next block's height is only tested here, not added to `used`. With 60 of 100 used, a
        // header of 20 followed by a row of 30 needs 50, so the header moves to the next page with
        // its row instead of staying behind alone.
        if (block.keepWithNext && i + 1 < blocks.size())
            needed += blocks[i + 1].height;
        // An empty page takes its block whatever the height. Without that test a block taller than
        // a page would open new pages that stay empty; with it, the block simply runs over the
        // page's body.
        if (used + needed > available && !pages.last().isEmpty()) {
            // A gap that does not fit is dropped and opens no page, so no page starts with a gap
            // that overflowed the one before. `used` is unchanged: with 95 of 100 used, a gap of
            // 10 goes, and a block of 5 after it still fits.
            if (block.isSpace)
                continue;
            pages.append(QList<int>());
            used = 0;
            available = laterHeight;
        }
        pages.last().append(int(i));
        used += block.height;
    }
    return pages;
}

// Layout -----------------------------------------------------------------------------------------

namespace {

// What a piece is laid out from: amounts and labels repeat down a table.
struct PieceKey
{
    // The key must name whatever changes the laid-out result within one context. A property left
    // out would let two different pieces share one Laid; the color is here because the piece keeps
    // it for painting.
    QString text;
    qreal size = 0;
    QRgb color = 0;
    bool bold = false;
    int direction = 0; // 0 the document's, 1 left to right, 2 right to left
    int maxLines = 0;
    // Compared exactly, so pieces are shared between cells of the same column width, not between
    // nearly equal ones.
    qreal maxWidth = 0;
    int align = 0;
    bool operator==(const PieceKey&) const = default;
};

size_t qHash(const PieceKey& key, size_t seed = 0)
{
    // Covers the same fields as the defaulted comparison; a field added to the key belongs in
    // both, so that unequal pieces spread over the table.
    return qHashMulti(
        seed, key.text, key.size, key.color, key.bold, key.direction, key.maxLines, key.maxWidth, key.align);
}

// Sizes are in device units: `unit` of them make one point.
struct LayoutContext
{
    // Not owned. Texts are measured against its resolution.
    const QPaintDevice* device = nullptr;
    qreal unit = 1;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QString family;
    // Laid-out pieces by what they were laid out from.
    std::shared_ptr<QHash<PieceKey, std::shared_ptr<class Laid>>> pieces
        = std::make_shared<QHash<PieceKey, std::shared_ptr<class Laid>>>();
    // One font per style, shared by the layouts, so that each finds its font engines once.
    std::shared_ptr<QHash<std::pair<qreal, bool>, QFont>> fonts
        = std::make_shared<QHash<std::pair<qreal, bool>, QFont>>();
    // The glyphs of digits and Latin letters by style, for the pieces made of them alone.
    std::shared_ptr<std::map<std::pair<qreal, bool>, ReportGlyphCache>> glyphCaches
        = std::make_shared<std::map<std::pair<qreal, bool>, ReportGlyphCache>>();
};

enum class HAlign { left, center, right };

// Gives the left offset of something `inner` wide within `outer`: for 40 in 100 it is 0, 30 or 60.
// Content wider than its place gets a negative offset when centered or right aligned, so it sticks
// out on both sides or on the left.
qreal alignedX(HAlign align, qreal outer, qreal inner)
{
    switch (align) {
    case HAlign::left:
        return 0;
    case HAlign::center:
        return (outer - inner) / 2;
    case HAlign::right:
        return outer - inner;
    }
    return 0;
}

// The glyphs of the report being painted on this thread, for its text layer.
thread_local ReportGlyphTexts* paintedGlyphs = nullptr;

// A laid-out element: its size and how to paint it at a top left corner.
class Laid
{
public:
    virtual ~Laid() = default;
    // In device units, and set by the derived class's constructor: a parent adds up its children's
    // sizes at once, well before any of them is painted.
    QSizeF size;
    virtual void paint(ReportCanvas& canvas, QPointF topLeft) const = 0;
};
using LaidPtr = std::shared_ptr<Laid>;

QFont reportFont(const LayoutContext& ctx, const ReportTextStyle& style)
{
    // Size and weight alone make the key; color is applied when painting. A new text property that
    // changes the font would have to join the key.
    if (const auto kept = ctx.fonts->constFind({style.size, style.bold}); kept != ctx.fonts->cend())
        return *kept;
    // Inserts an empty font and fills it through the reference, so the kept font and the returned
    // copy share their data.
    QFont& font = (*ctx.fonts)[{style.size, style.bold}];
    // Latin letters are not in the Arabic face: they come from the face the system gives for
    // Helvetica (Noto Sans on Debian), embedded beside it.
    font.setFamilies({ctx.family, u"Helvetica"_s});
    font.setPointSizeF(style.size);
    font.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    // Hinting would fit glyphs to a pixel grid, which a page that can be scaled does not have.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

class LaidPiece final : public Laid
{
public:
    LaidPiece(const LayoutContext& ctx, const ReportElement::Node& node, qreal maxWidth, HAlign align)
        : m_layout(std::make_unique<QTextLayout>(
            node.text, reportFont(ctx, node.style), const_cast<QPaintDevice*>(ctx.device))),
          m_color(node.style.color),
          m_align(align)
    {
        QTextOption option;
        option.setTextDirection(node.direction.value_or(ctx.direction));
        // In a right-to-left text Qt takes plain AlignLeft as the start side, which is the right.
        // AlignAbsolute keeps the lines at the left edge, where prepare() expects them when it
        // adds its own offset.
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout->setTextOption(option);
        // Keeps the shaped text after endLayout(), as prepare() and the text layer read the glyphs
        // much later.
        m_layout->setCacheEnabled(true);
        m_layout->beginLayout();
        qreal y = 0;
        qreal width = 0;
        for (;;) {
            // Tested before a line is created, so the text beyond the last permitted line is left
            // out, with no mark in its place.
            if (node.maxLines > 0 && m_layout->lineCount() >= node.maxLines)
                break;
            QTextLine line = m_layout->createLine();
            if (!line.isValid())
                break;
            // A place squeezed to zero or below still gives a positive width to break against;
            // anywhere-wrapping then puts few characters on a line.
            line.setLineWidth(qMax<qreal>(maxWidth, 1));
            line.setPosition(QPointF(0, y));
            y += line.height();
            width = qMax(width, line.naturalTextWidth());
        }
        m_layout->endLayout();
        // The width is that of the widest line, not the width offered, so parents can align a
        // short text. It is capped at maxWidth because a line can be wider than its limit.
        size = QSizeF(qMin(width, maxWidth), y);
    }

    // A one-line piece put together from glyphs met before (see ReportGlyphCache).
    LaidPiece(const ReportElement::Node& node, ReportGlyphCache::Line line)
        : m_color(node.style.color), m_align(HAlign::left), m_text(node.text)
    {
        // This kind has no QTextLayout: the null m_layout is how paint() tells the two apart. The
        // piece counts as prepared from the start, since prepare() would read that layout.
        size = QSizeF(line.width, line.height);
        DrawnLine drawn;
        qsizetype from = 0;
        for (QGlyphRun& run : line.runs) {
            DrawnRun out;
            // Each glyph stands for one character of m_text, so a running count of glyphs finds a
            // run's characters: runs of 5 and 3 glyphs start at 0 and 5. The count is taken before
            // the run is moved away.
            out.from = from;
            from += run.glyphIndexes().size();
            out.text = std::move(run);
            drawn.runs.push_back(std::move(out));
        }
        m_lines.push_back(std::move(drawn));
        m_prepared = true;
    }

    void paint(ReportCanvas& canvas, QPointF topLeft) const override
    {
        // A piece repeated down a table is painted many times: its runs are made ready once.
        if (!m_prepared)
            prepare();
        // True for the first painting while a report collects its glyphs. A painting without a
        // collector notes nothing and leaves the layout in place, so the piece can still be noted
        // later.
        const bool noting = paintedGlyphs && !m_noted;
        for (const DrawnLine& line : m_lines) {
            const QPointF at = topLeft + QPointF(line.dx, 0);
            for (const DrawnRun& run : line.runs) {
                // The glyphs were noted when this piece was first painted: the writer numbers a
                // glyph once, when it first meets it.
                if (noting && m_layout)
                    paintedGlyphs->note(*m_layout, m_layout->lineAt(line.index), run.all);
                else if (noting)
                    paintedGlyphs->noteCharacters(
                        run.text, QStringView(m_text).mid(run.from, run.text.glyphIndexes().size()));
                // The outlines already stand at their places within the line and need only the
                // line's corner added.
                for (const QPainterPath& outline : run.outlines)
                    canvas.fillPath(outline.translated(at), m_color);
                // A run whose glyphs all went as outlines has nothing left to draw as text.
                if (!run.text.glyphIndexes().isEmpty())
                    canvas.drawGlyphs(at, run.text, m_color);
            }
        }
        if (noting) {
            // Noted and drawn once: what is left to draw is kept, the layout goes while the report
            // is made, so that its memory serves the rows after it.
            m_noted = true;
            m_layout.reset();
            m_text.clear();
            // The full runs share glyph data with what was laid out; emptying them releases that
            // too.
            for (DrawnLine& line : m_lines)
                for (DrawnRun& run : line.runs)
                    run.all = QGlyphRun();
        }
    }

private:
    struct DrawnRun
    {
        QGlyphRun all; // as laid out, left to right
        QGlyphRun text; // the glyphs drawn as text
        QList<QPainterPath> outlines; // the others, at their places
        qsizetype from = 0; // of a piece put together from glyphs: its first character's
    };
    struct DrawnLine
    {
        // The line's number in m_layout, which note() needs; pieces put together from glyphs leave
        // it at 0 and do not use it.
        int index = 0;
        // How far alignment moves the line to the right within the piece's width.
        qreal dx = 0;
        std::vector<DrawnRun> runs;
    };

    // Turns the finished layout into runs that paint() can draw again and again. It is const
    // because painting is; the results go to mutable members.
    void prepare() const
    {
        for (int i = 0; i < m_layout->lineCount(); ++i) {
            const QTextLine line = m_layout->lineAt(i);
            DrawnLine drawn;
            drawn.index = i;
            // Lines are laid out flush left: each is moved to where the alignment puts it. The runs
            // are drawn one by one so that the text layer learns each glyph as it is drawn.
            drawn.dx = alignedX(m_align, size.width(), line.naturalTextWidth());
            // The PDF gets the glyphs from left to right, whatever the direction of their run, so
            // that readers find each word's letters side by side; its text layer says what they are.
            QList<QGlyphRun> runs = line.glyphRuns();
            for (QGlyphRun& run : runs) {
                if (!run.isRightToLeft())
                    continue;
                QList<quint32> glyphs = run.glyphIndexes();
                QList<QPointF> positions = run.positions();
                // Both lists are turned around together, so each glyph keeps its own place: glyphs
                // at x 30, 20 and 10 come out as 10, 20 and 30. Turning only one would set the
                // letters in the wrong places.
                std::reverse(glyphs.begin(), glyphs.end());
                std::reverse(positions.begin(), positions.end());
                run.setGlyphIndexes(glyphs);
                run.setPositions(positions);
            }
            // After the reversal a run's first position is its leftmost, so it serves as the sort
            // key. A run without glyphs counts as 0, and the stable sort keeps runs with equal
            // keys in the layout's order.
            std::stable_sort(runs.begin(), runs.end(), [](const QGlyphRun& a, const QGlyphRun& b) {
                const qreal ax = a.positions().isEmpty() ? 0 : a.positions().first().x();
                const qreal bx = b.positions().isEmpty() ? 0 : b.positions().first().x();
                return ax < bx;
            });
            for (const QGlyphRun& run : std::as_const(runs)) {
                // A glyph drawn at the place of the one before it goes as its outline (see
                // ReportGlyphTexts), the others as text.
                DrawnRun out;
                out.all = run;
                QList<quint32> glyphs;
                QList<QPointF> positions;
                const QList<quint32> all = run.glyphIndexes();
                const QList<QPointF> places = run.positions();
                glyphs.reserve(all.size());
                positions.reserve(all.size());
                for (qsizetype k = 0; k < all.size(); ++k) {
                    // A glyph goes to exactly one of the two lists, so nothing is drawn twice.
                    // `out.all` still has the complete run, as the text layer must learn of the
                    // outlined glyphs too.
                    if (!ReportGlyphTexts::drawnAsOutline(run, k)) {
                        glyphs.append(all.at(k));
                        positions.append(places.at(k));
                        continue;
                    }
                    QPainterPath outline = run.rawFont().pathForGlyph(all.at(k));
                    // The font gives the path around the origin; the glyph's position brings it to
                    // its place in the line.
                    outline.translate(places.at(k));
                    out.outlines.append(outline);
                }
                // Copying first keeps the font and flags of the run; only the glyphs and positions
                // are then replaced by the filtered lists.
                out.text = run;
                out.text.setGlyphIndexes(glyphs);
                out.text.setPositions(positions);
                drawn.runs.push_back(std::move(out));
            }
            m_lines.push_back(std::move(drawn));
        }
        m_prepared = true;
    }

    // Null in a piece made from cached glyphs, and in each piece once it has been noted.
    mutable std::unique_ptr<QTextLayout> m_layout;
    QColor m_color;
    HAlign m_align;
    mutable QString m_text; // of a piece put together from glyphs, until it is noted
    mutable std::vector<DrawnLine> m_lines;
    mutable bool m_prepared = false;
    // Belongs to the piece and is not reset, so a laid-out report serves a single collector:
    // painted for another one, it would draw correctly but note nothing.
    mutable bool m_noted = false;
};

// Declared ahead because the containers below call it for their children, while it creates the
// containers.
LaidPtr layOut(const LayoutContext& ctx, const ReportElement& element, qreal maxWidth, HAlign align);

class LaidFlow final : public Laid
{
public:
    LaidFlow(const LayoutContext& ctx, const ReportElement::Node& node, qreal maxWidth, HAlign align)
        : m_rtl(ctx.direction == Qt::RightToLeft), m_align(align)
    {
        const qreal gap = node.spacing * ctx.unit;
        Line current;
        for (const ReportElement& child : node.children) {
            // Each child may use the full width, so it breaks inside itself only when it is wider
            // than a whole line.
            LaidPtr laid = layOut(ctx, child, maxWidth, align);
            const qreal w = laid->size.width();
            // Fills lines greedily. With a width of 100 and a gap of 5, pieces of 40, 50 and 30
            // give 95 for the first two; the third would need 130 and starts a new line. The
            // emptiness test keeps a child that is too wide from leaving an empty line before it.
            if (!current.items.empty() && current.width + gap + w > maxWidth) {
                m_lines.push_back(std::move(current));
                current = Line();
            }
            if (!current.items.empty())
                current.width += gap;
            // Offsets count from the line's start side and become left positions only in paint().
            // In the example above they are 0 and 45.
            current.offsets.append(current.width);
            current.width += w;
            current.height = qMax(current.height, laid->size.height());
            current.items.push_back(std::move(laid));
        }
        // The last line is still open when the children end; no children leave no lines and a size
        // of zero.
        if (!current.items.empty())
            m_lines.push_back(std::move(current));
        qreal width = 0;
        qreal height = 0;
        for (const Line& line : m_lines) {
            width = qMax(width, line.width);
            height += line.height;
        }
        size = QSizeF(width, height);
    }

    void paint(ReportCanvas& canvas, QPointF topLeft) const override
    {
        qreal y = topLeft.y();
        for (const Line& line : m_lines) {
            const qreal lineX = topLeft.x() + alignedX(m_align, size.width(), line.width);
            for (size_t i = 0; i < line.items.size(); ++i) {
                const Laid& item = *line.items[i];
                const qreal logical = line.offsets[qsizetype(i)];
                // Mirrors the offset within the line: in a line of 95, the first piece of 40 goes
                // to 55 and the second of 50, at offset 45, goes to 0.
                const qreal x = m_rtl ? line.width - logical - item.size.width() : logical;
                // Lower pieces are centered on the height of the tallest in their line.
                item.paint(canvas, QPointF(lineX + x, y + (line.height - item.size.height()) / 2));
            }
            y += line.height;
        }
    }

private:
    struct Line
    {
        std::vector<LaidPtr> items;
        QList<qreal> offsets;
        qreal width = 0;
        qreal height = 0;
    };
    std::vector<Line> m_lines;
    bool m_rtl;
    HAlign m_align;
};

class LaidColumn final : public Laid
{
public:
    LaidColumn(const LayoutContext& ctx, const ReportElement::Node& node, qreal maxWidth, HAlign align)
        : m_spacing(node.spacing * ctx.unit), m_align(align)
    {
        qreal width = 0;
        qreal height = 0;
        for (const ReportElement& child : node.children) {
            LaidPtr laid = layOut(ctx, child, maxWidth, align);
            width = qMax(width, laid->size.width());
            height += laid->size.height();
            m_children.push_back(std::move(laid));
        }
        // The spacing goes between children only. Three children of 10 with a spacing of 2 make
        // 34, not 36.
        if (m_children.size() > 1)
            height += m_spacing * qreal(m_children.size() - 1);
        size = QSizeF(width, height);
    }

    void paint(ReportCanvas& canvas, QPointF topLeft) const override
    {
        qreal y = topLeft.y();
        for (const LaidPtr& child : m_children) {
            // The column is as wide as its widest child, and narrower ones are aligned inside that
            // width. The offered width plays no part, so placing the column itself is up to its
            // parent.
            child->paint(canvas, QPointF(topLeft.x() + alignedX(m_align, size.width(), child->size.width()), y));
            y += child->size.height() + m_spacing;
        }
    }

private:
    std::vector<LaidPtr> m_children;
    qreal m_spacing;
    HAlign m_align;
};

class LaidRow final : public Laid
{
public:
    LaidRow(const LayoutContext& ctx, const ReportElement::Node& node, qreal maxWidth, HAlign align)
        : m_rtl(ctx.direction == Qt::RightToLeft)
    {
        const qreal spacing = node.spacing * ctx.unit;
        const qsizetype n = node.children.size();
        // Slots are made first because the flexible child is laid out last and still has to keep
        // its index.
        m_children.resize(size_t(n));
        // Starts with the gaps, then gains each fixed child's width. With 500 offered, a gap of 60
        // and one fixed child of 100, the flexible one gets 340.
        qreal fixed = n > 1 ? spacing * qreal(n - 1) : 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (i == node.flexIndex)
                continue;
            // A fixed child is offered the full width, not what its siblings leave, so long texts
            // belong in the flexible slot.
            m_children[size_t(i)] = layOut(ctx, node.children[i], maxWidth, align);
            fixed += m_children[size_t(i)]->size.width();
        }
        if (node.flexIndex >= 0 && node.flexIndex < n) {
            // At least one point remains when the fixed children use up the width; the row then
            // comes out wider than it was offered.
            const qreal rest = qMax<qreal>(maxWidth - fixed, ctx.unit);
            // The flexible child keeps the start side: its text is aligned to the document's start.
            m_children[size_t(node.flexIndex)]
                = layOut(ctx, node.children[node.flexIndex], rest, m_rtl ? HAlign::right : HAlign::left);
            m_flexWidth = node.fill ? rest : m_children[size_t(node.flexIndex)]->size.width();
        }
        qreal x = 0;
        qreal height = 0;
        for (qsizetype i = 0; i < n; ++i) {
            m_offsets.append(x);
            // A filling slot is usually wider than its child, so slot widths are kept apart from
            // the children's own sizes.
            const qreal w = i == node.flexIndex ? m_flexWidth : m_children[size_t(i)]->size.width();
            m_widths.append(w);
            x += w + (i + 1 < n ? spacing : 0);
            height = qMax(height, m_children[size_t(i)]->size.height());
        }
        size = QSizeF(x, height);
    }

    void paint(ReportCanvas& canvas, QPointF topLeft) const override
    {
        for (size_t i = 0; i < m_children.size(); ++i) {
            const Laid& child = *m_children[i];
            const qreal w = m_widths[qsizetype(i)];
            // Offsets count from the start side. In a right-to-left row 500 wide, a slot of 340 at
            // offset 0 has its left edge at 160.
            const qreal slotX = m_rtl ? size.width() - m_offsets[qsizetype(i)] - w : m_offsets[qsizetype(i)];
            // Inside its slot a child sits at the start side.
            const qreal inSlot = m_rtl ? w - child.size.width() : 0;
            child.paint(
                canvas, QPointF(topLeft.x() + slotX + inSlot, topLeft.y() + (size.height() - child.size.height()) / 2));
        }
    }

private:
    std::vector<LaidPtr> m_children;
    QList<qreal> m_offsets;
    QList<qreal> m_widths;
    qreal m_flexWidth = 0;
    bool m_rtl;
};

class LaidBox final : public Laid
{
public:
    LaidBox(const LayoutContext& ctx, const ReportElement::Node& node, qreal maxWidth, HAlign align)
        : m_fill(node.color),
          m_radius(node.radius * ctx.unit),
          m_padX(node.paddingAcross * ctx.unit),
          m_padY(node.paddingDown * ctx.unit)
    {
        // The padding comes off before the child is laid out, so that its lines break inside the
        // box. With 200 offered and a padding of 10 on each side the child gets 180, and never
        // less than one point.
        m_child = layOut(ctx, node.children.first(), qMax<qreal>(maxWidth - 2 * m_padX, ctx.unit), align);
        // The box closes around its child instead of filling the offered width.
        size = m_child->size + QSizeF(2 * m_padX, 2 * m_padY);
    }

    void paint(ReportCanvas& canvas, QPointF topLeft) const override
    {
        QPainterPath box;
        box.addRoundedRect(QRectF(topLeft, size), m_radius, m_radius);
        // The background goes first; painted after the child it would cover it.
        canvas.fillPath(box, m_fill);
        m_child->paint(canvas, topLeft + QPointF(m_padX, m_padY));
    }

private:
    LaidPtr m_child;
    QColor m_fill;
    qreal m_radius;
    qreal m_padX;
    qreal m_padY;
};

class LaidDot final : public Laid
{
public:
    LaidDot(const LayoutContext& ctx, const ReportElement::Node& node) : m_color(node.color)
    {
        size = QSizeF(node.width * ctx.unit, node.height * ctx.unit);
    }
    void paint(ReportCanvas& canvas, QPointF topLeft) const override
    {
        QPainterPath dot;
        dot.addEllipse(QRectF(topLeft, size));
        canvas.fillPath(dot, m_color);
    }

private:
    QColor m_color;
};

class LaidSpace final : public Laid
{
public:
    // Takes device units: its callers have already multiplied the points.
    explicit LaidSpace(QSizeF s) { size = s; }
    void paint(ReportCanvas&, QPointF) const override { }
};

LaidPtr layOutPiece(const LayoutContext& ctx, const ReportElement::Node& node, qreal maxWidth, HAlign align)
{
    // Without a direction of its own a piece gets 0, which is enough because the context's
    // direction is the same for the whole report.
    const PieceKey key{node.text, node.style.size, node.style.color.rgba(), node.style.bold,
        node.direction ? (*node.direction == Qt::RightToLeft ? 2 : 1) : 0, node.maxLines, maxWidth, int(align)};
    // Finds the piece or adds an empty slot to fill below. The reference holds only while nothing
    // else is added to this hash; the code that follows adds to the font and glyph caches alone.
    LaidPtr& laid = (*ctx.pieces)[key];
    if (laid)
        return laid;
    // Only text that runs left to right is tried with the glyph cache, which is cheaper than a
    // text layout. Right-to-left pieces go straight to QTextLayout.
    if (node.direction.value_or(ctx.direction) == Qt::LeftToRight) {
        const std::pair<qreal, bool> style{node.style.size, node.style.bold};
        auto cache = ctx.glyphCaches->find(style);
        // A style's cache is created at its first use. The std::map keeps its entries in place, so
        // the iterator stays valid as others are added.
        if (cache == ctx.glyphCaches->end())
            cache = ctx.glyphCaches->try_emplace(style, reportFont(ctx, node.style), ctx.device).first;
        // No line means that the cache cannot make this piece, and the full layout below takes
        // over. The alignment is not passed on: a single line is exactly as wide as its piece, so
        // there is no room to shift it in.
        if (std::optional<ReportGlyphCache::Line> line = cache->second.layOut(node.text, maxWidth)) {
            laid = std::make_shared<LaidPiece>(node, std::move(*line));
            return laid;
        }
    }
    laid = std::make_shared<LaidPiece>(ctx, node, maxWidth, align);
    return laid;
}

// Maps each description to its Laid class and calls itself, through the containers, for the
// children. The result keeps no reference to the element, so callers may pass temporaries.
LaidPtr layOut(const LayoutContext& ctx, const ReportElement& element, qreal maxWidth, HAlign align)
{
    using Kind = ReportElement::Node::Kind;
    const ReportElement::Node& node = element.node();
    switch (node.kind) {
    case Kind::piece:
        return layOutPiece(ctx, node, maxWidth, align);
    case Kind::text: {
        const QList<ReportTextRun> runs = splitReportRuns(node.text, ctx.direction, node.direction);
        if (runs.size() == 1) {
            // One piece, described on the stack: a table's texts are most of the report's nodes.
            ReportElement::Node piece = node;
            piece.kind = Kind::piece;
            piece.text = runs.first().text;
            piece.direction = runs.first().direction;
            return layOutPiece(ctx, piece, maxWidth, align);
        }
        // Several runs wrap as a flow. The pieces it is made of come back here one by one and so
        // use the shared cache as well.
        return layOut(ctx, flowOfRuns(node, runs), maxWidth, align);
    }
    case Kind::flow:
        return std::make_shared<LaidFlow>(ctx, node, maxWidth, align);
    case Kind::column:
        return std::make_shared<LaidColumn>(ctx, node, maxWidth, align);
    case Kind::row:
        return std::make_shared<LaidRow>(ctx, node, maxWidth, align);
    case Kind::box:
        return std::make_shared<LaidBox>(ctx, node, maxWidth, align);
    case Kind::dot:
        return std::make_shared<LaidDot>(ctx, node);
    case Kind::space:
        // A space leaves the switch and is built by the return below, which also gives the
        // function a result after it.
        break;
    }
    return std::make_shared<LaidSpace>(QSizeF(node.width * ctx.unit, node.height * ctx.unit));
}

// Page geometry, points.
constexpr qreal kPageMargin = 25.51;
// 720 units to the inch make 10 to a point, so sizes in tenths of a point become whole units.
constexpr int kResolution = 720;

// Each corner is a quadratic curve with the rectangle's own corner as its control point. A radius
// of 0 makes the curve collapse into a square corner, which lets a table's header round only its
// top and its totals only their bottom.
QPainterPath roundedPath(const QRectF& r, qreal topRadius, qreal bottomRadius)
{
    QPainterPath path;
    path.moveTo(r.left() + topRadius, r.top());
    path.lineTo(r.right() - topRadius, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + topRadius));
    path.lineTo(r.right(), r.bottom() - bottomRadius);
    path.quadTo(r.bottomRight(), QPointF(r.right() - bottomRadius, r.bottom()));
    path.lineTo(r.left() + bottomRadius, r.bottom());
    path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - bottomRadius));
    path.lineTo(r.left(), r.top() + topRadius);
    path.quadTo(r.topLeft(), QPointF(r.left() + topRadius, r.top()));
    path.closeSubpath();
    return path;
}

// One block of the flow: its height and its painting at a given top.
struct Block
{
    qreal height = 0;
    bool isSpace = false;
    bool keepWithNext = false;
    // Takes the canvas and the block's top edge. The closures own their laid-out content through
    // shared pointers and copy the numbers they need, so a block can be copied and painted on
    // several pages.
    std::function<void(ReportCanvas&, qreal)> paint;
};

class ReportRenderer
{
public:
    ReportRenderer(const ReportPageSet& set, const LayoutContext& ctx, qreal width)
        : m_set(set), m_ctx(ctx), m_width(width), m_u(ctx.unit), m_rtl(ctx.direction == Qt::RightToLeft)
    {
        qreal flexSum = 0;
        // A flex below 1 counts as 1, here and in the loop below alike; otherwise the widths would
        // not add up to the inner width.
        for (const ReportColumn& c : set.columns)
            flexSum += qMax(1, c.flex);
        // Leaves 4 points free at each side of the table. tableRow adds the same 4 as padX when it
        // places the cells, so the two must change together.
        const qreal inner = width - 2 * 4 * m_u;
        qreal x = 0;
        for (const ReportColumn& c : set.columns) {
            // Shares the width by flex: 400 among 1, 2 and 1 gives 100, 200 and 100, at 0, 100 and
            // 300. The places count from the start side and are mirrored in tableRow.
            const qreal w = flexSum > 0 ? inner * qMax(1, c.flex) / flexSum : 0;
            m_columnX.append(x);
            m_columnW.append(w);
            x += w;
        }
    }

    // Layout works with left and right, so the document's start side is translated here.
    HAlign start() const { return m_rtl ? HAlign::right : HAlign::left; }
    HAlign end() const { return m_rtl ? HAlign::left : HAlign::right; }

    // A line with `first` at the start taking the free width and `last` at the end.
    std::shared_ptr<LaidRow> startEndLine(const ReportElement& first, const ReportElement& last) const
    {
        // The first child is the flexible one, which pushes `last` to the far end and makes a long
        // first text wrap instead of running into it.
        const ReportElement line = ReportElement::row({first, last}, 6, 0);
        return std::make_shared<LaidRow>(m_ctx, line.node(), m_width, start());
    }

    Block space(qreal pt) const
    {
        Block b;
        b.height = pt * m_u;
        b.isSpace = true;
        // Does nothing but has to be there: paintPage calls each block's function without a test,
        // and calling an empty std::function throws.
        b.paint = [](ReportCanvas&, qreal) {};
        return b;
    }

    Block titleBand() const
    {
        const qreal padX = 12 * m_u;
        const qreal padY = 10 * m_u;
        const ReportElement titles = ReportElement::column({pdfText(m_set.title, {14, Qt::white, true}),
            ReportElement::space(0, 2), pdfText(m_set.subtitle, {9, reportcolors::lightBlue(), false})});
        const ReportElement brand = pdfText(u"Orvex PRO"_s, {9, Qt::white, true}, Qt::LeftToRight);
        // The titles take the free width, so a long title wraps before it reaches the brand.
        const ReportElement content = ReportElement::row({titles, brand}, 8, 0);
        std::shared_ptr<Laid> laid = std::make_shared<LaidRow>(m_ctx, content.node(), m_width - 2 * padX, start());
        Block b;
        b.height = laid->size.height() + 2 * padY;
        const qreal width = m_width;
        const qreal radius = 8 * m_u;
        // Captures values, not the renderer. `h` is copied when the closure is created, so the
        // block's height must be set before this line.
        b.paint = [laid, width, padX, padY, radius, h = b.height](ReportCanvas& p, qreal top) {
            const QRectF band(0, top, width, h);
            QPainterPath shape;
            shape.addRoundedRect(band, radius, radius);
            // The gradient runs from left to right in both directions of the document; it is not
            // mirrored.
            p.fillGradient(shape, band.topLeft(), band.topRight(), reportcolors::darkBlue(), reportcolors::blue());
            laid->paint(p, QPointF(padX, top + padY));
        };
        return b;
    }

    Block lineBlock(std::shared_ptr<Laid> laid) const
    {
        Block b;
        b.height = laid->size.height();
        b.paint = [laid](ReportCanvas& p, qreal top) { laid->paint(p, QPointF(0, top)); };
        return b;
    }

    Block headerLine() const
    {
        const bool ar = m_set.header.arabic;
        return lineBlock(startEndLine(pdfText(m_set.header.title, {8, reportcolors::dark(), true}),
            pdfText((ar ? u"أعد في"_s : u"Generated"_s) + u": "_s + formatReportDateTime(m_set.header.generatedAt),
                {7.5, reportcolors::grey(), false})));
    }

    Block managerLine() const
    {
        const bool ar = m_set.header.arabic;
        const ReportElement text = pdfText(
            (ar ? u"المدير"_s : u"Manager"_s) + u": "_s + m_set.header.manager, {7.5, reportcolors::grey(), false});
        // A lone flexible child makes the row as wide as the page, so the text sits at the start
        // side in both directions although lineBlock paints at x 0.
        const ReportElement line = ReportElement::row({text}, 0, 0);
        return lineBlock(std::make_shared<LaidRow>(m_ctx, line.node(), m_width, start()));
    }

    Block statBoxes() const
    {
        const qsizetype n = m_set.stats.size();
        const qreal gap = 5 * m_u;
        const qreal pad = 6 * m_u;
        // The boxes share the width left by the gaps between them: four boxes in 500 with gaps of
        // 5 get (500 - 15) / 4 = 121.25 each.
        const qreal boxW = n > 0 ? (m_width - gap * qreal(n - 1)) / qreal(n) : 0;
        auto boxes = std::make_shared<std::vector<std::shared_ptr<Laid>>>();
        qreal height = 0;
        for (const ReportStat& stat : m_set.stats) {
            QList<ReportElement> lines{pdfText(stat.label, {7, stat.color, true}), ReportElement::space(0, 2),
                pdfText(stat.value, {11, stat.color, true}, Qt::LeftToRight)};
            if (!stat.hint.isEmpty())
                lines.append(pdfText(stat.hint, {6.5, stat.color, false}));
            const ReportElement column = ReportElement::column(lines);
            auto laid = std::make_shared<LaidColumn>(m_ctx, column.node(), boxW - 2 * pad, start());
            // The tallest content sets the height of all boxes, so one box with a hint or a
            // wrapped label makes its neighbors as tall.
            height = qMax(height, laid->size.height() + 2 * pad);
            boxes->push_back(laid);
        }
        Block b;
        b.height = height;
        const bool rtl = m_rtl;
        const QList<ReportStat> stats = m_set.stats;
        const qreal radius = 6 * m_u;
        b.paint = [boxes, stats, boxW, gap, pad, radius, height, rtl, width = m_width](ReportCanvas& p, qreal top) {
            for (size_t i = 0; i < boxes->size(); ++i) {
                const qreal logical = qreal(i) * (boxW + gap);
                // In a right-to-left document the first box stands at the right edge.
                const qreal x = rtl ? width - logical - boxW : logical;
                QPainterPath box;
                box.addRoundedRect(QRectF(x, top, boxW, height), radius, radius);
                p.fillPath(box, stats[qsizetype(i)].background);
                const Laid& content = *(*boxes)[i];
                const qreal inner = boxW - 2 * pad;
                // The column is only as wide as its widest line, so for right-to-left it is moved
                // to the right edge of the box's inside.
                const qreal dx = rtl ? inner - content.size.width() : 0;
                content.paint(p, QPointF(x + pad + dx, top + pad));
            }
        };
        return b;
    }

    // The cells of one table row laid out in their columns; the row's height with its margins.
    Block tableRow(const QList<ReportElement>& cells, int index, bool header) const
    {
        const qreal padX = 4 * m_u;
        const qreal padY = (header ? 5 : 4) * m_u;
        auto laid = std::make_shared<std::vector<std::shared_ptr<Laid>>>();
        qreal contentH = 0;
        for (qsizetype c = 0; c < m_columnW.size(); ++c) {
            // Unlike the start and end used elsewhere, this is the physical right in both
            // directions of the document; other values are centered. The same choice is repeated
            // for painting, and the two must agree.
            const HAlign align = m_set.columns[c].align == ReportAlign::centerRight ? HAlign::right : HAlign::center;
            // A row with too few cells gets empty ones, which keeps `laid` as long as the columns,
            // as painting relies on. Cells beyond the last column are not laid out.
            if (c >= cells.size()) {
                laid->push_back(std::make_shared<LaidSpace>(QSizeF()));
                continue;
            }
            LaidPtr cell = layOut(m_ctx, cells[c], m_columnW[c], align);
            contentH = qMax(contentH, cell->size.height());
            laid->push_back(cell);
        }
        Block b;
        b.height = contentH + 2 * padY;
        // Keeps the table's title row from ending a page with no row under it.
        b.keepWithNext = header;
        const QList<qreal> xs = m_columnX;
        const QList<qreal> ws = m_columnW;
        QList<HAlign> aligns;
        for (const ReportColumn& c : m_set.columns)
            aligns.append(c.align == ReportAlign::centerRight ? HAlign::right : HAlign::center);
        const bool rtl = m_rtl;
        const qreal width = m_width;
        const qreal u = m_u;
        b.paint = [laid, xs, ws, aligns, rtl, width, padX, padY, header, index, u, h = b.height](
                      ReportCanvas& p, qreal top) {
            const QRectF rect(0, top, width, h);
            if (header) {
                // Square at the bottom, where the first row follows without a gap.
                p.fillPath(roundedPath(rect, 6 * u, 0), reportcolors::darkBlue());
            } else {
                // Even rows are the page's own white: only the odd ones are filled.
                if (index % 2 != 0) {
                    QPainterPath fill;
                    fill.addRect(rect);
                    p.fillPath(fill, QColor(0xF8FAFC));
                }
                // The line is 0.6 points thick and centered 0.3 above the bottom, so it ends
                // exactly at the row's edge and the next row's fill does not cover half of it.
                p.strokeLine(
                    QPointF(0, top + h - 0.3 * u), QPointF(width, top + h - 0.3 * u), QColor(0xE2E8F0), 0.6 * u);
            }
            for (qsizetype c = 0; c < xs.size(); ++c) {
                const Laid& cell = *(*laid)[size_t(c)];
                // For a table 408 wide with a padding of 4, a first column of 100 starts at 4, or
                // at 304 when mirrored.
                const qreal cellX = rtl ? width - padX - xs[c] - ws[c] : padX + xs[c];
                const qreal x = cellX + alignedX(aligns[c], ws[c], cell.size.width());
                // The row is as high as its tallest cell, and the others are centered on it.
                cell.paint(p, QPointF(x, top + (h - cell.size.height()) / 2));
            }
        };
        return b;
    }

    Block tableHeader() const
    {
        QList<ReportElement> titles;
        for (const ReportColumn& c : m_set.columns)
            titles.append(pdfText(c.title, {7.5, Qt::white, true}));
        // The index is of no account for a header, which has its own fill and no stripe.
        return tableRow(titles, 0, true);
    }

    Block totalsBar(const ReportTotal& total) const
    {
        const qreal padX = 8 * m_u;
        const qreal padY = 6 * m_u;
        const ReportElement line
            = ReportElement::row({pdfText(total.label, {9, reportcolors::darkBlue(), true}),
                                     pdfText(total.value, {10, total.color, true}, Qt::LeftToRight)},
                6, 0);
        std::shared_ptr<Laid> laid = std::make_shared<LaidRow>(m_ctx, line.node(), m_width - 2 * padX, start());
        Block b;
        b.height = laid->size.height() + 2 * padY;
        b.paint = [laid, padX, padY, u = m_u, width = m_width, h = b.height](ReportCanvas& p, qreal top) {
            // Only the bottom corners are rounded, since the bar joins the row above it.
            p.fillPath(roundedPath(QRectF(0, top, width, h), 0, 6 * u), reportcolors::veryLightBlue());
            laid->paint(p, QPointF(padX, top + padY));
        };
        return b;
    }

    Block emptyBox() const
    {
        const qreal pad = 16 * m_u;
        const ReportElement text = pdfText(m_set.emptyText, {10, reportcolors::grey(), false});
        // Laid out directly instead of through a filling row: the result is as wide as its text,
        // so painting can center it.
        std::shared_ptr<Laid> laid = layOut(m_ctx, text, m_width - 2 * pad, HAlign::center);
        Block b;
        b.height = laid->size.height() + 2 * pad;
        b.paint = [laid, pad, u = m_u, width = m_width, h = b.height](ReportCanvas& p, qreal top) {
            QPainterPath frame;
            // The frame is drawn half a point inside the block, so that its stroke of one point
            // stays within the block's height and width.
            frame.addRoundedRect(QRectF(0.5 * u, top + 0.5 * u, width - u, h - u), 6 * u, 6 * u);
            p.strokePath(frame, QColor(0xE2E8F0), 1 * u);
            laid->paint(p, QPointF((width - laid->size.width()) / 2, top + pad));
        };
        return b;
    }

    Block note() const
    {
        const ReportElement line = ReportElement::row({pdfText(m_set.note, {7, reportcolors::grey(), false})}, 0, 0);
        return lineBlock(std::make_shared<LaidRow>(m_ctx, line.node(), m_width, start()));
    }

    QList<Block> flow() const
    {
        // Blocks carry no margins of their own; the gaps are blocks as well, so that pagination
        // can drop one at a page's end.
        QList<Block> blocks{titleBand(), space(6), headerLine()};
        if (!m_set.header.manager.isEmpty()) {
            blocks.append(space(1));
            blocks.append(managerLine());
        }
        blocks.append(space(8));
        if (!m_set.stats.isEmpty()) {
            blocks.append(statBoxes());
            blocks.append(space(10));
        }
        if (!m_set.rows.isEmpty()) {
            blocks.append(tableHeader());
            // Each row is a block by itself, so a page can break between rows but not inside one.
            for (qsizetype i = 0; i < m_set.rows.size(); ++i)
                blocks.append(tableRow(m_set.rows[i], int(i), false));
            // Totals depend on rows: without rows the empty box stands in place of the table, and
            // totals are not shown.
            for (const ReportTotal& total : m_set.totals)
                blocks.append(totalsBar(total));
        } else {
            blocks.append(emptyBox());
        }
        if (!m_set.note.isEmpty()) {
            blocks.append(space(8));
            blocks.append(note());
        }
        return blocks;
    }

    // Pages 2 onward: the title and subtitle, and the table header again when there are rows.
    QList<Block> continuationHeader() const
    {
        // These blocks are not part of the paginated flow. LaidReport takes their height off the
        // later pages and paints them first, so with rows the table header returns even on a page
        // that holds only totals or the note.
        QList<Block> blocks{lineBlock(startEndLine(pdfText(m_set.title, {8, reportcolors::grey(), true}),
                                pdfText(m_set.subtitle, {7.5, reportcolors::grey(), false}))),
            space(4)};
        if (!m_set.rows.isEmpty())
            blocks.append(tableHeader());
        return blocks;
    }

    std::shared_ptr<LaidRow> footerLine(int page, int count) const
    {
        const QString pageText = m_set.header.arabic
            ? u"صفحة "_s + QString::number(page) + u" من "_s + QString::number(count)
            : u"Page "_s + QString::number(page) + u" of "_s + QString::number(count);
        return startEndLine(pdfText(pageText, {7, reportcolors::grey(), false}),
            pdfText(u"Orvex PRO"_s, {7, reportcolors::blue(), true}, Qt::LeftToRight));
    }

    // Measured with "1 of 1", since the numbers change the line's width but hardly its height. The
    // sum must match paintFooter: 4 points between text and rule, 0.6 for the rule, and 6 kept
    // clear above it.
    qreal footerHeight() const { return (6 + 0.6 + 4) * m_u + footerLine(1, 1)->size.height(); }

    void paintFooter(ReportCanvas& p, qreal bottom, int page, int count) const
    {
        const std::shared_ptr<LaidRow> line = footerLine(page, count);
        const qreal lineTop = bottom - line->size.height();
        // Works upward from the page's bottom. The rule is stroked around its middle, so 0.3 is
        // added to the 4 points to leave them free.
        const qreal ruleY = lineTop - 4 * m_u - 0.3 * m_u;
        p.strokeLine(QPointF(0, ruleY), QPointF(m_width, ruleY), QColor(0xE2E8F0), 0.6 * m_u);
        line->paint(p, QPointF(0, lineTop));
    }

private:
    // Held by reference, so the page set must outlive the painting: paintFooter still reads the
    // header's language from it.
    const ReportPageSet& m_set;
    // A copy, but its cache pointers are those of the original, so the whole report shares one set
    // of pieces, fonts and glyphs.
    LayoutContext m_ctx;
    qreal m_width;
    qreal m_u;
    bool m_rtl;
    QList<qreal> m_columnX;
    QList<qreal> m_columnW;
};

} // namespace

namespace {

// The report laid out for its pages, ready to be painted on any canvas.
struct LaidReport
{
    LaidReport(const ReportPageSet& pageSet, const LayoutContext& ctx, QSizeF area)
        : renderer(pageSet, ctx, area.width()), height(area.height())
    {
        // The blocks are measured here, and the order matters: their heights and the repeated
        // header's height must be known before pages can be made.
        blocks = renderer.flow();
        header = renderer.continuationHeader();
        qreal headerHeight = 0;
        for (const Block& b : header)
            headerHeight += b.height;
        // The footer stands on each page, so its height comes off first. With a body of 500 and a
        // repeated header of 30, the first page has 500 for blocks and the later ones 470.
        const qreal body = height - renderer.footerHeight();
        QList<ReportFlowBlock> plan;
        plan.reserve(blocks.size());
        // One entry per block in the same order, so the indexes in `pages` fit `blocks` directly.
        for (const Block& b : blocks)
            plan.append({b.height, b.isSpace, b.keepWithNext});
        pages = paginateReportBlocks(plan, body, body - headerHeight);
    }

    // Paints page `page`; the canvas is on that page already.
    void paintPage(ReportCanvas& canvas, qsizetype page) const
    {
        qreal y = 0;
        // The first page has the title band in its flow; the later ones begin with the repeated
        // header instead.
        if (page > 0) {
            for (const Block& b : header) {
                b.paint(canvas, y);
                y += b.height;
            }
        }
        for (const int index : pages[page]) {
            blocks[index].paint(canvas, y);
            y += blocks[index].height;
        }
        // Placed from the page's bottom, not after the last block, so it stands at the same height
        // on each page. The index counts from 0, the printed number from 1.
        renderer.paintFooter(canvas, height, int(page + 1), int(pages.size()));
    }

    ReportRenderer renderer;
    qreal height;
    QList<Block> blocks;
    QList<Block> header;
    QList<QList<int>> pages;
};

// Qt's painter, for documents the reports' own writer cannot embed a font of.
class PainterCanvas final : public ReportCanvas
{
public:
    explicit PainterCanvas(QPainter& painter) : m_painter(painter) { }
    void fillPath(const QPainterPath& path, const QColor& color) override { m_painter.fillPath(path, color); }
    void fillGradient(
        const QPainterPath& path, QPointF from, QPointF to, const QColor& start, const QColor& end) override
    {
        QLinearGradient gradient(from, to);
        gradient.setColorAt(0, start);
        gradient.setColorAt(1, end);
        m_painter.fillPath(path, gradient);
    }
    void strokePath(const QPainterPath& path, const QColor& color, qreal width) override
    {
        m_painter.strokePath(path, QPen(color, width));
    }
    void strokeLine(QPointF from, QPointF to, const QColor& color, qreal width) override
    {
        // The painter keeps its pen between calls, so each method that draws with it sets its own
        // first.
        m_painter.setPen(QPen(color, width));
        m_painter.drawLine(from, to);
    }
    void drawGlyphs(QPointF at, const QGlyphRun& run, const QColor& color) override
    {
        // Whole device units (a tenth of a point): Qt's writer prints every glyph's step, and nine
        // decimals of it only make the page longer to write and pack.
        QList<QPointF> positions = run.positions();
        // 12.4 becomes 12 and 12.6 becomes 13, so a glyph moves by half a unit at most, 0.05
        // point, along each axis. `at` is not rounded.
        for (QPointF& p : positions)
            p = QPointF(std::round(p.x()), std::round(p.y()));
        QGlyphRun rounded = run;
        rounded.setPositions(positions);
        m_painter.setPen(color);
        m_painter.drawGlyphRun(at, rounded);
    }

private:
    QPainter& m_painter;
};

// Page geometry, points.
void setUpWriter(QPdfWriter& writer, const ReportPageSet& pageSet)
{
    // Both engines set up their QPdfWriter here, so texts are measured at the same resolution and
    // within the same margins whichever one paints. A5 less the margins leaves about 369 by 544
    // points.
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait,
        QMarginsF(kPageMargin, kPageMargin, kPageMargin, kPageMargin), QPageLayout::Point));
    writer.setTitle(pageSet.title);
    writer.setCreator(u"Orvex PRO"_s);
}

LayoutContext layoutContext(const QPdfWriter& writer, const ReportPageSet& pageSet, const ReportFonts& fonts)
{
    LayoutContext ctx;
    // Only the address is taken, so the writer must still be there whenever a text is laid out
    // with this context.
    ctx.device = &writer;
    // 720 / 72 gives 10, so a gap of 6 points is 60 units.
    ctx.unit = kResolution / 72.0;
    ctx.direction = pageSet.header.arabic ? Qt::RightToLeft : Qt::LeftToRight;
    ctx.family = fonts.family;
    return ctx;
}

// The document through Qt's PDF writer, with the text layer laid over its fonts' maps.
ReportPdf renderWithQtWriter(const ReportPageSet& pageSet, const ReportFonts& fonts)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    setUpWriter(writer, pageSet);
    const LaidReport report(
        pageSet, layoutContext(writer, pageSet, fonts), writer.pageLayout().paintRectPixels(kResolution).size());

    ReportGlyphTexts glyphs;
    paintedGlyphs = &glyphs;
    // Clears the pointer on each way out, the early error returns included. Otherwise it would go
    // on pointing at `glyphs` after this function has ended.
    const auto stopNoting = qScopeGuard([] { paintedGlyphs = nullptr; });
    QPainter painter;
    if (!painter.begin(&writer))
        return {{}, u"The PDF writer could not start"_s};
    painter.setRenderHint(QPainter::Antialiasing);
    PainterCanvas canvas(painter);
    for (qsizetype page = 0; page < report.pages.size(); ++page) {
        // The painter's begin() has already opened the first page, so a new one is asked for only
        // from the second on.
        if (page > 0 && !writer.newPage()) {
            painter.end();
            return {{}, u"The PDF writer could not add a page"_s};
        }
        report.paintPage(canvas, page);
    }
    // Qt writes the fonts and the end of the document here, so `bytes` is complete only after this
    // call.
    if (!painter.end())
        return {{}, u"The PDF writer could not finish the document"_s};
    buffer.close();
    if (bytes.isEmpty())
        return {{}, u"The PDF writer wrote nothing"_s};
    // The text layer is laid over the finished bytes and uses the glyphs noted during painting, so
    // it has to come last.
    return {withReportTextLayer(bytes, glyphs), {}};
}

} // namespace

ReportPdf renderReportPdf(const ReportPageSet& pageSet, ReportPdfEngine engine, const ReportLeftovers& keep)
{
    QString fontError;
    // Loaded before an engine is chosen, as both measure with them. Without fonts the result has
    // no bytes and carries the error.
    const std::optional<ReportFonts> fonts = loadReportFonts(&fontError);
    if (!fonts)
        return {{}, fontError};

    if (engine == ReportPdfEngine::own) {
        // Qt's writer stays the layout's device, so that texts are measured as they always were;
        // nothing is painted on it.
        QBuffer sink;
        QPdfWriter device(&sink);
        setUpWriter(device, pageSet);
        const QPageLayout layout = device.pageLayout();
        const LayoutContext ctx = layoutContext(device, pageSet, *fonts);
        // Shared so that the laid-out report can be handed to `keep` at the end; its receiver then
        // decides when this large tree is freed.
        const auto laid = std::make_shared<const LaidReport>(pageSet, ctx, layout.paintRectPixels(kResolution).size());
        const LaidReport& report = *laid;
        ReportGlyphTexts glyphs;
        paintedGlyphs = &glyphs;
        // Ends with this block, so the pointer is clear again before a fall back to Qt's writer
        // sets it to its own collector.
        const auto stopNoting = qScopeGuard([] { paintedGlyphs = nullptr; });
        ReportPdfWriter writer(
            QSizeF(layout.fullRectPoints().size()), QPointF(layout.paintRectPoints().topLeft()), ctx.unit, glyphs);
        // Stops at the first page after which a font cannot be embedded, as the pages written so
        // far will not be used.
        for (qsizetype page = 0; page < report.pages.size() && writer.embedsAll(); ++page) {
            writer.newPage();
            report.paintPage(writer, page);
        }
        // Asked again after the loop, because the last page may be the one that failed. If so,
        // this attempt is dropped and Qt's writer lays out and paints the report from the
        // beginning, with the same fonts.
        if (writer.embedsAll()) {
            // The document is finished before `keep` gets the layout, so nothing here needs it
            // afterwards.
            ReportPdf pdf{writer.finish(pageSet.title, u"Orvex PRO"_s), {}};
            if (keep)
                keep(laid);
            return pdf;
        }
    }
    return renderWithQtWriter(pageSet, *fonts);
}

} // namespace orvex
