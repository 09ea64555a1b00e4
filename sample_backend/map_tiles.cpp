// Sample map tiles: a PNG written by hand (stored blocks of zlib through qCompress), so that the
// sample backend needs no graphics library.

#include "sample_backend/map_tiles.h"

#include <QRegularExpression>
#include <QtEndian>

#include <array>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// Draws a square map tile into an RGB byte buffer and packs it as a PNG. A request path is first
// parsed and checked against the tile range of its zoom level; then a canvas is painted from the
// ground up to the label, and its bytes go to the encoder. The encoder writes the signature and
// then the chunks in the order PNG demands: header, pixel data, end. This side length sizes the
// buffer, clips the drawing and gives the encoder its width and height, so all of them change
// together.
constexpr int kSide = 256;

// The CRC-32 that PNG uses, taken byte by byte through a table built on the first call. An empty
// IEND chunk, where just the four type letters are summed, gives 0xAE426082.
quint32 crc32Of(const QByteArray& bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes)
        c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// PNG stores its integers with the highest byte first, whatever the machine does: 256 becomes 00
// 00 01 00.
void appendBigEndian(QByteArray& out, quint32 value)
{
    char b[4];
    qToBigEndian(value, b);
    out.append(b, 4);
}

// The length counts the data alone, while the checksum covers the type and the data. Exactly four
// bytes are read from the type.
void appendChunk(QByteArray& out, const char* type, const QByteArray& data)
{
    appendBigEndian(out, quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    out.append(typed);
    appendBigEndian(out, crc32Of(typed));
}

// 3 by 5 glyphs of the digits and "/", one row of three bits each.
const std::array<std::array<quint8, 5>, 11> kGlyphs{{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 1, 1, 1},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
    {1, 1, 2, 4, 4},
}};

// Pixels lie row after row, three bytes each in the order red, green, blue: pixel (1, 2) starts at
// byte (2 * 256 + 1) * 3 = 1539.
struct Canvas
{
    QByteArray rgb = QByteArray(kSide * kSide * 3, '\0');

    // Points outside the canvas are dropped, so fill and write may run over an edge without
    // touching foreign memory.
    void set(int x, int y, quint32 colour)
    {
        if (x < 0 || y < 0 || x >= kSide || y >= kSide)
            return;
        char* p = rgb.data() + (y * kSide + x) * 3;
        p[0] = char((colour >> 16) & 0xFF);
        p[1] = char((colour >> 8) & 0xFF);
        p[2] = char(colour & 0xFF);
    }
    void fill(int x0, int y0, int w, int h, quint32 colour)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                set(x, y, colour);
    }
    // Centres the text. A glyph is three cells wide plus one of gap, and the last gap is taken
    // off: "3/4/2" at scale 3 is 5 * 12 - 3 = 57 pixels wide and starts at x 99, y 120.
    void write(const QString& text, int scale, quint32 colour)
    {
        const int width = int(text.size()) * 4 * scale - scale;
        int x = (kSide - width) / 2;
        const int y = (kSide - 5 * scale) / 2;
        for (const QChar ch : text) {
            // The slash is the eleventh glyph. Other characters that are no digits give -1 and
            // leave a blank cell, because x still moves on.
            const int glyph = ch == u'/' ? 10 : ch.digitValue();
            if (glyph >= 0) {
                // The highest of the three bits is the left column: a row of 5 lights columns 0
                // and 2.
                for (int row = 0; row < 5; ++row)
                    for (int col = 0; col < 3; ++col)
                        if (kGlyphs[glyph][row] & (4 >> col))
                            fill(x + col * scale, y + row * scale, scale, scale, colour);
            }
            x += 4 * scale;
        }
    }
};

} // namespace

// Expects at least width * height * 3 bytes without padding between rows; the size is not checked
// here.
QByteArray encodeRgbPng(const QByteArray& rgb, int width, int height)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    appendBigEndian(header, quint32(width));
    appendBigEndian(header, quint32(height));
    // Eight bits per channel, colour type 2 (plain RGB), then the standard compression and filter
    // methods and no interlacing.
    header.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
    appendChunk(out, "IHDR", header);
    QByteArray raw;
    raw.reserve((width * 3 + 1) * height);
    for (int y = 0; y < height; ++y) {
        // PNG wants a filter byte before each row; 0 means the row is stored unfiltered. A row of
        // a tile thus takes 769 bytes.
        raw.append('\0');
        raw.append(rgb.constData() + y * width * 3, width * 3);
    }
    // qCompress puts the length before the zlib stream; PNG wants the stream alone.
    appendChunk(out, "IDAT", qCompress(raw, 6).mid(4));
    appendChunk(out, "IEND", {});
    return out;
}

std::optional<QByteArray> sampleTileOf(const QString& path)
{
    // The digit limits keep the numbers well inside an int, so the toInt calls below cannot
    // overflow.
    static const QRegularExpression pattern(u"^sample-tiles/(satellite/)?(\\d{1,2})/(\\d{1,7})/(\\d{1,7})\\.png$"_s);
    const QRegularExpressionMatch m = pattern.match(path);
    if (!m.hasMatch())
        return std::nullopt;
    const bool satellite = m.capturedLength(1) > 0;
    const int z = m.captured(2).toInt();
    const int x = m.captured(3).toInt();
    const int y = m.captured(4).toInt();
    // The zoom is tested first, since the pattern admits up to 99 and a shift that far is
    // undefined for an int. At zoom 2 the columns and rows run from 0 to 3.
    if (z > 19 || x >= (1 << z) || y >= (1 << z))
        return std::nullopt;
    Canvas c;
    // Land in soft tones, a hint of streets every eighth of the tile and the tile's border.
    const quint32 ground = satellite ? ((x + y) % 2 ? 0x4E5D3A : 0x56633F) : ((x + y) % 2 ? 0xF2EFE9 : 0xEEEBE3);
    const quint32 street = satellite ? 0x6F7358 : 0xFFFFFF;
    const quint32 border = satellite ? 0x3A4530 : 0xD5D0C4;
    const quint32 ink = satellite ? 0xE8E4D0 : 0x8A8578;
    c.fill(0, 0, kSide, kSide, ground);
    // Seven lines each way, at 32 to 224, three pixels wide around their centre.
    for (int i = 32; i < kSide; i += 32) {
        c.fill(i - 1, 0, 3, kSide, street);
        c.fill(0, i - 1, kSide, 3, street);
    }
    // Painted on the top and left edges alone; the neighbouring tiles supply the other two sides.
    c.fill(0, 0, kSide, 1, border);
    c.fill(0, 0, 1, kSide, border);
    // Goes on last so that no street covers it. The longest label, such as "19/524287/524287",
    // takes 189 pixels and still fits.
    c.write(QString::number(z) + u'/' + QString::number(x) + u'/' + QString::number(y), 3, ink);
    return encodeRgbPng(c.rgb, kSide, kSide);
}

} // namespace orvex::sample
