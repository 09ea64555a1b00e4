// Numbers drawn from glyphs laid out once look as drawText draws them and measure as the font's
// metrics do: every digit, separator and sign in place, in both directions, at any alignment and
// place within a pixel, and what does not fit as drawText cuts it.

#include "app/kit/app_fonts.h"
#include "app/kit/number_text.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Paints the text on a fresh transparent image, through drawNumberText when own is true and
// through QPainter::drawText otherwise. Font, pen, hint and direction are set alike for both, so
// two images can differ only by the way the text was drawn.
QImage drawn(
    const QFont& font, Qt::LayoutDirection direction, const QRectF& r, int flags, const QString& text, bool own)
{
    QImage image(260, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(direction);
    p.setFont(font);
    p.setPen(QColor(0x20, 0x40, 0x90));
    if (own)
        drawNumberText(p, r, flags, text);
    else
        p.drawText(r, flags, text);
    // The painter lets go of the image before it is handed out.
    p.end();
    return image;
}

} // namespace

class TestNumberText : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the other slots, so the fonts are installed by the time a test asks for
    // one.
    void initTestCase() { installAppFonts(); }

    void drawsAsDrawTextDoes_data()
    {
        QTest::addColumn<int>("px");
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("text");
        // The fractional origin and width put the glyphs between whole pixels. The right edge is
        // at 243.75 and the bottom at 47.6, both inside the 260 by 60 image.
        const QRectF wide(3.3, 7.6, 240.45, 40);
        const int left = Qt::AlignLeft | Qt::AlignVCenter;
        const int centre = Qt::AlignCenter;
        QTest::newRow("total, left") << 24 << 900 << false << wide << left << u"38,576,250"_s;
        // AlignLeft without AlignAbsolute is mirrored in a right-to-left painter, so this text
        // belongs at the right edge.
        QTest::newRow("total, left, right to left") << 24 << 900 << true << wide << left << u"38,576,250"_s;
        QTest::newRow("count, centred") << 12 << 800 << false << QRectF(10.7, 3.2, 61.1, 26) << centre << u"4653"_s;
        QTest::newRow("card total, right to left")
            << 19 << 900 << true << QRectF(0.4, 2, 90, 26) << centre << u"1,250,000"_s;
        // AlignAbsolute keeps AlignRight at the right edge, though the direction is right to left.
        QTest::newRow("every digit, absolute right")
            << 17 << 700 << true << wide << int(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter)
            << u"9,876,543,210"_s;
        QTest::newRow("at the bottom") << 24 << 900 << false << wide << int(Qt::AlignLeft | Qt::AlignBottom)
                                       << u"38,576,250"_s;
        QTest::newRow("negative") << 19 << 900 << false << wide << centre << u"-45,000"_s;
        QTest::newRow("negative, right to left") << 19 << 900 << true << wide << centre << u"-45,000"_s;
        // Ten characters at 24 px cannot fit in 40 px, and the flags lack TextDontClip, so both
        // ways must cut at the same place.
        QTest::newRow("wider than its room") << 24 << 900 << false << QRectF(5, 5, 40, 40) << left << u"38,576,250"_s;
        QTest::newRow("taller than its room") << 24 << 900 << false << QRectF(5, 5, 200, 12) << left << u"12,000"_s;
        QTest::newRow("not a number") << 14 << 600 << false << wide << left << u"12 د.ع"_s;
    }
    void drawsAsDrawTextDoes()
    {
        QFETCH(int, px);
        QFETCH(int, weight);
        QFETCH(bool, rtl);
        QFETCH(QRectF, rect);
        QFETCH(int, flags);
        QFETCH(QString, text);
        const QFont font = appFont(px, weight);
        const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        const QImage expected = drawn(font, direction, rect, flags, text, false);
        // Images compare pixel by pixel with no tolerance, so a shift of a fraction of a pixel
        // that changes one edge fails.
        QCOMPARE(drawn(font, direction, rect, flags, text, true), expected);
        QCOMPARE(numberTextWidth(font, text), QFontMetricsF(font).horizontalAdvance(text));
    }

    // Not a test of nothing: the app's fonts take the glyphs' way.
    void theAppFontsDrawNumbersFromGlyphs()
    {
        // drawsAsDrawTextDoes would also pass if drawNumberText merely handed its text to
        // drawText. This check rules that out for three weights.
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        for (const int weight : {600, 800, 900})
            QVERIFY(drawsNumbersFromGlyphs(appFont(19, weight), &image));
    }
};

QTEST_MAIN(TestNumberText)
#include "tst_number_text.moc"
