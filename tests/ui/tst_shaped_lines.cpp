// Lines shaped on a worker and drawn on the UI thread look as the line laid out and drawn there
// does: names in both scripts, mixed, with fallback fonts, in every direction, at any place within a
// pixel and pixel ratio; a text not shaped ahead, one that does not fit, and a font other than the
// one shaped for (a name struck through) are laid out here as before.

#include "app/base/bidi_text.h"
#include "app/kit/app_fonts.h"
#include "app/kit/shaped_lines.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

QFont nameFont(bool struck = false)
{
    QFont f = appFont(15, 800);
    f.setStrikeOut(struck);
    return f;
}

const QStringList& latinNames()
{
    static const QStringList names{u"Ali Hassan"_s, u"Zoë Ångström-Ōta"_s, u"user1 (077)"_s, u"Ведомость Иван"_s};
    return names;
}
const QStringList& otherNames()
{
    static const QStringList names{u"علي حسين"_s, u"Ali علي 077"_s, u"حسين ١٢٣ 456"_s, u"لا لأ لإ لآ ﻻ"_s,
        u"محمد عبد الكريم الجبوري"_s, u"😀 Emoji ✓"_s, u"A very long name that cannot fit its room at all"_s};
    return names;
}

QImage drawn(Qt::LayoutDirection direction, qreal dpr, const QFont& font, const QRectF& r, Qt::Alignment flags,
    const QString& text, const ShapedLineBook* book)
{
    QImage image(QSize(320, 40) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(QColor(0xF4, 0xF1, 0xEA)); // an opaque card: blends show
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(direction);
    p.setFont(font);
    p.setPen(QColor(0x1E, 0x29, 0x3B));
    drawOneLine(p, r, flags, text, book);
    p.end();
    return image;
}

} // namespace

class TestShapedLines : public QObject
{
    Q_OBJECT

    // Per direction: the Latin names shaped first, then every name with those taken over.
    QHash<int, std::shared_ptr<const ShapedLines>> m_shaped;

private slots:
    void initTestCase()
    {
        installAppFonts();
        const ShapingFont font = *ShapingFont::of(nameFont());
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft, Qt::LayoutDirectionAuto}) {
            QStringList first;
            QStringList all;
            for (const QString& name : latinNames())
                first.append(isolatedName(name));
            for (const QString& name : latinNames() + otherNames())
                all.append(isolatedName(name));
            // Shaped on another thread, as the screens shape.
            const auto previous = QtConcurrent::run(&shapingWorker(), [&] {
                return ShapedLines::shape(font, direction, first);
            }).result();
            m_shaped.insert(int(direction), QtConcurrent::run(&shapingWorker(), [&] {
                return ShapedLines::shape(font, direction, all, previous);
            }).result());
            QCOMPARE(m_shaped.value(int(direction))->size(), all.size());
        }
    }

    void drawsAsLaidOutHere_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("direction");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("flags");
        const QRectF room(6.37, 3.6, 290.45, 21);
        const struct
        {
            const char* tag;
            Qt::LayoutDirection direction;
            qreal dpr;
            QRectF rect;
            Qt::Alignment flags;
        } looks[] = {
            {"ltr", Qt::LeftToRight, 1, room, Qt::AlignLeft | Qt::AlignVCenter},
            {"rtl, right", Qt::RightToLeft, 1, room, Qt::AlignRight | Qt::AlignVCenter},
            {"picture, x2", Qt::LayoutDirectionAuto, 2, room, Qt::AlignLeft | Qt::AlignVCenter},
            {"rtl, centred, x2", Qt::RightToLeft, 2, room.translated(0.25, 0.5), Qt::AlignCenter},
            {"cut, at the bottom", Qt::LeftToRight, 1, QRectF(4.5, 2.25, 290, 12), Qt::AlignLeft | Qt::AlignBottom},
        };
        for (const auto& look : looks)
            for (const QString& name : latinNames() + otherNames())
                QTest::addRow("%s: %s", look.tag, qPrintable(name))
                    << name << int(look.direction) << look.dpr << look.rect << int(look.flags);
    }
    void drawsAsLaidOutHere()
    {
        QFETCH(QString, name);
        QFETCH(int, direction);
        QFETCH(qreal, dpr);
        QFETCH(QRectF, rect);
        QFETCH(int, flags);
        const ShapedLineBook book(m_shaped.value(direction));
        const auto dir = Qt::LayoutDirection(direction);
        const QString text = isolatedName(name);
        const QImage expected = drawn(dir, dpr, nameFont(), rect, Qt::Alignment(flags), text, nullptr);
        QCOMPARE(drawn(dir, dpr, nameFont(), rect, Qt::Alignment(flags), text, &book), expected);
        // Not a test of nothing: the names in the text fonts are drawn from the worker's glyphs.
        if (!name.contains(u"😀"_s)) {
            QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&image);
            p.setLayoutDirection(dir);
            p.setFont(nameFont());
            QVERIFY(book.lineFor(p, text));
        }
        // Struck through (a deleted debtor) it is another font: laid out here.
        QCOMPARE(drawn(dir, dpr, nameFont(true), rect, Qt::Alignment(flags), text, &book),
            drawn(dir, dpr, nameFont(true), rect, Qt::Alignment(flags), text, nullptr));
    }

    // One line laid out here draws as drawText does: the avatars' centred initials took drawText's way.
    void drawsAsDrawTextDoes()
    {
        const QFont initials = appFont(16, 800);
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft, Qt::LayoutDirectionAuto}) {
            for (const QString& letters : {u"AH"_s, u"K"_s, u"عح"_s, u"ZÖ"_s, u"ИВ"_s}) {
                const auto draw = [&](bool own) {
                    QImage image(46, 46, QImage::Format_ARGB32_Premultiplied);
                    image.fill(QColor(0x63, 0x66, 0xF1));
                    QPainter p(&image);
                    p.setLayoutDirection(direction);
                    p.setRenderHint(QPainter::Antialiasing);
                    p.setPen(Qt::white);
                    p.setFont(initials);
                    if (own)
                        drawOneLine(p, QRectF(0, 0, 46, 46), Qt::AlignCenter, letters);
                    else
                        p.drawText(QRect(0, 0, 46, 46), Qt::AlignCenter, letters);
                    return image;
                };
                QCOMPARE(draw(true), draw(false));
            }
        }
    }

    // Drawn ahead only for the font, direction and text shaped: never another name's glyphs.
    void drawsAheadOnlyWhatWasShaped()
    {
        const ShapedLineBook book(m_shaped.value(int(Qt::LeftToRight)));
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        p.setFont(nameFont());
        p.setLayoutDirection(Qt::LeftToRight);
        QVERIFY(book.lineFor(p, isolatedName(u"Ali Hassan"_s)));
        QVERIFY(!book.lineFor(p, isolatedName(u"Ali Hassan Jr"_s))); // renamed since
        QVERIFY(!book.lineFor(p, u"Ali Hassan"_s));
        p.setLayoutDirection(Qt::RightToLeft);
        QVERIFY(!book.lineFor(p, isolatedName(u"Ali Hassan"_s)));
        p.setLayoutDirection(Qt::LeftToRight);
        p.setFont(appFont(15, 700));
        QVERIFY(!book.lineFor(p, isolatedName(u"Ali Hassan"_s)));
        QVERIFY(!ShapingFont::of(nameFont(true)));
        QFont points = nameFont();
        points.setPointSizeF(11.5);
        QVERIFY(!ShapingFont::of(points));
    }
};

QTEST_MAIN(TestShapedLines)
#include "tst_shaped_lines.moc"
