/*
 * Opens the confirmation dialog in a real overlay and checks the answer it gives, its labels, its
 * text direction, its shadow and the palette's alert colour. The dialog tests build a Window,
 * whose root carries the overlay host, and start the ask coroutine without waiting on it; the
 * result arrives through a shared Answer after the dialog closes. Language and theme belong to the
 * whole process, so init sets English before each test function and the theme tests return to the
 * light theme when they finish.
 */
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/box_shadow.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "tests/support/scaled_clock.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTest>

using namespace orvex;

namespace {

// Shared by pointer because the coroutine may write it after the call that started it has
// returned. A test that has no use for the answer leaves the coroutine as its sole holder.
struct Answer
{
    bool done = false;
    bool value = false;
};

// Takes the answer and label by value, so the coroutine's frame keeps them across the wait for the
// dialog. Callers drop the task: a QCoro task starts at once and runs on without its handle.
QCoro::Task<> ask(QWidget* context, std::shared_ptr<Answer> out, std::optional<QString> label)
{
    out->value = co_await showConfirmDialog(context, QColor(0xEF4444), Icon::trash, QStringLiteral("Delete it?"),
        QStringLiteral("Delete"), std::move(label));
    // Set after the value, so a test that sees done can read the answer straight away.
    out->done = true;
}

struct Window
{
    QWidget root;
    Window()
    {
        root.resize(420, 700);
        OverlayHost::install(&root);
        root.show();
    }
    // Searches the whole tree under the root and gives null when no dialog is there, which is how
    // the tests see that it has gone.
    ConfirmDialog* dialog() const { return root.findChild<ConfirmDialog*>(); }
};

} // namespace

class TestConfirmDialog : public QObject
{
    Q_OBJECT
private slots:
    void init() { LanguageScope::current().setCode(QStringLiteral("en")); }

    void answersByHowItCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirm button") << QStringLiteral("confirm") << true;
        QTest::newRow("cancel button") << QStringLiteral("cancel") << false;
        QTest::newRow("tap outside") << QStringLiteral("outside") << false;
        QTest::newRow("back action") << QStringLiteral("back") << false;
    }

    void answersByHowItCloses()
    {
        QFETCH(QString, how);
        QFETCH(bool, confirmed);
        Window w;
        auto answer = std::make_shared<Answer>();
        ask(&w.root, answer, std::nullopt);
        ConfirmDialog* dialog = w.dialog();
        QVERIFY(dialog);
        auto* route = ModalRoute::of(dialog);
        // The route has to fill the window before the outside tap, which is aimed at a corner of
        // it.
        QTRY_COMPARE(route->geometry(), w.root.rect());
        if (how == u"confirm") {
            dialog->confirmButton()->click();
        } else if (how == u"cancel") {
            dialog->cancelButton()->click();
        } else if (how == u"outside") {
            // Sent to the route and not to the dialog, at a corner well away from the centred
            // card.
            QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(4, 4));
        } else {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dialog, &esc);
        }
        QTRY_VERIFY(answer->done);
        QCOMPARE(answer->value, confirmed);
        // Waited for apart from the answer, since the widget may stay a little after the coroutine
        // has resumed.
        QTRY_VERIFY(!w.dialog());
    }

    void labelsFollowTheLanguage()
    {
        Window w;
        LanguageScope::current().setCode(QStringLiteral("ar"));
        ask(&w.root, std::make_shared<Answer>(), std::nullopt);
        QCOMPARE(w.dialog()->confirmLabel(), QStringLiteral("تأكيد"));
        QCOMPARE(w.dialog()->cancelLabel(), QStringLiteral("إلغاء"));
        ModalRoute::of(w.dialog())->closeWith();
        // The first dialog must be gone before the second opens, or dialog() could find the old
        // one and its Arabic labels.
        QTRY_VERIFY(!w.dialog());

        LanguageScope::current().setCode(QStringLiteral("en"));
        ask(&w.root, std::make_shared<Answer>(), QStringLiteral("Stop now"));
        QCOMPARE(w.dialog()->confirmLabel(), QStringLiteral("Stop now"));
        QCOMPARE(w.dialog()->cancelLabel(), QStringLiteral("Cancel"));
    }

    void arabicMessageRunsRightToLeftInALeftToRightScreen()
    {
        Window w;
        auto* screen = new QWidget(&w.root);
        screen->setLayoutDirection(Qt::LeftToRight);
        LanguageScope::current().setCode(QStringLiteral("ar"));
        ask(screen, std::make_shared<Answer>(), std::nullopt);
        ConfirmDialog* dialog = w.dialog();
        QCOMPARE(dialog->layoutDirection(), Qt::LeftToRight); // the dialog keeps its opener's direction
        QCOMPARE(dialog->messageLabel()->layoutDirection(), Qt::RightToLeft);
        // Plain text shows any markup in the message as typed.
        QCOMPARE(dialog->messageLabel()->textFormat(), Qt::PlainText);
    }

    // The card rises over a soft shadow that follows it, lighter in the dark theme.
    void cardCastsItsShadow()
    {
        test::ScaledClock clock(20);
        AppTheme::instance().setLight(true);
        Window w;
        ask(&w.root, std::make_shared<Answer>(), std::nullopt);
        ConfirmDialog* dialog = w.dialog();
        auto* route = ModalRoute::of(dialog);
        // Waits for the card to rest at the middle: a 200 px card in a 700 px route would stop at
        // y 250. Sampling earlier would catch it on the move.
        QTRY_COMPARE(dialog->y(), (route->height() - dialog->height()) / 2);
        const QImage shot = w.root.grab().toImage();
        const int y = dialog->geometry().bottom() + 12;
        // Both samples lie on one row, 12 px below the card: one under its middle, one near the
        // window's left edge. What separates them is the shadow, which must be more than 8 darker;
        // 200 against 209 passes, 200 against 208 does not.
        const int under = shot.pixelColor(dialog->geometry().center().x(), y).lightness();
        const int aside = shot.pixelColor(2, y).lightness();
        QVERIFY2(under + 8 < aside, qPrintable(QStringLiteral("%1 / %2").arg(under).arg(aside)));

        auto* caster = route->findChild<ShadowCaster*>();
        QVERIFY(caster && caster->isVisible());
        QCOMPARE(caster->shadows(), ModalRoute::dialogShadows());
        const int lightAlpha = caster->shadows().first().color.alpha();
        AppTheme::instance().setLight(false);
        // The caster is the one found before the switch, so it has to take the new theme's shadows
        // while the dialog stays open.
        QCOMPARE(caster->shadows(), ModalRoute::dialogShadows());
        QVERIFY(caster->shadows().first().color.alpha() < lightAlpha);
        AppTheme::instance().setLight(true);
    }

    void alertColourByPalette_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("light online") << true << false << QColor(0x8B5CF6);
        QTest::newRow("light offline") << true << true << QColor(0xDC2626);
        QTest::newRow("dark online") << false << false << QColor(0x7AB9FF);
        QTest::newRow("dark offline") << false << true << QColor(0xFF9B9B);
    }

    void alertColourByPalette()
    {
        QFETCH(bool, light);
        QFETCH(bool, offline);
        QFETCH(QColor, expected);
        AppTheme::instance().setLight(light);
        AppTheme::instance().setOffline(offline);
        QCOMPARE(alertColor(), expected);
        // The theme object outlives the test, so light and online are put back for whatever runs
        // next.
        AppTheme::instance().setLight(true);
        AppTheme::instance().setOffline(false);
    }
};

QTEST_MAIN(TestConfirmDialog)
#include "tst_confirm_dialog.moc"
