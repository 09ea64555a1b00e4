/*
 * Writes a PDF straight into one growing byte string, while the open page's drawing operators
 * gather in `m_content`. Drawing calls open a page when none is open; `endPage` hands the content
 * to background threads for packing, and `finish` writes the results out in page order. Glyphs are
 * drawn by number and marked in their `Face`, so the fonts can be cut down to what was used once
 * all drawing is done. Objects are numbered before they are written, and `m_offsets` records where
 * each one landed for the closing table. `finish` therefore comes last, and once.
 */
#include "app/debts/report_pdf_writer.h"

#include "app/debts/report_text_layer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGlyphRun>
#include <QMutex>
#include <QPainterPath>
#include <QThreadPool>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Fast packing: the pages are mostly glyph numbers and places, which pack well at any level.
constexpr int kPackLevel = 1;

// `to_chars` takes no account of the locale, so no group separators can get into the file. The
// buffer holds the longest 64-bit number with its sign.
void putInt(std::string& out, qint64 value)
{
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end - buffer);
}

// Two decimals at most, no trailing zeros: a hundredth of a device unit is far below what shows.
void putReal(std::string& out, double value)
{
    // Rounding comes first so that the cases are chosen on the written value: 3.999 becomes 400
    // hundredths and is written as 4, and -0.004 becomes a plain 0 without a sign.
    const double rounded = std::round(value * 100);
    if (rounded == 0) {
        out += '0';
        return;
    }
    const qint64 hundredths = qint64(rounded);
    if (hundredths % 100 == 0) {
        putInt(out, hundredths / 100);
        return;
    }
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, rounded / 100, std::chars_format::fixed, 2).ptr;
    qsizetype size = end - buffer;
    // Whole numbers have left above, so a digit other than zero stands after the point and stops
    // this: 12.50 becomes 12.5.
    while (buffer[size - 1] == '0')
        --size;
    out.append(buffer, size);
}

// Exactly four digits, from the low 16 bits: 0x41 gives 0041. Both glyph codes and UTF-16 units
// rely on this fixed width.
void putHex4(std::string& out, quint32 value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    const char hex[4]
        = {digits[(value >> 12) & 0xF], digits[(value >> 8) & 0xF], digits[(value >> 4) & 0xF], digits[value & 0xF]};
    out.append(hex, 4);
}

// Three components from 0 to 1, without the operator, so that fills, strokes and gradient ends can
// share it. The colour's alpha is not written.
void putColor(std::string& out, const QColor& color)
{
    putReal(out, color.redF());
    out += ' ';
    putReal(out, color.greenF());
    out += ' ';
    putReal(out, color.blueF());
}

// A text string in UTF-16 with its byte order mark, as document information wants it.
std::string textString(const QString& text)
{
    std::string out = "<FEFF";
    for (const QChar c : text)
        putHex4(out, c.unicode());
    out += '>';
    return out;
}

// The pages' packing has threads of its own: in the global pool a store task may wait seconds for
// the disk, and a report's last page must not queue behind it.
QMutex packerMutex;
// Read and changed only under `packerMutex`.
QThreadPool* packerPool = nullptr;

// The pool is made on first use and deleted by a routine that runs when the application object
// goes, rather than at static destruction. Deleting a QThreadPool waits for the tasks it still
// has.
QThreadPool& reportPacker()
{
    const QMutexLocker lock(&packerMutex);
    if (!packerPool) {
        packerPool = new QThreadPool;
        packerPool->setMaxThreadCount(2);
        qAddPostRoutine([] {
            const QMutexLocker end(&packerMutex);
            delete std::exchange(packerPool, nullptr);
        });
    }
    return *packerPool;
}

// The result is a bare zlib stream, the form that the /FlateDecode filter of `writeStream` names.
QByteArray packed(const char* data, qsizetype size)
{
    // qCompress puts the length in front of the zlib stream.
    return qCompress(reinterpret_cast<const uchar*>(data), size, kPackLevel).mid(4);
}

QByteArray packed(const std::string& data)
{
    return packed(data.data(), qsizetype(data.size()));
}

QByteArray packed(const QByteArray& data)
{
    return packed(data.constData(), data.size());
}

// Font tables are big-endian. A read past the end gives 0, so a missing or short table yields zero
// counts, which `faceOf` then refuses.
quint16 u16(const QByteArray& table, qsizetype at)
{
    return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at) : 0;
}

qint16 s16(const QByteArray& table, qsizetype at)
{
    return qint16(u16(table, at));
}

// Sums the data as big-endian 32-bit words, wrapping on overflow as the font format asks. A short
// tail counts as if filled with zeros: of 6 bytes, the last 2 are read with 2 zeros after them.
quint32 tableChecksum(const QByteArray& data)
{
    quint32 sum = 0;
    const qsizetype whole = data.size() / 4 * 4;
    for (qsizetype i = 0; i < whole; i += 4)
        sum += qFromBigEndian<quint32>(data.constData() + i);
    if (whole < data.size()) {
        char last[4] = {0, 0, 0, 0};
        std::copy(data.constData() + whole, data.constData() + data.size(), last);
        sum += qFromBigEndian<quint32>(last);
    }
    return sum;
}

// A TrueType font of the given tables, in tag order.
QByteArray sfntOf(const QList<std::pair<QByteArray, QByteArray>>& tables)
{
    const quint16 count = quint16(tables.size());
    quint16 power = 1;
    quint16 selector = 0;
    // Finds the largest power of two within the count for the header's search fields: 9 tables
    // give power 8 and selector 3, so the fields hold 128, 3 and 16.
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    // The directory is sized up front and filled in as the tables are appended. Appending may move
    // the buffer, so `head` is used only before the loop and `entry` is fetched anew for each
    // table.
    QByteArray out(12 + 16 * count, '\0');
    char* head = out.data();
    qToBigEndian<quint32>(0x00010000, head);
    qToBigEndian<quint16>(count, head + 4);
    qToBigEndian<quint16>(quint16(power * 16), head + 6);
    qToBigEndian<quint16>(selector, head + 8);
    qToBigEndian<quint16>(quint16(count * 16 - power * 16), head + 10);
    qsizetype headAt = -1;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const auto& [tag, data] = tables.at(i);
        const qsizetype at = out.size();
        if (tag == "head")
            headAt = at;
        char* entry = out.data() + 12 + 16 * i;
        std::copy(tag.constData(), tag.constData() + 4, entry);
        qToBigEndian<quint32>(tableChecksum(data), entry + 4);
        qToBigEndian<quint32>(quint32(at), entry + 8);
        // The length is the table's own, without the zeros that follow to bring the next table to
        // a multiple of four.
        qToBigEndian<quint32>(quint32(data.size()), entry + 12);
        out += data;
        out += QByteArray((4 - data.size() % 4) % 4, '\0');
    }
    // The whole-file checksum goes into bytes 8 to 11 of the head table and must be computed while
    // they are zero; `writeFace` clears them beforehand.
    if (headAt >= 0)
        qToBigEndian<quint32>(0xB1B0AFBA - tableChecksum(out), out.data() + headAt + 8);
    return out;
}

} // namespace

// One font as the document uses it: its raw tables, the glyphs drawn so far and the extra codes
// given out. `faceOf` fills it, `drawGlyphs` adds to it and `writeFace` turns it into PDF objects.
struct ReportPdfWriter::Face
{
    QString key; // as the text layer names it
    int index = 0;
    int object = 0; // the Type0 font
    // Settled once in `faceOf`. When false, the face stays in the list so that its index is not
    // reused, but nothing is written under its object number.
    bool embeddable = false;
    QByteArray head;
    QByteArray hhea;
    QByteArray hmtx;
    QByteArray maxp;
    QByteArray loca;
    QByteArray glyf;
    QList<std::pair<QByteArray, QByteArray>> hinting; // cvt, fpgm, prep as they are
    int glyphCount = 0;
    int unitsPerEm = 1000;
    int metricCount = 0;
    bool longOffsets = false;
    QString postscriptName;
    // Sized to `glyphCount`, so a glyph number must be checked against that before it is used
    // here.
    std::vector<bool> drawn; // by glyph
    // Glyphs that carry a group's letters (see ReportGlyphTexts) are drawn under a number of
    // their own past the font's glyphs, with the group's text and width.
    QHash<quint32, quint32> pairCode;
    QList<std::pair<quint32, int>> pairs; // by code - glyphCount: glyph, width

    // Advance in thousandths of the font size, the unit of PDF widths: 512 units in a font of 2048
    // per em give 250. The table may hold fewer records than there are glyphs; those past the end
    // share the last record's advance.
    int glyphWidth(quint32 glyph) const
    {
        if (metricCount <= 0)
            return 0;
        const qsizetype at = 4 * qsizetype(std::min<quint32>(glyph, quint32(metricCount - 1)));
        return int(std::lround(u16(hmtx, at) * 1000.0 / unitsPerEm));
    }
    // Takes a code as written in the page, which may lie past the font's own glyphs. With 1000
    // glyphs, code 1001 is the second entry of `pairs`.
    int codeWidth(quint32 code) const
    {
        return code >= quint32(glyphCount) ? pairs.at(code - glyphCount).second : glyphWidth(code);
    }
    // Start of a glyph's outline in `glyf`; the next glyph's start is its end, so `glyphCount`
    // itself is a valid argument. The short form stores offsets halved, hence the doubling.
    quint32 glyphOffset(quint32 glyph) const
    {
        return longOffsets ? qFromBigEndian<quint32>(loca.constData() + 4 * glyph)
                           : 2u * qFromBigEndian<quint16>(loca.constData() + 2 * glyph);
    }
};

ReportPdfWriter::ReportPdfWriter(QSizeF pageSize, QPointF origin, qreal unitsPerPoint, const ReportGlyphTexts& texts)
    : m_pageSize(pageSize), m_origin(origin), m_unitsPerPoint(unitsPerPoint), m_texts(texts)
{
    m_out.reserve(1 << 20);
    // The bytes above 127 in the second line mark the file as binary for programs that pass it on.
    m_out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // 1 the catalog, 2 the page tree, 3 the information, 4 the resources of every page.
    m_offsets = {0, 0, 0, 0, 0};
}

// Defined here because `m_faces` owns its faces through unique pointers, and deleting a `Face`
// needs the complete type.
ReportPdfWriter::~ReportPdfWriter() = default;

// Gives out a number before its object exists, so that others can refer to it. Its offset stays 0
// until it is written, which `finish` reads as not in use.
int ReportPdfWriter::reserveObject()
{
    m_offsets.append(0);
    return int(m_offsets.size() - 1);
}

// The offset must be noted before the first byte of the object goes out, as the closing table
// points to its number.
void ReportPdfWriter::writeObject(int number, const std::string& body)
{
    m_offsets[number] = qint64(m_out.size());
    putInt(m_out, number);
    m_out += " 0 obj\n";
    m_out += body;
    m_out += "\nendobj\n";
}

// Takes data that is already packed, since the dictionary declares the filter and /Length counts
// the packed bytes. `dictionary` holds further entries only, without the brackets.
void ReportPdfWriter::writeStream(int number, const std::string& dictionary, const QByteArray& packedData)
{
    m_offsets[number] = qint64(m_out.size());
    putInt(m_out, number);
    m_out += " 0 obj\n<< /Length ";
    putInt(m_out, packedData.size());
    m_out += " /Filter /FlateDecode ";
    m_out += dictionary;
    m_out += " >>\nstream\n";
    m_out.append(packedData.constData(), size_t(packedData.size()));
    m_out += "\nendstream\nendobj\n";
}

void ReportPdfWriter::newPage()
{
    endPage();
    m_pageOpen = true;
    m_content.clear();
    m_content.reserve(256 * 1024);
    // Device units, y down, from the paint area's corner; square caps and bevel joins as QPen's.
    const qreal scale = 1 / m_unitsPerPoint;
    // The negative vertical scale turns the PDF's upward axis round. With an origin of (20, 30) on
    // a page 595 points high, device point (0, 0) lands at (20, 565).
    putReal(m_content, scale);
    m_content += " 0 0 ";
    putReal(m_content, -scale);
    m_content += ' ';
    putReal(m_content, m_origin.x());
    m_content += ' ';
    putReal(m_content, m_pageSize.height() - m_origin.y());
    m_content += " cm 2 J 2 j\n";
    // Each page's content starts from the default graphics state, so colours and line width
    // remembered from the page before no longer hold and must be written again.
    m_fillSet = false;
    m_strokeSet = false;
}

// Does nothing without an open page, so `newPage` and `finish` can call it unconditionally.
void ReportPdfWriter::endPage()
{
    if (!m_pageOpen)
        return;
    m_pageOpen = false;
    // Packed while the next pages are drawn.
    auto task = std::make_shared<std::packaged_task<QByteArray()>>(
        [content = std::exchange(m_content, {})] { return packed(content); });
    // Futures are queued in page order, which keeps the pages in sequence whichever packing ends
    // first.
    m_packing.push_back(task->get_future());
    // The task cannot be copied, so the callable given to the pool holds it through a shared
    // pointer, which also keeps it alive until it has run.
    reportPacker().start([task] { (*task)(); });
}

void ReportPdfWriter::writePages()
{
    // `get` waits for a page that is still being packed. Only this thread appends to `m_out`, so
    // the packing threads need no lock on it.
    for (std::future<QByteArray>& packing : m_packing) {
        const int contents = reserveObject();
        writeStream(contents, {}, packing.get());
        const int page = reserveObject();
        std::string body = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
        putReal(body, m_pageSize.width());
        body += ' ';
        putReal(body, m_pageSize.height());
        body += "] /Resources 4 0 R /Contents ";
        putInt(body, contents);
        body += " 0 R >>";
        writeObject(page, body);
        m_pages.append(page);
    }
    m_packing.clear();
}

// Consecutive fills in one colour write the operator once. The memory holds for the open page
// only.
void ReportPdfWriter::setFill(const QColor& color)
{
    if (m_fillSet && m_fill == color.rgb())
        return;
    m_fillSet = true;
    m_fill = color.rgb();
    putColor(m_content, color);
    m_content += " rg\n";
}

// Colour and width are remembered apart but share one flag, so it is raised only at the end:
// raised earlier, the first width of a page could be taken for one already written.
void ReportPdfWriter::setStroke(const QColor& color, qreal width)
{
    if (!m_strokeSet || m_stroke != color.rgb()) {
        m_stroke = color.rgb();
        putColor(m_content, color);
        m_content += " RG\n";
    }
    if (!m_strokeSet || m_lineWidth != width) {
        m_lineWidth = width;
        putReal(m_content, width);
        m_content += " w\n";
    }
    m_strokeSet = true;
}

// Writes the outline only; the caller adds the operator that fills, strokes or clips it.
void ReportPdfWriter::writePath(const QPainterPath& path)
{
    QPointF start;
    QPointF last;
    const auto point = [this](QPointF p) {
        putReal(m_content, p.x());
        m_content += ' ';
        putReal(m_content, p.y());
        m_content += ' ';
    };
    // QPainterPath has no close element of its own, so a subpath that ends where it began is
    // closed here. A stroke then joins there instead of showing two line ends.
    const auto closeIfBack = [&] {
        if (last == start)
            m_content += "h ";
    };
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (i > 0)
                closeIfBack();
            start = last = e;
            point(e);
            m_content += "m ";
            break;
        case QPainterPath::LineToElement:
            last = e;
            point(e);
            m_content += "l ";
            break;
        case QPainterPath::CurveToElement:
            // Qt keeps a cubic curve as three elements, the first control point here and the
            // second with the end point after it. All three are used at once and the index skips
            // the latter two.
            if (i + 2 < count) {
                point(e);
                point(path.elementAt(i + 1));
                last = path.elementAt(i + 2);
                point(last);
                m_content += "c ";
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    if (count > 0)
        closeIfBack();
}

void ReportPdfWriter::fillPath(const QPainterPath& path, const QColor& color)
{
    // Checked before a page is opened, so an empty path does not leave a blank page.
    if (path.isEmpty())
        return;
    if (!m_pageOpen)
        newPage();
    setFill(color);
    writePath(path);
    m_content += path.fillRule() == Qt::OddEvenFill ? "f*\n" : "f\n";
}

void ReportPdfWriter::fillGradient(
    const QPainterPath& path, QPointF from, QPointF to, const QColor& start, const QColor& end)
{
    if (path.isEmpty())
        return;
    if (!m_pageOpen)
        newPage();
    // The shading's coordinates are the device units of the page it is drawn on.
    const int shading = reserveObject();
    std::string body = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [";
    for (const qreal v : {from.x(), from.y(), to.x(), to.y()}) {
        putReal(body, v);
        body += ' ';
    }
    body += "] /Function << /FunctionType 2 /Domain [0 1] /C0 [";
    putColor(body, start);
    body += "] /C1 [";
    putColor(body, end);
    // /N 1 blends the two colours evenly along the line, and /Extend carries the end colours on
    // past both points.
    body += "] /N 1 >> /Extend [true true] >>";
    writeObject(shading, body);
    // The path becomes a clip and the shading is painted through it. Saving and restoring the
    // state around it keeps the clip from cutting off everything drawn later on the page.
    m_content += "q ";
    writePath(path);
    m_content += path.fillRule() == Qt::OddEvenFill ? "W* n /Sh" : "W n /Sh";
    // The name is the shading's place in the list it joins just below, so the first one is /Sh0;
    // `finish` writes the same names into the resources.
    putInt(m_content, m_shadings.size());
    m_content += " sh Q\n";
    m_shadings.append(shading);
}

void ReportPdfWriter::strokePath(const QPainterPath& path, const QColor& color, qreal width)
{
    if (path.isEmpty())
        return;
    if (!m_pageOpen)
        newPage();
    setStroke(color, width);
    writePath(path);
    m_content += "S\n";
}

void ReportPdfWriter::strokeLine(QPointF from, QPointF to, const QColor& color, qreal width)
{
    if (!m_pageOpen)
        newPage();
    setStroke(color, width);
    putReal(m_content, from.x());
    m_content += ' ';
    putReal(m_content, from.y());
    m_content += " m ";
    putReal(m_content, to.x());
    m_content += ' ';
    putReal(m_content, to.y());
    m_content += " l S\n";
}

// Looks for the very font first, then for its family and style. The same typeface at several sizes
// therefore shares one `Face` and is embedded once. The pointers stay good as the list grows,
// since each face is allocated on its own.
ReportPdfWriter::Face* ReportPdfWriter::faceOf(const QRawFont& font)
{
    for (const auto& [known, face] : std::as_const(m_fontCache))
        if (known == font)
            return face;
    const QString key = font.familyName() + u'|' + font.styleName();
    Face* face = nullptr;
    for (const auto& f : m_faces)
        if (f->key == key)
            face = f.get();
    if (!face) {
        auto made = std::make_unique<Face>();
        made->key = key;
        made->index = int(m_faces.size());
        made->object = reserveObject();
        made->head = font.fontTable("head");
        made->hhea = font.fontTable("hhea");
        made->hmtx = font.fontTable("hmtx");
        made->maxp = font.fontTable("maxp");
        made->loca = font.fontTable("loca");
        made->glyf = font.fontTable("glyf");
        // Tags are four bytes, so the first one needs its trailing space.
        for (const char* tag : {"cvt ", "fpgm", "prep"})
            if (const QByteArray table = font.fontTable(tag); !table.isEmpty())
                made->hinting.append({QByteArray(tag), table});
        made->glyphCount = u16(made->maxp, 4);
        // Keeps the divisor of the width sums above zero even when the head table is missing.
        made->unitsPerEm = std::max<int>(16, u16(made->head, 18));
        made->metricCount = u16(made->hhea, 34);
        made->longOffsets = s16(made->head, 50) == 1;
        made->drawn.assign(size_t(made->glyphCount), false);
        // The table has one entry more than there are glyphs, to mark the end of the last: 3
        // glyphs with short offsets need 8 bytes.
        const qsizetype locaNeeded = qsizetype(made->glyphCount + 1) * (made->longOffsets ? 4 : 2);
        // Later steps read and patch these tables at fixed places without checking again, so the
        // sizes are settled here. A font without a `glyf` table, such as one with CFF outlines, is
        // refused.
        made->embeddable = made->head.size() >= 54 && made->hhea.size() >= 36 && !made->glyf.isEmpty()
            && made->glyphCount > 0 && made->loca.size() >= locaNeeded && made->metricCount > 0
            && made->hmtx.size() >= 4 * made->metricCount;
        // Only characters that need no escaping in a PDF name are kept, so spaces go: "Noto Naskh
        // Arabic" in Bold becomes NotoNaskhArabic-Bold.
        QString name;
        for (const QChar c : QString(font.familyName() + u'-' + font.styleName()))
            if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-')
                name += c;
        made->postscriptName = name;
        face = made.get();
        m_faces.push_back(std::move(made));
    }
    m_fontCache.append({font, face});
    return face;
}

// Writes the run as one text object. Glyphs on the same baseline share an array of codes in which
// numbers correct the spacing, and a change of baseline starts a new array with its own matrix.
void ReportPdfWriter::drawGlyphs(QPointF at, const QGlyphRun& run, const QColor& color)
{
    const QList<quint32> glyphs = run.glyphIndexes();
    if (glyphs.isEmpty())
        return;
    const QRawFont font = run.rawFont();
    Face* face = faceOf(font);
    if (!face->embeddable) {
        // This run is missing from the page, and the flag keeps that on record for the whole
        // document.
        m_embedsAll = false;
        return;
    }
    if (!m_pageOpen)
        newPage();
    const auto known = m_texts.faces().constFind(face->key);
    const ReportGlyphTexts::Face* texts = known == m_texts.faces().cend() ? nullptr : &*known;
    const QList<QPointF> positions = run.positions();
    // The size is a divisor below, so it is kept above zero.
    const qreal size = std::max<qreal>(font.pixelSize(), 1e-3);
    setFill(color);
    m_content += "BT /F";
    putInt(m_content, face->index);
    m_content += ' ';
    putReal(m_content, size);
    m_content += " Tf\n";
    bool open = false;
    qreal pen = 0;
    qreal baseline = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        quint32 glyph = glyphs.at(i);
        // A number outside the font falls back to glyph 0, as `drawn` and the tables have no place
        // for it.
        if (glyph >= quint32(face->glyphCount))
            glyph = 0;
        face->drawn[glyph] = true;
        quint32 code = glyph;
        if (texts) {
            if (const auto pair = texts->pairWidth.constFind(glyph); pair != texts->pairWidth.cend()) {
                auto assigned = face->pairCode.constFind(glyph);
                if (assigned == face->pairCode.cend()) {
                    // The code is worked out before `pairs` grows, so it matches the entry added
                    // next: with 1000 glyphs the first such glyph gets 1000 and the second 1001.
                    assigned = face->pairCode.insert(glyph, quint32(face->glyphCount + face->pairs.size()));
                    face->pairs.append({glyph, *pair});
                }
                code = *assigned;
            }
        }
        const QPointF place = at + (i < positions.size() ? positions.at(i) : QPointF());
        // The tolerance is half the hundredth to which places are written. The -1 in the matrix
        // turns the glyphs upright again on a page whose y axis points down.
        if (!open || std::abs(place.y() - baseline) > 0.005) {
            if (open)
                m_content += ">] TJ\n";
            m_content += "1 0 0 -1 ";
            putReal(m_content, place.x());
            m_content += ' ';
            putReal(m_content, place.y());
            m_content += " Tm [<";
            open = true;
            pen = place.x();
            baseline = place.y();
        } else {
            // Each glyph at its laid-out place: the step the font gives, corrected.
            const qint64 shift = std::llround((pen - place.x()) * 1000 / size);
            if (shift != 0) {
                m_content += '>';
                putInt(m_content, shift);
                m_content += '<';
                // The pen follows the rounded number that was written, not the wanted place, so
                // rounding errors are made good at the next glyph instead of adding up.
                pen -= qreal(shift) * size / 1000;
            }
        }
        putHex4(m_content, code);
        // Uses the same widths that `writeFace` puts in /W, so this pen moves as a viewer's does.
        pen += qreal(face->codeWidth(code)) * size / 1000;
    }
    m_content += ">] TJ ET\n";
}

// Runs once all pages are drawn, because only then are `drawn` and `pairs` complete. The object
// numbers are taken first so that the parts can refer to one another in whatever order they are
// written.
void ReportPdfWriter::writeFace(Face& face)
{
    const int descendant = reserveObject();
    const int descriptor = reserveObject();
    const int program = reserveObject();
    const int unicode = reserveObject();
    const int codeMap = face.pairs.isEmpty() ? 0 : reserveObject();
    // PDF marks a partial font by six capitals and a plus sign before its name. The last two come
    // from the index, so face 27 gets ORVXBB+ and two faces of one name stay apart.
    const std::string name = std::string("ORVX") + char('A' + face.index / 26 % 26) + char('A' + face.index % 26) + '+'
        + face.postscriptName.toStdString();

    // The glyphs drawn and the parts of the composite ones among them; the others are left empty.
    std::vector<bool> needed = face.drawn;
    // Glyph 0 is the one the font format sets aside for missing characters, so it is kept even if
    // not drawn.
    needed[0] = true;
    QList<quint32> pending;
    for (int g = 0; g < face.glyphCount; ++g)
        if (needed[size_t(g)])
            pending.append(quint32(g));
    const quint32 glyfSize = quint32(face.glyf.size());
    while (!pending.isEmpty()) {
        const quint32 glyph = pending.takeLast();
        const quint32 from = face.glyphOffset(glyph);
        const quint32 to = face.glyphOffset(glyph + 1);
        // Skips empty glyphs and those that run past the table. A contour count of zero or more
        // means a simple outline; a negative one means a composite, whose parts are listed after
        // the 10-byte header.
        if (to <= from + 10 || to > glyfSize || s16(face.glyf, from) >= 0)
            continue;
        qsizetype at = from + 10;
        for (;;) {
            if (at + 4 > to)
                break;
            const quint16 flags = u16(face.glyf, at);
            const quint16 part = u16(face.glyf, at + 2);
            // Marking a part before queueing it means each glyph is queued once, so parts shared
            // by many glyphs, or referring back to one another, cannot keep the loop going.
            if (part < face.glyphCount && !needed[part]) {
                needed[part] = true;
                pending.append(part);
            }
            // Steps over the part's record, whose length depends on its flags: wide or narrow
            // offsets, then one, two or four scale values. Flags 0x0029 mean wide offsets, one
            // scale and another part to follow, so the step is 4 + 4 + 2 = 10 bytes.
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                at += 2;
            else if (flags & 0x0040)
                at += 4;
            else if (flags & 0x0080)
                at += 8;
            if (!(flags & 0x0020))
                break;
        }
    }
    QByteArray glyf;
    QByteArray loca(4 * (face.glyphCount + 1), '\0');
    for (int g = 0; g < face.glyphCount; ++g) {
        // Every glyph keeps its number, so widths, composite parts and the codes in the pages
        // still fit. One that is left out starts where the next one does, which makes it empty.
        qToBigEndian<quint32>(quint32(glyf.size()), loca.data() + 4 * g);
        if (!needed[size_t(g)])
            continue;
        const quint32 from = face.glyphOffset(g);
        const quint32 to = std::min(face.glyphOffset(g + 1), glyfSize);
        if (to > from) {
            glyf.append(face.glyf.constData() + from, to - from);
            glyf.append(QByteArray((4 - glyf.size() % 4) % 4, '\0'));
        }
    }
    // The closing entry, which gives the last glyph its end.
    qToBigEndian<quint32>(quint32(glyf.size()), loca.data() + 4 * face.glyphCount);
    QByteArray head = face.head;
    // Clears the checksum field for `sfntOf`, and the next line declares the long offsets written
    // above, whatever form the font came with.
    qToBigEndian<quint32>(0, head.data() + 8);
    qToBigEndian<qint16>(1, head.data() + 50);
    QList<std::pair<QByteArray, QByteArray>> tables{
        {"glyf", glyf}, {"head", head}, {"hhea", face.hhea}, {"hmtx", face.hmtx}, {"loca", loca}, {"maxp", face.maxp}};
    tables += face.hinting;
    // The font's directory must be in tag order, and the hinting tables were added at the end.
    std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const QByteArray sfnt = sfntOf(tables);
    std::string lengthEntry = "/Length1 ";
    putInt(lengthEntry, sfnt.size());
    writeStream(program, lengthEntry, packed(sfnt));

    // From font units to the thousandths that PDF font measures use: 1536 units of 2048 per em
    // give 750.
    const auto em = [&face](int units) { return qint64(std::lround(units * 1000.0 / face.unitsPerEm)); };
    std::string body = "<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox [";
    for (const qsizetype at : {36, 38, 40, 42}) {
        putInt(body, em(s16(face.head, at)));
        body += ' ';
    }
    body += "] /ItalicAngle 0 /Ascent ";
    putInt(body, em(s16(face.hhea, 4)));
    body += " /Descent ";
    putInt(body, em(s16(face.hhea, 6)));
    body += " /CapHeight ";
    putInt(body, em(s16(face.hhea, 4)));
    body += " /StemV 80 /FontFile2 ";
    putInt(body, program);
    body += " 0 R >>";
    writeObject(descriptor, body);

    QList<quint32> codes;
    for (int g = 0; g < face.glyphCount; ++g)
        if (face.drawn[size_t(g)])
            codes.append(quint32(g));
    // A glyph drawn under a code of its own is listed twice, as itself and by that code. Parts
    // pulled in by composites are not listed, since no page shows them by number.
    for (qsizetype k = 0; k < face.pairs.size(); ++k)
        codes.append(quint32(face.glyphCount + k));
    std::sort(codes.begin(), codes.end());
    body = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
        + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor ";
    putInt(body, descriptor);
    body += " 0 R /DW 0 /W [";
    // Neighbouring codes share one bracket after the first of them: codes 5, 6 and 9 give a group
    // at 5 with two widths and a group at 9 with one.
    for (qsizetype i = 0; i < codes.size();) {
        putInt(body, codes.at(i));
        body += " [";
        quint32 next = codes.at(i);
        for (; i < codes.size() && codes.at(i) == next; ++i, ++next) {
            putInt(body, face.codeWidth(codes.at(i)));
            body += ' ';
        }
        body += "]\n";
    }
    body += "] /CIDToGIDMap ";
    // Codes past the font's glyphs have no outline of their own, so a table of two bytes per code
    // leads them back to the glyph they draw. Without such codes, code and glyph number are the
    // same and no table is needed.
    if (codeMap) {
        putInt(body, codeMap);
        body += " 0 R >>";
        QByteArray map(2 * (face.glyphCount + face.pairs.size()), '\0');
        for (int g = 0; g < face.glyphCount; ++g)
            qToBigEndian<quint16>(quint16(g), map.data() + 2 * g);
        for (qsizetype k = 0; k < face.pairs.size(); ++k)
            qToBigEndian<quint16>(quint16(face.pairs.at(k).first), map.data() + 2 * (face.glyphCount + k));
        writeStream(codeMap, {}, packed(map));
    } else {
        body += "/Identity >>";
    }
    writeObject(descendant, body);

    // What each code stands for: the characters of its cluster, a space for white space, a
    // group's letters for the code that carries them.
    const auto known = m_texts.faces().constFind(face.key);
    std::string cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    QList<std::pair<quint32, QString>> entries;
    if (known != m_texts.faces().cend()) {
        for (const quint32 code : std::as_const(codes)) {
            QString text;
            if (code >= quint32(face.glyphCount))
                text = known->pairText.value(face.pairs.at(code - face.glyphCount).first);
            else if (const auto own = known->text.constFind(code); own != known->text.cend())
                text = *own;
            else if (known->blank.contains(code))
                text = u" "_s;
            if (!text.isEmpty())
                entries.append({code, text});
        }
    }
    // A block of this kind may hold 100 entries at most, so 250 entries go out as 100, 100 and 50.
    for (qsizetype from = 0; from < entries.size(); from += 100) {
        const qsizetype count = std::min<qsizetype>(100, entries.size() - from);
        putInt(cmap, count);
        cmap += " beginbfchar\n";
        for (qsizetype i = from; i < from + count; ++i) {
            cmap += '<';
            putHex4(cmap, entries.at(i).first);
            cmap += "> <";
            // A code may stand for several characters; their UTF-16 units simply follow one
            // another within the brackets.
            for (const QChar c : entries.at(i).second)
                putHex4(cmap, c.unicode());
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    writeStream(unicode, {}, packed(cmap));

    body = "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [";
    putInt(body, descendant);
    body += " 0 R] /ToUnicode ";
    putInt(body, unicode);
    body += " 0 R >>";
    // Written under the number reserved in `faceOf`, the one that the shared resources name.
    writeObject(face.object, body);
}

// Closes the last page, then writes pages, fonts, resources, page tree, catalog and information.
// Fonts follow the drawing they depend on, and the table of offsets comes last because it needs
// the place of every object.
QByteArray ReportPdfWriter::finish(const QString& title, const QString& creator)
{
    endPage();
    writePages();
    for (const auto& face : m_faces)
        if (face->embeddable)
            writeFace(*face);

    // All pages share this one dictionary, so the /F and /Sh numbers hold for the whole document
    // and not for a single page.
    std::string body = "<< /ProcSet [/PDF /Text] /Font <<";
    for (const auto& face : m_faces) {
        if (!face->embeddable)
            continue;
        body += " /F";
        putInt(body, face->index);
        body += ' ';
        putInt(body, face->object);
        body += " 0 R";
    }
    body += " >>";
    if (!m_shadings.isEmpty()) {
        body += " /Shading <<";
        for (qsizetype i = 0; i < m_shadings.size(); ++i) {
            body += " /Sh";
            putInt(body, i);
            body += ' ';
            putInt(body, m_shadings.at(i));
            body += " 0 R";
        }
        body += " >>";
    }
    body += " >>";
    writeObject(4, body);

    // The objects with fixed numbers can be written late and in any order, because readers find
    // them through the table of offsets.
    body = "<< /Type /Pages /Kids [";
    for (const int page : std::as_const(m_pages)) {
        putInt(body, page);
        body += " 0 R ";
    }
    body += "] /Count ";
    putInt(body, m_pages.size());
    body += " >>";
    writeObject(2, body);
    writeObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    const std::string now = QDateTime::currentDateTimeUtc().toString(u"yyyyMMddHHmmss"_s).toStdString();
    writeObject(3,
        "<< /Title " + textString(title) + " /Creator " + textString(creator) + " /Producer " + textString(creator)
            + " /CreationDate (D:" + now + "Z) >>");

    // Objects reserved for faces that could not be embedded are left out of the table as free.
    const qint64 table = qint64(m_out.size());
    m_out += "xref\n0 ";
    putInt(m_out, m_offsets.size());
    m_out += "\n0000000000 65535 f \n";
    for (qsizetype i = 1; i < m_offsets.size(); ++i) {
        // Every entry must be exactly 20 bytes, since readers reach one by multiplying; hence the
        // ten padded digits and the space before the line end. An offset of 0 means the number was
        // reserved but never written.
        m_out += QByteArray::number(m_offsets.at(i)).rightJustified(10, '0').toStdString();
        m_out += m_offsets.at(i) > 0 ? " 00000 n \n" : " 65535 f \n";
    }
    m_out += "trailer\n<< /Size ";
    putInt(m_out, m_offsets.size());
    m_out += " /Root 1 0 R /Info 3 0 R >>\nstartxref\n";
    putInt(m_out, table);
    m_out += "\n%%EOF\n";
    return QByteArray(m_out.data(), qsizetype(m_out.size()));
}

} // namespace orvex
