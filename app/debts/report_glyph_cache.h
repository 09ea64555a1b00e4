#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

class QPaintDevice;

namespace orvex {

// Left-to-right texts of basic Latin letters, digits and punctuation (row numbers, user names,
// amounts, month labels) put together from glyphs laid out once, instead of being shaped anew: a
// report's table holds thousands of them, each different, made of the same few characters.
// What it lays out is what QTextLayout lays out on one line from the left; a text it cannot vouch
// for (another character, two characters the font shapes together, as a kerned pair or a ligature,
// a line too long for the width) it leaves to QTextLayout. Kept per thread, as Qt's fonts are.
class ReportGlyphCache
{
public:
    // `device` only sets the resolution; it need not outlive the cache.
    ReportGlyphCache(const QFont& font, const QPaintDevice* device);

    struct Line
    {
        QList<QGlyphRun> runs; // left to right, one per font, positions from the line's top left
        qreal width = 0; // as QTextLine::naturalTextWidth
        qreal height = 0; // as QTextLine::height
    };
    // `text` on one line no wider than `maxWidth`, or none.
    std::optional<Line> layOut(QStringView text, qreal maxWidth);

private:
    static constexpr int kFirst = 0x20;
    static constexpr int kCount = 0x7F - kFirst;
    struct Glyph
    {
        bool known = false;
        bool usable = false;
        int font = 0; // in m_fonts
        quint32 index = 0;
        qreal advance = 0;
    };
    struct Metrics
    {
        qreal ascent = 0;
        qreal height = 0;
    };
    const Glyph& glyph(char16_t c);
    bool plainPair(char16_t a, char16_t b);
    const Metrics& metrics(unsigned fonts);

    QFont m_font;
    std::array<Glyph, kCount> m_glyphs{};
    std::vector<qint8> m_pairs; // 0 not tried, 1 plain, -1 shaped together
    QList<QRawFont> m_fonts;
    QList<char16_t> m_sample; // a character of each font
    QHash<unsigned, Metrics> m_metrics; // by the set of fonts a line uses
};

} // namespace orvex
