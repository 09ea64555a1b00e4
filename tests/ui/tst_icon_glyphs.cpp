/*
 * Checks that paintIcon gives exactly the pixels that QPainter::drawText gives for the same icon
 * character, font and colour. Each data row picks one Case, and picture() renders it once as text
 * and twice through paintIcon under identical painter state. The images are then compared whole,
 * so a shift of part of a pixel fails too.
 */
#include "app/kit/icons.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace orvex;

namespace {

enum class Turn { none, mirrored, scaled };

struct Case
{
    Icon icon;
    qreal pixelSize;
    QRectF rect;
    Qt::LayoutDirection direction;
    Turn turn;
};

// What the painter's own centred text draws: the picture a kept glyph must match pixel for pixel.
QImage picture(const Case& c, bool kept)
{
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(c.direction);
    if (c.turn == Turn::mirrored) {
        // Moving by twice the centre and then flipping sends x to 2 * centre - x, so the rect
        // lands on itself: for left 8 and width 24 the centre is 20, and x = 8 goes to 32.
        p.translate(2 * c.rect.center().x(), 0);
        p.scale(-1, 1);
    } else if (c.turn == Turn::scaled) {
        p.scale(1.5, 1.5);
    }
    const QColor color(0x22, 0x66, 0xAA);
    if (kept) {
        paintIcon(p, c.rect, c.icon, color, c.pixelSize);
    } else {
        p.setFont(iconFont(c.pixelSize));
        p.setPen(color);
        p.drawText(c.rect, Qt::AlignCenter, QString(iconChar(c.icon)));
    }
    return image;
}

} // namespace

class TestIconGlyphs : public QObject
{
    Q_OBJECT

private slots:
    void keptGlyphsDrawWhatTextDraws_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("whole rect") << 0;
        QTest::newRow("half-pixel rect") << 1;
        QTest::newRow("rect smaller than the glyph") << 2;
        QTest::newRow("right to left") << 3;
        QTest::newRow("mirrored") << 4;
        QTest::newRow("scaled") << 5;
        // In a full run the first row has already painted this icon at 22, so a glyph kept for
        // that size must not stand in for 21.6.
        QTest::newRow("fractional size, same glyph again") << 6;
    }
    void keptGlyphsDrawWhatTextDraws()
    {
        QFETCH(int, which);
        const Case cases[] = {
            {Icon::search, 22, QRectF(4, 4, 30, 30), Qt::LeftToRight, Turn::none},
            {Icon::locationOn, 12, QRectF(10.5, 7.25, 16, 16), Qt::LeftToRight, Turn::none},
            {Icon::people, 24, QRectF(20, 10, 10, 12), Qt::LeftToRight, Turn::none},
            {Icon::chat, 18, QRectF(3.5, 6, 40, 20), Qt::RightToLeft, Turn::none},
            {Icon::sort, 20, QRectF(8, 8, 24, 24), Qt::RightToLeft, Turn::mirrored},
            {Icon::history, 16, QRectF(2.3, 3.7, 20, 20), Qt::LeftToRight, Turn::scaled},
            {Icon::search, 21.6, QRectF(30, 12, 26, 26), Qt::LeftToRight, Turn::none},
        };
        // The row's number is an index into the array, so rows and cases must stay in the same
        // order.
        const Case& c = cases[which];
        const QImage text = picture(c, false);
        QImage blank(text.size(), text.format());
        blank.fill(Qt::white);
        // Without this, two empty images would compare equal and the test would pass with nothing
        // drawn.
        QVERIFY(text != blank); // the icon font is there
        // Twice: the first paint keeps the glyph, the second draws the kept one.
        QCOMPARE(picture(c, true), text);
        QCOMPARE(picture(c, true), text);
    }
};

QTEST_MAIN(TestIconGlyphs)
#include "tst_icon_glyphs.moc"
