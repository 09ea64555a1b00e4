// Pieces of a drawing put down from pictures look as the piece drawn in place would, wherever they
// stand within a pixel and in either direction, and a piece of another look is drawn anew, not
// taken from the picture of the last one; pictures of one item are kept apart from the shared ones,
// and one painted mostly once is drawn in place first, looking as its picture does; a widget's look
// drawn in place gets its picture when the program is idle only while the widget still shows it.

#include "app/kit/app_fonts.h"
#include "app/kit/cached_paint.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// A chip as the debts cards draw theirs: a tinted rounded box with its text in the middle.
void drawChip(QPainter& p, const QRectF& r, const QString& text)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE1, 0x1D, 0x48, 40));
    p.drawRoundedRect(r, 7, 7);
    p.setFont(appFont(11, 700));
    p.setPen(QColor(0xE1, 0x1D, 0x48));
    p.drawText(r, Qt::AlignCenter, text);
}

QImage chips(Qt::LayoutDirection direction, QPointF shift, const QRectF& r, const QString& text, bool pieces)
{
    QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setLayoutDirection(direction);
    p.translate(shift);
    if (pieces)
        paintCachedPiece(p, r, u"testChip|"_s + text, [&](QPainter& into, QRectF at) { drawChip(into, at, text); });
    else
        drawChip(p, r, text);
    p.end();
    return image;
}

// A widget that paints one look of its own, counting what it draws (in place or into its picture).
class OneLook final : public QWidget
{
public:
    OneLook(const QString& key, QWidget* parent) : QWidget(parent), key(key) { resize(60, 30); }
    QString key;
    int drawn = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintOneItem(
            p, this, key, [this] { return key; },
            [this](QPainter& into) {
                ++drawn;
                into.fillRect(QRect(4, 4, 20, 20), Qt::blue);
            });
    }
};

} // namespace

class TestCachedPaint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { installAppFonts(); }

    void piecesLookAsDrawnInPlace_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QPointF>("shift");
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("whole pixels") << false << QPointF(0, 0) << QRectF(10, 8, 70, 20);
        QTest::newRow("within a pixel") << false << QPointF(0.25, 0) << QRectF(57.37, 26.5, 63.81, 20);
        QTest::newRow("right to left, within a pixel") << true << QPointF(3.5, 1.75) << QRectF(120.6, 4.2, 51.3, 20);
    }
    void piecesLookAsDrawnInPlace()
    {
        QFETCH(bool, rtl);
        QFETCH(QPointF, shift);
        QFETCH(QRectF, rect);
        const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        for (const QString& text : {u"3 months"_s, u"٣ أشهر"_s}) {
            const QImage expected = chips(direction, shift, rect, text, false);
            QCOMPARE(chips(direction, shift, rect, text, true), expected); // drawn into its picture
            QCOMPARE(chips(direction, shift, rect, text, true), expected); // copied from it
        }
    }

    // The shared cache emptied, a one-item picture is still found; a new key draws again.
    // A shared look without a see-through pixel (a card's box with its ground in its corners) is
    // kept without its alpha, so that its copy copies lines; one with them keeps it. Both put down
    // what drawing in place does.
    void opaqueLooksAreKeptWithoutAlpha()
    {
        for (const bool opaque : {true, false}) {
            const auto draw = [opaque](QPainter& p) {
                if (opaque)
                    p.fillRect(QRect(0, 0, 40, 20), QColor(0xF4, 0xF5, 0xF7));
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0x25, 0x63, 0xEB));
                p.drawRoundedRect(QRectF(0.5, 0.5, 39, 19), 8, 8);
            };
            const auto painted = [&](bool cached) {
                QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter p(&image);
                if (cached)
                    paintCached(p, QPointF(0, 0), QSize(40, 20), 1.0, u"testOpaque|"_s + QString::number(opaque), draw);
                else
                    draw(p);
                p.end();
                return image;
            };
            const QImage inPlace = painted(false);
            QCOMPARE(painted(true), inPlace); // into its picture
            QCOMPARE(painted(true), inPlace); // copied from it
            QPixmap kept;
            QVERIFY(QPixmapCache::find(u"testOpaque|%1|40x20@1000"_s.arg(int(opaque)), &kept));
            QCOMPARE(kept.hasAlphaChannel(), !opaque);
        }
    }

    void oneItemPicturesStayApartFromTheShared()
    {
        int drawn = 0;
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        const auto paint = [&](const QString& key) {
            QPainter p(&image);
            paintCached(
                p, QPointF(0, 0), QSize(20, 20), 1.0, key, [&](QPainter&) { ++drawn; }, PictureKeep::oneItem);
        };
        paint(u"testOne|a"_s);
        QPixmapCache::clear();
        paint(u"testOne|a"_s);
        QCOMPARE(drawn, 1);
        paint(u"testOne|b"_s);
        QCOMPARE(drawn, 2);
    }

    // A picture of one item made in the memory of another (readied ahead, or left by a picture the
    // cache dropped) shows its own look alone.
    void onePictureInTheMemoryOfAnotherShowsItsOwnLook()
    {
        const QSize size(200, 100);
        const auto paint = [&](const QString& key, QColor color) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            paintCached(
                p, QPointF(0, 0), size, 1.0, key, [&](QPainter& into) { into.fillRect(QRect(10, 10, 5, 5), color); },
                PictureKeep::oneItem);
            p.end();
            return image;
        };
        QImage expected(size, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        QPainter(&expected).fillRect(QRect(10, 10, 5, 5), Qt::green);

        reserveOneItemPictures(size, 1.0, 2);
        QCOMPARE(paint(u"testMemory|readied"_s, Qt::green), expected);
        // Enough large looks to push the first ones out of the cache, their memory left to the next.
        for (int i = 0; i < 80; ++i) {
            QImage big(size, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&big);
            paintCached(
                p, QPointF(0, 0), size, 1.0, u"testMemory|full%1"_s.arg(i),
                [&](QPainter& into) { into.fillRect(QRect(QPoint(0, 0), size), Qt::red); }, PictureKeep::oneItem);
        }
        QCOMPARE(paint(u"testMemory|after"_s, Qt::green), expected);
    }

    // Drawn in place at its first paint, into its picture at the second, copied after; in place it
    // draws as on a picture's painter, not with the state the widget's painter came with.
    void oneItemWhenRepaintedDrawsInPlaceFirst()
    {
        QList<const QPaintDevice*> drawnOn;
        const auto paint = [&](QImage& image, qreal opacity = 1) {
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setOpacity(opacity);
            p.setLayoutDirection(Qt::RightToLeft);
            p.setPen(QColor(0xE1, 0x1D, 0x48));
            p.setBrush(Qt::green);
            p.setFont(appFont(21, 900));
            paintCached(
                p, QPointF(7, 5), QSize(120, 30), 1.0, u"testRepainted|"_s + QString::number(opacity),
                [&](QPainter& into) {
                    drawnOn.append(into.device());
                    into.drawRect(QRectF(0.5, 0.5, 20, 20));
                    into.drawText(QRectF(0, 0, 120, 30), Qt::AlignLeading | Qt::AlignVCenter, u"Ali علي"_s);
                },
                PictureKeep::oneItemWhenRepainted);
        };
        QImage first(140, 40, QImage::Format_ARGB32_Premultiplied);
        QImage second = first;
        QImage third = first;
        paint(first);
        QCOMPARE(drawnOn.size(), 1);
        QCOMPARE(drawnOn.first(), &first);
        paint(second);
        QCOMPARE(drawnOn.size(), 2);
        QVERIFY(drawnOn.last() != &second);
        QPixmapCache::clear();
        paint(third);
        QCOMPARE(drawnOn.size(), 2);
        QCOMPARE(first, third);
        QCOMPARE(second, third);
        // Half through, a picture is put down as a whole: its first paint makes it.
        paint(first, 0.5);
        QVERIFY(drawnOn.last() != &first);
    }

    // After its first paint a look's picture is made once the event loop has handled what waits,
    // so that its next paint is a copy; nothing is made for a widget that changed, went or no
    // longer shows on screen by then.
    void pictureMadeWhenIdleOnlyForALookStillShown_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("made");
        QTest::newRow("still shown") << u"nothing"_s << true;
        QTest::newRow("another look") << u"rekeyed"_s << false;
        QTest::newRow("hidden") << u"hidden"_s << false;
        QTest::newRow("moved out of view") << u"moved out"_s << false;
        QTest::newRow("deleted") << u"deleted"_s << false;
    }
    void pictureMadeWhenIdleOnlyForALookStillShown()
    {
        QFETCH(QString, before);
        QFETCH(bool, made);
        QWidget window;
        window.resize(200, 100);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        auto* subject = new OneLook(u"testIdle|subject|"_s + tag, &window);
        // Painted after the subject: once its picture is made, the subject's turn has passed.
        auto* marker = new OneLook(u"testIdle|marker|"_s + tag, &window);
        marker->move(100, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(marker->drawn, 2); // the first paint's idle turns done
        subject->key += u"|fresh"_s;
        marker->key += u"|fresh"_s;
        const int drawn = subject->drawn;
        subject->repaint();
        marker->repaint();
        QCOMPARE(subject->drawn, drawn + 1); // in place
        const QPointer<OneLook> alive(subject);
        if (before == u"rekeyed")
            subject->key += u"|other"_s;
        else if (before == u"hidden")
            subject->hide();
        else if (before == u"moved out")
            subject->move(-100, 0);
        else if (before == u"deleted")
            delete subject;
        QTRY_COMPARE(marker->drawn, 4);
        if (!alive) {
            QVERIFY(!made);
            return;
        }
        QCOMPARE(subject->drawn, drawn + (made ? 2 : 1));
        subject->show();
        subject->move(0, 0);
        subject->key = u"testIdle|subject|"_s + tag + u"|fresh"_s;
        subject->repaint();
        // Copied from the picture, or, where none was made, painted a second time: its picture then.
        QCOMPARE(subject->drawn, drawn + 2);
        subject->repaint();
        QCOMPARE(subject->drawn, drawn + 2);
    }
};

QTEST_MAIN(TestCachedPaint)
#include "tst_cached_paint.moc"
