#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

class QGlyphRun;
class QTextLayout;
class QTextLine;

namespace orvex {

// What each glyph drawn into a report stands for, so that the PDF's text reads back as the
// characters that were laid out. The PDF writer maps a glyph back through the font's character
// map only: shaped Arabic then reads as presentation forms, and a ligature (lam-alef) as nothing.
// The recorder notes, font by font, the glyphs in the order they are first drawn (the order in
// which the writer numbers them in its font subset) and the characters of their cluster.
class ReportGlyphTexts
{
public:
    // Notes the glyphs of `run`, one of the runs of `line` of `layout`, as it is drawn.
    void note(const QTextLayout& layout, const QTextLine& line, const QGlyphRun& run);
    // Notes the glyphs of `run`, one for each of `characters`, as it is drawn.
    void noteCharacters(const QGlyphRun& run, QStringView characters);

    struct Face
    {
        QList<quint32> order; // glyph indexes, first drawn first
        QSet<quint32> seen;
        QHash<quint32, QString> text; // glyph index -> the characters of its own cluster
        QSet<quint32> blank; // glyphs of white space: known, with no text of their own
        // Glyphs drawn at one place (the two halves of a lam-alef): readers take a second glyph at
        // the same place for a repeat and break the word there, so only the first of such a group
        // is drawn as text, carrying the letters of the group and the width the group advances;
        // the others are drawn as outlines (`drawnAsOutline`).
        QHash<quint32, QString> pairText; // first glyph of a group -> the group's letters
        QHash<quint32, int> pairWidth; // first glyph of a group -> its advance, in 1/1000 em
    };
    const QHash<QString, Face>& faces() const { return m_faces; }

    // Whether the glyph at `index` of `run` shares its place with the one before it: it is drawn
    // as an outline, not as text.
    static bool drawnAsOutline(const QGlyphRun& run, qsizetype index);

private:
    QHash<QString, Face> m_faces;
};

// `pdf` with the character maps of its embedded fonts replaced by ones built from `texts`
// (appended as an incremental update; what is drawn stays as it is). A font whose glyph order
// does not match what was recorded keeps its own map; a text that is not a PDF this reads
// comes back unchanged.
QByteArray withReportTextLayer(const QByteArray& pdf, const ReportGlyphTexts& texts);

} // namespace orvex
