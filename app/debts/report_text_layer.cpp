/*
 * Makes the text of a finished PDF read back as it was laid out. While pages are drawn, `note` and
 * `noteCharacters` record for each face which characters its glyphs stand for and in what order
 * the glyphs first appeared. Afterwards `withReportTextLayer` looks up each composite font's
 * character map, finds the recorded face that agrees with it, and appends new maps and widths as
 * an incremental update. The link between the two halves is the order of first use, from which the
 * subset codes are worked out, so glyphs must be noted in the order they are drawn. Whatever
 * cannot be matched keeps its original objects.
 */
#include "app/debts/report_text_layer.h"

#include <QGlyphRun>
#include <QMap>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextLayout>
#include <QtEndian>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The size is not part of the key, so one face drawn at several sizes shares a single record and a
// single glyph order.
QString faceKeyOf(const QRawFont& font)
{
    return font.familyName() + u'|' + font.styleName();
}

// How many glyphs of the face `key` the characters [from, to) of `layout` are drawn with.
qsizetype glyphCount(const QTextLayout& layout, int from, int to, const QString& key)
{
    qsizetype count = 0;
    for (const QGlyphRun& part : layout.glyphRuns(from, to - from))
        if (faceKeyOf(part.rawFont()) == key)
            count += part.glyphIndexes().size();
    return count;
}

} // namespace

// True for a glyph that starts at the same x, within 0.001, as the glyph before it. The first
// glyph of a run never qualifies, and the height is not compared.
bool ReportGlyphTexts::drawnAsOutline(const QGlyphRun& run, qsizetype index)
{
    const QList<QPointF> positions = run.positions();
    return index > 0 && index < positions.size()
        && std::abs(positions.at(index).x() - positions.at(index - 1).x()) < 1e-3;
}

// Pairs glyph i with UTF-16 unit i and stops at the shorter of the two, so it suits only runs with
// one glyph for each character. The first text noted for a glyph stays.
void ReportGlyphTexts::noteCharacters(const QGlyphRun& run, QStringView characters)
{
    Face& face = m_faces[faceKeyOf(run.rawFont())];
    const QList<quint32> glyphs = run.glyphIndexes();
    for (qsizetype i = 0; i < glyphs.size() && i < characters.size(); ++i) {
        const quint32 glyph = glyphs.at(i);
        if (!face.seen.contains(glyph)) {
            face.seen.insert(glyph);
            face.order.append(glyph);
        }
        if (!face.text.contains(glyph) && !face.blank.contains(glyph))
            face.text.insert(glyph, QString(characters.at(i)));
    }
}

// Works in two stages: it enters the run's glyphs in the face's order, then, only if one of them
// or a group is still unexplained, asks the layout character by character what each glyph stands
// for. Most of the cost lies in the second stage, which known glyphs skip.
void ReportGlyphTexts::note(const QTextLayout& layout, const QTextLine& line, const QGlyphRun& run)
{
    const QString key = faceKeyOf(run.rawFont());
    Face& face = m_faces[key];
    const QList<quint32> glyphs = run.glyphIndexes();
    // Groups of glyphs drawn at one place, as [first, end) in the run.
    QList<std::pair<qsizetype, qsizetype>> groups;
    bool unknown = false;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const quint32 glyph = glyphs.at(i);
        // Entered even when the text is already known or never will be: a position missing here
        // would shift the codes of all later glyphs.
        if (!face.seen.contains(glyph)) {
            face.seen.insert(glyph);
            face.order.append(glyph);
        }
        unknown = unknown || (!face.text.contains(glyph) && !face.blank.contains(glyph));
        qsizetype end = i + 1;
        while (end < glyphs.size() && drawnAsOutline(run, end))
            ++end;
        if (end > i + 1) {
            groups.append({i, end});
            // A group is known by its first glyph, which may already have a text of its own from
            // standing alone, so the group's text is checked separately.
            unknown = unknown || !face.pairText.contains(glyph);
        }
        // The rest of a group is passed over and gets no place in `order`, hence no subset code,
        // unless it also turns up elsewhere on its own.
        i = end - 1;
    }
    if (!unknown)
        return;
    // The cluster of each character: the glyphs drawn for it alone. Characters that share a glyph
    // (a ligature) give it their text together; a glyph's first cluster is the one it keeps.
    const QString text = layout.text();
    const int end = line.textStart() + line.textLength();
    QHash<quint32, int> firstChar;
    QHash<quint32, int> lastChar;
    QHash<quint32, QString> found;
    // Goes through the whole line rather than the run, since the run does not say which characters
    // it came from. Glyphs of other faces are filtered out below.
    for (int i = line.textStart(); i < end; ++i) {
        // A surrogate pair is handled at its high half, as one character of two units.
        if (text.at(i).isLowSurrogate())
            continue;
        const int length = text.at(i).isHighSurrogate() && i + 1 < end ? 2 : 1;
        const QString ch = text.mid(i, length);
        bool first = true;
        for (const QGlyphRun& part : layout.glyphRuns(i, length)) {
            if (faceKeyOf(part.rawFont()) != key)
                continue;
            for (const quint32 glyph : part.glyphIndexes()) {
                const auto last = lastChar.constFind(glyph);
                // The last unit is kept, not the first, so that the test for a neighbouring
                // character also holds after a surrogate pair.
                if (last == lastChar.cend()) {
                    // Further glyphs of one character (a mark drawn apart) stand for nothing more.
                    found.insert(glyph, first ? ch : QString());
                    firstChar.insert(glyph, i);
                    // For "fi" drawn as one glyph, the range of both letters holds 1 glyph and the
                    // text grows to "fi"; for "ll" it holds 2, so the glyph keeps a single "l".
                    // Counting from the first character lets a ligature of three letters grow the
                    // same way.
                    lastChar.insert(glyph, i + length - 1);
                } else if (*last == i - 1 && glyphCount(layout, firstChar.value(glyph), i + length, key) == 1) {
                    // One glyph for both: a ligature (two alike letters give two glyphs alike).
                    found[glyph] += ch;
                    lastChar[glyph] = i + length - 1;
                }
                first = false;
            }
        }
    }
    // Readers share a glyph's width among its characters from left to right: the letters of a
    // right-to-left ligature go in visual order, so that they read back in order.
    const auto readerOrder = [&run](QString letters) {
        if (run.isRightToLeft() && letters.size() > 1)
            std::reverse(letters.begin(), letters.end());
        return letters;
    };
    // An empty text, left by a further glyph of one character, is stored neither as text nor as
    // blank, so another character can still explain that glyph later.
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (face.text.contains(it.key()))
            continue;
        if (!it.value().trimmed().isEmpty())
            face.text.insert(it.key(), readerOrder(it.value()));
        else if (!it.value().isEmpty())
            face.blank.insert(it.key()); // a space: asking again would find nothing more
    }
    // The first glyph of a group carries the group's letters and the width the group advances:
    // the advance of its widest glyph (the lam under its alef).
    for (const auto& [from, to] : groups) {
        const quint32 first = glyphs.at(from);
        if (face.pairText.contains(first))
            continue;
        QList<std::pair<int, QString>> letters;
        for (qsizetype k = from; k < to; ++k)
            if (const auto at = firstChar.constFind(glyphs.at(k)); at != firstChar.cend())
                letters.append({*at, found.value(glyphs.at(k))});
        // Sorts by position in the text, because the glyphs of a group need not come in reading
        // order. `readerOrder` then turns the letters round where the run is right to left.
        std::sort(letters.begin(), letters.end());
        QString all;
        for (const auto& letter : std::as_const(letters))
            all += letter.second;
        if (all.trimmed().isEmpty())
            continue;
        const QRawFont font = run.rawFont();
        const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs.mid(from, to - from));
        qreal widest = 0;
        for (const QPointF& a : advances)
            widest = std::max(widest, a.x());
        face.pairText.insert(first, readerOrder(all));
        // Widths are kept in thousandths of the font size, the unit of PDF width arrays: an
        // advance of 12 at 20 pixels gives 600. The lower bound of 1 keeps the division away from
        // zero.
        face.pairWidth.insert(first, int(std::round(widest * 1000 / std::max<qreal>(1, font.pixelSize()))));
    }
}

namespace {

// One stream object of the document as it stands.
struct StreamObject
{
    QByteArray dictionary;
    QByteArray data;
};

// Finds the object by searching the bytes instead of reading the cross-reference table. Gives none
// when the object is absent, has no stream, or is packed with a filter other than Flate.
std::optional<StreamObject> streamObject(const QByteArray& pdf, int number)
{
    const QByteArray head = QByteArray::number(number) + " 0 obj";
    qsizetype at = 0;
    for (;;) {
        at = pdf.indexOf(head, at);
        if (at < 0)
            return std::nullopt;
        // The header must start a line, otherwise a search for "5 0 obj" would stop inside "15 0
        // obj".
        if (at == 0 || pdf.at(at - 1) == '\n' || pdf.at(at - 1) == '\r')
            break;
        at += head.size();
    }
    const qsizetype streamAt = pdf.indexOf("stream", at + head.size());
    const qsizetype endObject = pdf.indexOf("endobj", at);
    // The first "stream" lying beyond "endobj" belongs to a later object, so this one has none.
    if (streamAt < 0 || endObject < 0 || streamAt > endObject)
        return std::nullopt;
    StreamObject object;
    object.dictionary = pdf.mid(at + head.size(), streamAt - at - head.size());
    // Skips the keyword's 6 letters and then its line end, which may be CR LF or LF and is not
    // part of the data.
    qsizetype start = streamAt + 6;
    if (pdf.at(start) == '\r')
        ++start;
    if (pdf.at(start) == '\n')
        ++start;
    static const QRegularExpression directLength(u"/Length\\s+(\\d+)(?!\\s+\\d+\\s+R)"_s);
    const QRegularExpressionMatch length = directLength.match(QString::fromLatin1(object.dictionary));
    const qsizetype end = pdf.indexOf("endstream", start);
    if (end < 0)
        return std::nullopt;
    const qsizetype size = length.hasMatch() ? length.captured(1).toLongLong() : end - start;
    // A stated length is cut off at "endstream", so the data cannot run on into what follows.
    object.data = pdf.mid(start, std::min<qsizetype>(size, end - start));
    if (object.dictionary.contains("/FlateDecode")) {
        // `qUncompress` wants the unpacked size as four big-endian bytes in front of the zlib
        // data. The size is unknown here, so it is estimated at 16 times the packed one and at
        // least 1024. Data that cannot be unpacked comes out empty, gives an empty map and so
        // matches no face.
        QByteArray framed(4, '\0');
        qToBigEndian<quint32>(quint32(std::max<qsizetype>(1024, object.data.size() * 16)), framed.data());
        object.data = qUncompress(framed + object.data);
    } else if (object.dictionary.contains("/Filter")) {
        return std::nullopt;
    }
    return object;
}

// The glyph -> character entries of a character map (bfchar and bfrange, one code each).
QHash<int, QString> readCharacterMap(const QByteArray& cmap)
{
    QHash<int, QString> out;
    const auto utf16 = [](const QString& hex) {
        QString text;
        // Four hex digits make one UTF-16 unit, so a ligature's several letters or a surrogate
        // pair come out as several units; leftover digits are dropped.
        for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
            text.append(QChar(char16_t(hex.mid(i, 4).toUShort(nullptr, 16))));
        return text;
    };
    const QString text = QString::fromLatin1(cmap);
    static const QRegularExpression range(u"<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(<[0-9A-Fa-f]+>|\\[[^\\]]*\\])"_s);
    static const QRegularExpression single(u"<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"_s);
    static const QRegularExpression hexes(u"<([0-9A-Fa-f]+)>"_s);
    qsizetype pos = 0;
    for (;;) {
        const qsizetype rangeAt = text.indexOf(u"beginbfrange"_s, pos);
        const qsizetype charAt = text.indexOf(u"beginbfchar"_s, pos);
        if (rangeAt < 0 && charAt < 0)
            break;
        // Takes whichever block comes first, since both kinds can alternate in one map. A block
        // without its end stops the reading, and what was read so far is kept.
        const bool isRange = rangeAt >= 0 && (charAt < 0 || rangeAt < charAt);
        const qsizetype from = isRange ? rangeAt : charAt;
        const qsizetype to = text.indexOf(isRange ? u"endbfrange"_s : u"endbfchar"_s, from);
        if (to < 0)
            break;
        const QString block = text.mid(from, to - from);
        if (isRange) {
            for (auto it = range.globalMatch(block); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const int first = m.captured(1).toInt(nullptr, 16);
                const int last = m.captured(2).toInt(nullptr, 16);
                const QString target = m.captured(3);
                if (target.startsWith(u'[')) {
                    int code = first;
                    // A list gives each code its own text and stops at the shorter of the list and
                    // the code range.
                    for (auto h = hexes.globalMatch(target); h.hasNext() && code <= last; ++code)
                        out.insert(code, utf16(h.next().captured(1)));
                } else {
                    const QString base = utf16(target.mid(1, target.size() - 2));
                    // Only the last unit counts up: <0003> <0005> <0041> gives A for 3, B for 4
                    // and C for 5.
                    for (int code = first; code <= last && !base.isEmpty(); ++code)
                        out.insert(
                            code, base.left(base.size() - 1) + QChar(char16_t(base.back().unicode() + code - first)));
                }
            }
        } else {
            for (auto it = single.globalMatch(block); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                out.insert(m.captured(1).toInt(nullptr, 16), utf16(m.captured(2)));
            }
        }
        pos = to;
    }
    // Code 0 is the glyph for missing characters, so its text must neither count as agreement nor
    // be written again.
    out.remove(0);
    return out;
}

// Surrogates are written as two groups of four digits, which is the UTF-16 form that character
// maps use.
QByteArray hex16(const QString& text)
{
    QByteArray out;
    for (const QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out;
}

// What the text layer makes of one font: the characters by subset code, the codes that stand for
// nothing (the rest of a group) and the codes whose width is taken from another code.
struct SubsetLayer
{
    QHash<int, QString> texts;
    QHash<int, int> widths; // code -> width in 1/1000 em, for the first glyphs of groups
};

// The layer of `face` by subset code, when the writer's own map agrees with it: every code the
// writer could map must stand for the same letters (folded, as presentation forms are).
std::optional<SubsetLayer> subsetLayer(const ReportGlyphTexts::Face& face, const QHash<int, QString>& written)
{
    // A glyph's code is its place in `order`, counted from 1 or from 0. With "A" and "B" drawn
    // first, a map with 1 as A and 2 as B fits the first way of counting.
    for (const int shift : {1, 0}) {
        int agree = 0;
        int disagree = 0;
        for (qsizetype i = 0; i < face.order.size(); ++i) {
            const QString ours = face.text.value(face.order.at(i));
            const auto theirs = written.constFind(int(i) + shift);
            // A code without a text on either side says nothing for or against the match.
            if (theirs == written.cend() || ours.isEmpty())
                continue;
            const QString folded = theirs->normalized(QString::NormalizationForm_KC);
            // A bracket in a right-to-left run is drawn as its mirror.
            const bool mirrored = ours.size() == 1 && folded.size() == 1 && ours.at(0).mirroredChar() == folded.at(0);
            if (folded == ours.normalized(QString::NormalizationForm_KC) || mirrored)
                ++agree;
            else
                ++disagree;
        }
        // Codes past the drawn glyphs are the parts of composite glyphs, which the writer adds.
        if (agree == 0 || disagree > 0)
            continue;
        SubsetLayer layer;
        for (qsizetype i = 0; i < face.order.size(); ++i) {
            const quint32 glyph = face.order.at(i);
            const int code = int(i) + shift;
            // The group's letters win over the glyph's own text, because the other glyphs of the
            // group have no code to carry theirs.
            if (const auto pair = face.pairText.constFind(glyph); pair != face.pairText.cend()) {
                layer.texts.insert(code, *pair);
                layer.widths.insert(code, face.pairWidth.value(glyph));
            } else if (const QString own = face.text.value(glyph); !own.isEmpty()) {
                layer.texts.insert(code, own);
            }
        }
        return layer;
    }
    return std::nullopt;
}

QByteArray characterMap(const QHash<int, QString>& written, const SubsetLayer& layer)
{
    // Starts from the existing map, so that codes the layer knows nothing about keep their text.
    QHash<int, QString> all = written;
    for (auto it = layer.texts.cbegin(); it != layer.texts.cend(); ++it)
        all.insert(it.key(), it.value());
    QList<int> codes = all.keys();
    std::sort(codes.begin(), codes.end());
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A character map allows at most 100 entries in a block: 250 codes are written as blocks of
    // 100, 100 and 50.
    for (qsizetype from = 0; from < codes.size(); from += 100) {
        const qsizetype count = std::min<qsizetype>(100, codes.size() - from);
        out += QByteArray::number(count) + " beginbfchar\n";
        for (qsizetype i = from; i < from + count; ++i)
            out += '<' + QByteArray::number(codes[i], 16).rightJustified(4, '0').toUpper() + "> <"
                + hex16(all.value(codes[i])) + ">\n";
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

// The text of object `number` ("N 0 obj" .. "endobj"), or none.
std::optional<std::pair<qsizetype, qsizetype>> objectSpan(const QByteArray& pdf, int number)
{
    const QByteArray head = QByteArray::number(number) + " 0 obj";
    for (qsizetype at = pdf.indexOf(head); at >= 0; at = pdf.indexOf(head, at + 1)) {
        if (at > 0 && pdf.at(at - 1) != '\n' && pdf.at(at - 1) != '\r')
            continue;
        const qsizetype end = pdf.indexOf("endobj", at);
        if (end < 0)
            return std::nullopt;
        // The end is exclusive and lies behind the 6 letters of "endobj".
        return std::pair{at, end + 6};
    }
    return std::nullopt;
}

// A descendant font's text with the widths of `layer.widths` set: the writer places every glyph
// itself, so the widths only tell a reader how far a glyph reaches.
std::optional<QByteArray> withCopiedWidths(const QByteArray& object, const SubsetLayer& layer)
{
    const qsizetype w = object.indexOf("/W [");
    if (w < 0)
        return std::nullopt;
    qsizetype close = -1;
    int depth = 0;
    // Starts on the array's own bracket and counts depth, since the first "]" usually closes just
    // an inner list.
    for (qsizetype i = w + 3; i < object.size(); ++i) {
        if (object.at(i) == '[')
            ++depth;
        else if (object.at(i) == ']' && --depth == 0) {
            close = i;
            break;
        }
    }
    if (close < 0)
        return std::nullopt;
    // "c [w1 w2 ...]" and "c1 c2 w" entries.
    const QList<QByteArray> tokens
        = object.mid(w + 4, close - w - 4).replace('[', " [ ").replace(']', " ] ").simplified().split(' ');
    QMap<int, int> widths;
    for (qsizetype i = 0; i < tokens.size();) {
        // Splitting an empty array still yields one empty token.
        if (tokens.at(i).isEmpty()) {
            ++i;
            continue;
        }
        const int first = tokens.at(i).toInt();
        // The token after the first code tells the two forms apart: "1 [500 600] 5 7 300" gives
        // 500 for 1, 600 for 2 and 300 for 5 to 7.
        if (i + 1 < tokens.size() && tokens.at(i + 1) == "[") {
            qsizetype k = i + 2;
            for (int code = first; k < tokens.size() && tokens.at(k) != "]"; ++k, ++code)
                widths.insert(code, tokens.at(k).toInt());
            i = k + 1;
        } else if (i + 2 < tokens.size()) {
            for (int code = first; code <= tokens.at(i + 1).toInt(); ++code)
                widths.insert(code, tokens.at(i + 2).toInt());
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    for (auto it = layer.widths.cbegin(); it != layer.widths.cend(); ++it)
        widths.insert(it.key(), it.value());
    QByteArray list = "/W [";
    for (auto it = widths.cbegin(); it != widths.cend();) {
        list += QByteArray::number(it.key()) + " [";
        int next = it.key();
        // Neighbouring codes share a list and a gap opens a new one, which works because the map
        // is sorted. The widths above become "1 [500 600 ]" and "5 [300 300 300 ]".
        for (; it != widths.cend() && it.key() == next; ++it, ++next)
            list += QByteArray::number(it.value()) + ' ';
        list += "]\n";
    }
    list += ']';
    return object.left(w) + list + object.mid(close + 1);
}

} // namespace

// Returns the document unchanged when its trailer cannot be read or no font matches. Otherwise the
// original bytes stay in front untouched, so the offsets in their cross-reference table still
// hold.
QByteArray withReportTextLayer(const QByteArray& pdf, const ReportGlyphTexts& texts)
{
    // The document's trailer: what the update's own trailer repeats.
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startXrefAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startXrefAt < trailerAt)
        return pdf;
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt, startXrefAt - trailerAt));
    static const QRegularExpression sizeOf(u"/Size\\s+(\\d+)"_s);
    static const QRegularExpression rootOf(u"/Root\\s+(\\d+\\s+\\d+\\s+R)"_s);
    static const QRegularExpression infoOf(u"/Info\\s+(\\d+\\s+\\d+\\s+R)"_s);
    const QRegularExpressionMatch size = sizeOf.match(trailer);
    const QRegularExpressionMatch root = rootOf.match(trailer);
    const QRegularExpressionMatch info = infoOf.match(trailer);
    bool ok = false;
    // The number stands on the line after "startxref", whose 9 letters are skipped. It becomes the
    // update's link back to the older table.
    const qint64 previous = pdf.mid(startXrefAt + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!size.hasMatch() || !root.hasMatch() || !ok)
        return pdf;

    QByteArray update;
    QList<std::pair<int, qint64>> written; // object number, offset
    const auto append = [&](int number, const QByteArray& body) {
        // The offset has to be taken before the object is added, and the 1 steps over the line
        // break in front of it: after a document of 1000 bytes the first object starts at 1001.
        written.append({number, pdf.size() + update.size() + 1});
        update += '\n' + QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    };
    // Expects the three entries in this order, with one descendant font and references of
    // generation 0.
    static const QRegularExpression type0(
        u"/Subtype\\s*/Type0.*?/DescendantFonts\\s*\\[\\s*(\\d+)\\s+0\\s+R\\s*\\].*?/ToUnicode\\s+(\\d+)\\s+0\\s+R"_s,
        QRegularExpression::DotMatchesEverythingOption);
    // Latin-1 maps each byte to one character, so binary streams in the document do no harm to the
    // search.
    const QString text = QString::fromLatin1(pdf);
    QSet<int> done;
    for (auto it = type0.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch font = it.next();
        const int descendant = font.captured(1).toInt();
        const int number = font.captured(2).toInt();
        // Fonts can share one character map, and its object must appear only once in the update.
        if (done.contains(number))
            continue;
        done.insert(number);
        const std::optional<StreamObject> object = streamObject(pdf, number);
        if (!object)
            continue;
        const QHash<int, QString> theirs = readCharacterMap(object->data);
        std::optional<SubsetLayer> layer;
        // The first face that agrees is taken, in the order `faces()` gives them.
        for (const ReportGlyphTexts::Face& face : texts.faces())
            if ((layer = subsetLayer(face, theirs)))
                break;
        if (!layer)
            continue;
        const QByteArray cmap = characterMap(theirs, *layer);
        // Reuses the object's number, so the font's existing reference leads to the new map. The
        // stream is written unpacked, with its length given directly.
        append(number, "<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream");
        if (layer->widths.isEmpty())
            continue;
        if (const auto span = objectSpan(pdf, descendant)) {
            const QByteArray whole = pdf.mid(span->first, span->second - span->first);
            // Strips the old header and "endobj", since `append` writes its own around the body.
            const qsizetype open = whole.indexOf("obj") + 3;
            const qsizetype close = whole.lastIndexOf("endobj");
            if (const auto body = withCopiedWidths(whole.mid(open, close - open).trimmed(), *layer))
                append(descendant, *body);
        }
    }
    if (written.isEmpty())
        return pdf;
    std::sort(written.begin(), written.end());
    // Taken before the table is added, as this is the position that "startxref" must name.
    const qint64 xrefAt = pdf.size() + update.size();
    update += "xref\n";
    // Each object gets a subsection of its own, so gaps between numbers do not matter. An entry
    // must be exactly 20 bytes, which is why the offset has ten digits and a space stands before
    // the line break.
    for (const auto& [number, offset] : written)
        update
            += QByteArray::number(number) + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // The size stays as it was, because the update replaces existing objects and adds no new
    // numbers.
    update += "trailer\n<< /Size " + size.captured(1).toLatin1() + " /Root " + root.captured(1).toLatin1();
    if (info.hasMatch())
        update += " /Info " + info.captured(1).toLatin1();
    // Through /Prev a reader finds all the objects that the update does not replace.
    update += " /Prev " + QByteArray::number(previous) + " >>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return pdf + update;
}

} // namespace orvex
