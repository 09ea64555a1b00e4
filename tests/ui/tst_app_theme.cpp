#include "app/kit/app_theme.h"

#include <QApplication>
#include <QScrollBar>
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
        AppTheme::instance().setLight(light);
        AppTheme::instance().setOffline(offline);
        const QPalette p = QApplication::palette();
        QCOMPARE(p.color(QPalette::Highlight), accent);
        QCOMPARE(p.color(QPalette::Window), page);
        QCOMPARE(p.color(QPalette::Text), text);
        // Stock scroll bars: 10 thick, the thumb in the accent while dragged.
        QScrollBar bar(Qt::Vertical);
        bar.ensurePolished();
        QCOMPARE(bar.sizeHint().width(), 10);
        QVERIFY(qApp->styleSheet().contains(accent.name(QColor::HexArgb)));
        AppTheme::instance().setLight(true);
        AppTheme::instance().setOffline(false);
    }
};

QTEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
