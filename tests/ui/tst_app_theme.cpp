/*
 * Checks that the shared theme drives the application's palette and the look of stock scroll bars.
 * The palette tests read QApplication::palette() first as the theme sets it up and then after each
 * change of light and offline. The scroll bar test asks the installed style for the parts of a
 * bar, checks that they fit together, and then renders the bar to compare its pixels. The first
 * test relies on running before any theme change, which holds because Qt Test runs the slots in
 * the order they are declared.
 */
#include "app/kit/app_theme.h"

#include "app/kit/app_style.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>

using namespace orvex;

class TestAppTheme : public QObject
{
    Q_OBJECT
private slots:
    void stockWidgetsTakeThePaletteFromTheStart()
    {
        // No theme change happens: a light, online start must still colour selections and pages.
        const AppColors& c = AppTheme::instance().colors();
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor(0x8B5CF6));
        QCOMPARE(QApplication::palette().color(QPalette::Window), c.pageBackground);
        QCOMPARE(QApplication::palette().color(QPalette::Base), c.inputFill);
    }

    // Page and text colours depend on light alone, while the accent differs in all four
    // combinations.
    void paletteFollowsThemeAndConnectivity_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QColor>("page");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << true << false << QColor(0x8B5CF6) << QColor(0xF6F7FA) << QColor(0x18181B);
        QTest::newRow("light offline") << true << true << QColor(0xDC2626) << QColor(0xF6F7FA) << QColor(0x18181B);
        QTest::newRow("dark") << false << false << QColor(0x3D9EFF) << QColor(0x0A0B0F) << QColor(0xEEF0F4);
        QTest::newRow("dark offline") << false << true << QColor(0xFF6B6B) << QColor(0x0A0B0F) << QColor(0xEEF0F4);
    }

    void paletteFollowsThemeAndConnectivity()
    {
        QFETCH(bool, light);
        QFETCH(bool, offline);
        QFETCH(QColor, accent);
        QFETCH(QColor, page);
        QFETCH(QColor, text);
        // Both settings are given in every row, so no row depends on the state left by the one
        // before.
        AppTheme::instance().setLight(light);
        AppTheme::instance().setOffline(offline);
        const QPalette p = QApplication::palette();
        QCOMPARE(p.color(QPalette::Highlight), accent);
        QCOMPARE(p.color(QPalette::Window), page);
        QCOMPARE(p.color(QPalette::Text), text);
        // Passing true as the second argument gives a thumb in the accent, so the scroll bars have
        // to follow the same changes as the palette.
        QCOMPARE(scrollBarThumbColor(false, true), accent);
        // There is no init here, so the test itself puts the shared theme back to light and online
        // for those that follow.
        AppTheme::instance().setLight(true);
        AppTheme::instance().setOffline(false);
    }

    // The stock scroll bars: 10 thick, no arrows, a thumb of at least 42 that tracks the value in
    // both directions, painted in the theme's colours on a transparent track.
    void scrollBarsTakeTheThemesLook_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("pageStep");
        QTest::newRow("vertical, top") << Qt::Vertical << Qt::LeftToRight << 0 << 50;
        QTest::newRow("vertical, bottom") << Qt::Vertical << Qt::LeftToRight << 1000 << 50;
        // In proportion to the page, the thumb would take 400 * 1 / 1001, less than one pixel, so
        // the minimum of 42 has to apply. A page of 50 gives about 19 and needs it too; a page of
        // 200 gives about 66.
        QTest::newRow("vertical, tiny page") << Qt::Vertical << Qt::LeftToRight << 500 << 1;
        QTest::newRow("horizontal, start") << Qt::Horizontal << Qt::LeftToRight << 0 << 200;
        QTest::newRow("horizontal, start, right to left") << Qt::Horizontal << Qt::RightToLeft << 0 << 200;
        QTest::newRow("horizontal, end, right to left") << Qt::Horizontal << Qt::RightToLeft << 1000 << 200;
    }

    void scrollBarsTakeTheThemesLook()
    {
        QFETCH(Qt::Orientation, orientation);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, value);
        QFETCH(int, pageStep);
        AppTheme::instance(); // installs the style
        QScrollBar bar(orientation);
        bar.setLayoutDirection(direction);
        bar.setRange(0, 1000);
        bar.setPageStep(pageStep);
        bar.setValue(value);
        const bool vertical = orientation == Qt::Vertical;
        QCOMPARE(vertical ? bar.sizeHint().width() : bar.sizeHint().height(), 10);
        bar.resize(vertical ? QSize(10, 400) : QSize(400, 10));

        QStyleOptionSlider option;
        // The option is filled by hand because QScrollBar::initStyleOption is protected. initFrom
        // copies the rectangle and layout direction from the bar, so it must come after the resize
        // and setLayoutDirection.
        option.initFrom(&bar);
        option.orientation = orientation;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.sliderPosition();
        option.sliderValue = bar.value();
        option.pageStep = bar.pageStep();
        option.singleStep = bar.singleStep();
        option.upsideDown = bar.invertedAppearance();
        QStyle* style = bar.style();
        QVERIFY(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &bar).isEmpty());
        const QRect thumb = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        const int length = vertical ? thumb.height() : thumb.width();
        QVERIFY2(length >= 42 && length <= 400, qPrintable(QString::number(length)));
        // At the start the thumb sits where reading starts: the top, the left, or the right in
        // right-to-left; at the end on the other side.
        const bool atStart = value == 0;
        const bool rightToLeft = !vertical && direction == Qt::RightToLeft;
        // The distance from the reading start to the thumb. QRect::right() is the last column
        // inside, hence the extra 1: right to left, a thumb of 66 over columns 334 to 399 gives
        // 400 - 1 - 399 = 0, and at the end, over 0 to 65, it gives 334, which with its length
        // makes 400.
        const int lead = vertical ? thumb.top() : (rightToLeft ? 400 - 1 - thumb.right() : thumb.left());
        // The row with value 500 matches neither branch; for it only the length, the cover and the
        // painting are checked.
        if (atStart)
            QCOMPARE(lead, 0);
        else if (value == 1000)
            QCOMPARE(lead + length, 400);
        // The page areas and the thumb cover the bar without overlapping.
        const QRect sub = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubPage, &bar);
        const QRect add = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddPage, &bar);
        QVERIFY(!sub.intersects(thumb) && !add.intersects(thumb));
        // Together with the missing overlap, a sum of 400 means that the parts leave no gap along
        // the bar. At either end one page area may be empty and add 0.
        QCOMPARE((vertical ? sub.height() + add.height() : sub.width() + add.width()) + length, 400);
        QCOMPARE(style->hitTestComplexControl(QStyle::CC_ScrollBar, &option, thumb.center(), &bar),
            QStyle::SC_ScrollBarSlider);

        QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        bar.render(&image, {}, {}, QWidget::DrawChildren); // no window background: the track must stay clear
        // The bar is never shown and gets no input, so its thumb is expected in the colour for
        // false, false.
        const QColor thumbColor = scrollBarThumbColor(false, false);
        const QColor painted = image.pixelColor(thumb.center());
        // Only the opacity is compared, with a tolerance of 2 steps out of 255.
        QVERIFY2(qAbs(painted.alpha() - thumbColor.alpha()) <= 2, qPrintable(painted.name(QColor::HexArgb)));
        // Takes the larger page area, since the other can be empty at an end of the range and
        // would have no centre to sample. At value 0 that is the one after the thumb.
        const QRect track = sub.height() * sub.width() > add.height() * add.width() ? sub : add;
        QCOMPARE(image.pixelColor(track.center()).alpha(), 0);
    }
};

QTEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
