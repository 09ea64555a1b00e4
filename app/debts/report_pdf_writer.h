#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QSizeF>
#include <QString>

#include <future>
#include <memory>
#include <string>
#include <vector>

class QGlyphRun;
class QPainterPath;

namespace orvex {

class ReportGlyphTexts;

// What the report's blocks draw with: device units, from the top left of the page's paint area.
class ReportCanvas
{
public:
    virtual ~ReportCanvas() = default;
    virtual void fillPath(const QPainterPath& path, const QColor& color) = 0;
    // `path` filled with a linear gradient from `from` in `start` to `to` in `end`.
    virtual void fillGradient(
        const QPainterPath& path, QPointF from, QPointF to, const QColor& start, const QColor& end)
        = 0;
    // Square caps and bevel joins, as a QPen draws by default.
    virtual void strokePath(const QPainterPath& path, const QColor& color, qreal width) = 0;
    virtual void strokeLine(QPointF from, QPointF to, const QColor& color, qreal width) = 0;
    // The glyphs of `run` at their positions from `at`.
    virtual void drawGlyphs(QPointF at, const QGlyphRun& run, const QColor& color) = 0;
};

// The reports' own PDF writer: page contents written as they are drawn and packed at a fast level,
// the fonts embedded with only the glyphs drawn (glyph numbers kept), and each glyph's text taken
// from what the layout said it stands for (`ReportGlyphTexts`), so that the text reads back as it
// was laid out. Only TrueType outlines can be embedded: a glyph of another kind of font turns
// `embedsAll()` false, and the document should then be written another way.
class ReportPdfWriter final : public ReportCanvas
{
public:
    // `pageSize` in points; device units start at `origin` (points from the page's top left) and
    // make `unitsPerPoint` a point. `texts` is read while drawing and at the end.
    ReportPdfWriter(QSizeF pageSize, QPointF origin, qreal unitsPerPoint, const ReportGlyphTexts& texts);
    ~ReportPdfWriter() override;

    void newPage();
    bool embedsAll() const { return m_embedsAll; }
    // The whole document; the writer is spent afterwards.
    QByteArray finish(const QString& title, const QString& creator);

    void fillPath(const QPainterPath& path, const QColor& color) override;
    void fillGradient(
        const QPainterPath& path, QPointF from, QPointF to, const QColor& start, const QColor& end) override;
    void strokePath(const QPainterPath& path, const QColor& color, qreal width) override;
    void strokeLine(QPointF from, QPointF to, const QColor& color, qreal width) override;
    void drawGlyphs(QPointF at, const QGlyphRun& run, const QColor& color) override;

private:
    struct Face;
    Face* faceOf(const QRawFont& font);
    void endPage();
    int reserveObject();
    void writeObject(int number, const std::string& body);
    void writeStream(int number, const std::string& dictionary, const QByteArray& packedData);
    void writePages();
    void writePath(const QPainterPath& path);
    void setFill(const QColor& color);
    void setStroke(const QColor& color, qreal width);
    void writeFace(Face& face);

    QSizeF m_pageSize;
    QPointF m_origin;
    qreal m_unitsPerPoint;
    const ReportGlyphTexts& m_texts;
    bool m_embedsAll = true;

    std::string m_out;
    QList<qint64> m_offsets; // by object number; 0 for the reserved slot 0
    QList<int> m_pages;
    std::string m_content;
    std::vector<std::future<QByteArray>> m_packing; // the pages' contents, packed
    bool m_pageOpen = false;
    QRgb m_fill = 0;
    bool m_fillSet = false;
    QRgb m_stroke = 0;
    qreal m_lineWidth = -1;
    bool m_strokeSet = false;

    std::vector<std::unique_ptr<Face>> m_faces;
    QList<std::pair<QRawFont, Face*>> m_fontCache;
    QList<int> m_shadings;
};

} // namespace orvex
