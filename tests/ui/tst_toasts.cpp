/*
 * Drives toasts from the outside, through showToast, showNoticeToast and presentNotice, and
 * follows them to the overlay, the haptic counters and their removal. Most tests open their own
 * Window first, since a toast needs an overlay host to appear on, and then ask ToastCenter for the
 * current view. ToastCenter, Haptics and AppTheme are shared by the whole process, so what one
 * test leaves there would reach the next. Gestures are sent as mouse events with made-up
 * timestamps, and the tests that wait for timers put a ScaledClock in place before the window.
 */
#include "app/base/bidi_text.h"
#include "app/kit/app_theme.h"
#include "app/kit/haptics.h"
#include "app/kit/overlay_host.h"
#include "app/kit/toast_center.h"
#include "tests/support/scaled_clock.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A shown window with an overlay host for the toasts.
struct Window
{
    // Has to stay above host: members are initialised in the order they are declared, and
    // install() is handed the address of this widget.
    QWidget root;
    OverlayHost* host = OverlayHost::install(&root);
    Window()
    {
        root.resize(420, 760);
        root.show();
    }
    QList<OverlayEntry*> toasts() const { return host->entries(OverlayLayer::toast); }
};

// Sends the event straight to the target, past Qt's own search for the widget under the pointer,
// and returns once it is handled. The time t is in milliseconds and set by the caller, so the
// speed of a gesture does not depend on how fast the test runs.
void sendMouse(QWidget* target, QEvent::Type type, QPointF pos, quint64 t)
{
    const bool release = type == QEvent::MouseButtonRelease;
    QMouseEvent ev(type, pos, pos, target->mapToGlobal(pos), Qt::LeftButton, release ? Qt::NoButton : Qt::LeftButton,
        Qt::NoModifier);
    ev.setTimestamp(t);
    QApplication::sendEvent(target, &ev);
}

} // namespace

class TestToasts : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function and data row, when the test's Window is already destroyed. The
    // haptic counts add up until they are reset, and the tests compare exact totals.
    void cleanup()
    {
        ToastCenter::instance().hide();
        Haptics::instance().resetCounts();
    }

    void visibleTimesAndHapticsByType_data()
    {
        QTest::addColumn<ToastType>("type");
        QTest::addColumn<int>("visibleMs");
        QTest::addColumn<HapticKind>("haptic");
        QTest::newRow("success") << ToastType::success << 2500 << HapticKind::lightImpact;
        QTest::newRow("info") << ToastType::info << 2800 << HapticKind::lightImpact;
        QTest::newRow("warning") << ToastType::warning << 3500 << HapticKind::mediumImpact;
        QTest::newRow("error") << ToastType::error << 4500 << HapticKind::mediumImpact;
    }

    void visibleTimesAndHapticsByType()
    {
        QFETCH(ToastType, type);
        QFETCH(int, visibleMs);
        QFETCH(HapticKind, haptic);
        QCOMPARE(ToastCenter::visibleTime(type).count(), visibleMs);
        Window w;
        showToast(QStringLiteral("  saved  "), type);
        QCOMPARE(Haptics::instance().count(haptic), 1);
        QCOMPARE(Haptics::instance().total(), 1);
        QCOMPARE(w.toasts().size(), 1);
        QCOMPARE(ToastCenter::instance().current()->text(), QStringLiteral("saved"));
    }

    void blankTextOrNoOverlayShowsNothing()
    {
        showToast(QStringLiteral("no window yet"));
        QVERIFY(!ToastCenter::instance().current() || !OverlayHost::current());
        Window w;
        showToast(QStringLiteral("   \n\t "), ToastType::error);
        showNoticeToast(QStringLiteral("quiet failure"), true);
        QVERIFY(w.toasts().isEmpty());
        // One total for the three calls above: neither the missing window, the blank text nor the
        // quiet notice may give a haptic.
        QCOMPARE(Haptics::instance().total(), 0);
        showNoticeToast(QStringLiteral("Profile updated successfully!"));
        QCOMPARE(w.toasts().size(), 1);
        QCOMPARE(ToastCenter::instance().current()->type(), ToastType::success);
    }

    void noticesFromTheController()
    {
        Window w;
        presentNotice(Notice{std::nullopt, false, true}); // a haptic pulse: the impact, no toast
        QCOMPARE(Haptics::instance().count(HapticKind::lightImpact), 1);
        QVERIFY(w.toasts().isEmpty());
        presentNotice(Notice{QStringLiteral("Router list failed"), true, false}); // quiet
        QVERIFY(w.toasts().isEmpty());
        presentNotice(Notice{QStringLiteral("Pending operation deleted"), false, false});
        QCOMPARE(w.toasts().size(), 1);
        QCOMPARE(ToastCenter::instance().current()->type(), ToastType::success);
        QCOMPARE(Haptics::instance().count(HapticKind::lightImpact), 2); // the success toast's own
    }

    void errorToastStaysItsTimeThenLeaves()
    {
        // Declared before the window, so it is destroyed after it and the widgets live entirely
        // under this clock.
        test::ScaledClock clock(10);
        Window w;
        const qint64 start = nowMs();
        showToast(QStringLiteral("Could not connect to network"), ToastType::error);
        // The view is deleted while the test waits, so it is held by a pointer that turns null.
        QPointer<ToastView> view = ToastCenter::instance().current();
        QSignalSpy removed(view.data(), &ToastView::removed);
        std::optional<bool> dismissingAt4000;
        runAfter(this, 4000ms, [&] { dismissingAt4000 = view && view->isDismissing(); });
        qint64 removedAt = -1;
        connect(view, &ToastView::removed, this, [&] { removedAt = nowMs() - start; });
        QTRY_VERIFY_WITH_TIMEOUT(dismissingAt4000.has_value(), 30000);
        QVERIFY(!*dismissingAt4000);
        QTRY_VERIFY_WITH_TIMEOUT(removedAt >= 0, 30000);
        // An error stays 4500 ms, and the bound asks for at least 150 ms more for the exit. The
        // start was read before the toast was shown, so its whole life is counted.
        QVERIFY2(removedAt >= 4650, qPrintable(QString::number(removedAt))); // after the exit ran
        // The exit (or its 320 ms fallback) took it off the overlay, not the later removal timer,
        // which leaves no `removed` behind.
        QCOMPARE(removed.size(), 1);
        QVERIFY(w.toasts().isEmpty());
        QVERIFY(!ToastCenter::instance().current());
    }

    void aNewToastReplacesTheOldAtOnce()
    {
        test::ScaledClock clock(10);
        Window w;
        showToast(QStringLiteral("first"), ToastType::success);
        QPointer<ToastView> first = ToastCenter::instance().current();
        bool replaced = false;
        runAfter(this, 2000ms, [&] {
            showToast(QStringLiteral("second"), ToastType::error);
            replaced = true;
        });
        QTRY_VERIFY(replaced);
        QPointer<ToastView> second = ToastCenter::instance().current();
        QCOMPARE(w.toasts().size(), 1);
        QCOMPARE(w.toasts().first(), second.data());
        // The old view has left the overlay by now, but its deletion may still need a turn of the
        // event loop.
        QTRY_VERIFY(first.isNull());
        // The first toast's timers (2,500 and 3,300) must not reach the second.
        std::optional<bool> secondDismissing;
        // The second toast came at 2000, so this fires at 3600 or later on the first one's scale,
        // past both 2500 and 3300. The second toast's own 4500 ms run until 6500, so a dismissal
        // seen here could not be its own.
        runAfter(this, 1600ms, [&] { secondDismissing = !second || second->isDismissing(); });
        QTRY_VERIFY(secondDismissing.has_value());
        QVERIFY(!*secondDismissing);
        QCOMPARE(ToastCenter::instance().current(), second.data());
    }

    void tapsAndFlicks_data()
    {
        QTest::addColumn<QList<QPointF>>("path"); // press, moves..., release; 20 ms apart
        QTest::addColumn<bool>("dismisses");
        QTest::newRow("tap") << QList<QPointF>{{200, 30}, {200, 30}} << true;
        // With 20 ms between points this is 40 px upward in 60 ms, about 670 px/s. The slow drag
        // below makes 12 px in 120 ms, 100 px/s, and the one that stops rests at 30 for 120 ms
        // before the release. The downward flick is faster still, so its direction is what rules
        // it out.
        QTest::newRow("fast upward flick") << QList<QPointF>{{200, 40}, {200, 30}, {200, 15}, {200, 0}} << true;
        QTest::newRow("upward drag that stops") << QList<QPointF>{{200, 40}, {200, 35}, {200, 30}, {200, 30}, {200, 30},
            {200, 30}, {200, 30}, {200, 30}, {200, 30}}
                                                << false;
        QTest::newRow("slow upward drag")
            << QList<QPointF>{{200, 50}, {200, 48}, {200, 46}, {200, 44}, {200, 42}, {200, 40}, {200, 38}} << false;
        QTest::newRow("downward flick") << QList<QPointF>{{200, 10}, {200, 30}, {200, 50}, {200, 70}} << false;
    }

    void tapsAndFlicks()
    {
        QFETCH(QList<QPointF>, path);
        QFETCH(bool, dismisses);
        Window w;
        showToast(QStringLiteral("Sent — waiting for the manager to confirm"), ToastType::info);
        ToastView* view = ToastCenter::instance().current();
        quint64 t = 1000;
        sendMouse(view, QEvent::MouseButtonPress, path.first(), t);
        // The first and last points are the press and the release; a tap has two points and so
        // sends no move.
        for (int i = 1; i < path.size() - 1; ++i)
            sendMouse(view, QEvent::MouseMove, path[i], t += 20);
        sendMouse(view, QEvent::MouseButtonRelease, path.last(), t += 20);
        QCOMPARE(view->isDismissing(), dismisses);
    }

    void onlyTheCardTakesPresses_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("reachesScreen");
        QTest::newRow("side margin") << QStringLiteral("side") << true;
        QTest::newRow("shadow under the card") << QStringLiteral("below") << true;
        QTest::newRow("card") << QStringLiteral("card") << false;
    }

    void onlyTheCardTakesPresses()
    {
        QFETCH(QString, where);
        QFETCH(bool, reachesScreen);
        Window w;
        // Fills the window and is added after the overlay host, so the toast has to be raised
        // above it. The childAt() check below confirms that before the result means anything.
        auto* screen = new QPushButton(&w.root);
        screen->setGeometry(w.root.rect());
        screen->show();
        QSignalSpy clicked(screen, &QPushButton::clicked);
        showToast(QStringLiteral("Saved"));
        ToastView* view = ToastCenter::instance().current();
        const QRectF card = view->cardRect();
        const QPointF at = where == u"side" ? QPointF(5, card.center().y())
            : where == u"below"             ? QPointF(card.center().x(), card.bottom() + 8)
                                            : card.center();
        QCOMPARE(w.root.childAt(view->mapToParent(at).toPoint()), view); // the toast lies on top there
        // The view is given the events even outside its card, so a click on the button shows that
        // the view passed on both press and release.
        sendMouse(view, QEvent::MouseButtonPress, at, 1000);
        sendMouse(view, QEvent::MouseButtonRelease, at, 1040);
        QCOMPARE(clicked.size(), reachesScreen ? 1 : 0);
        QCOMPARE(view->isDismissing(), !reachesScreen);
    }

    void twoTapsGiveOneExitAndOneRemoval()
    {
        test::ScaledClock clock(10);
        Window w;
        showToast(QStringLiteral("Done"));
        QPointer<ToastView> view = ToastCenter::instance().current();
        QSignalSpy removed(view.data(), &ToastView::removed);
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(200, 30));
        // This tap meets a view that is already leaving and must not start a second exit. The spy
        // keeps its count after the view is deleted.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(200, 30));
        QTRY_VERIFY(view.isNull());
        QCOMPARE(removed.size(), 1);
    }

    // A backend's English message in the Arabic program keeps its full stop at its end, an Arabic
    // name in an English line keeps its words in order: the text takes its own script's direction.
    void outsideTextsReadInTheirOwnDirection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::LayoutDirection>("paragraph");
        // The closing full stop has no direction of its own and follows the paragraph, so
        // right-to-left it lands to the left of the first word.
        QTest::newRow("English in Arabic") << u"The secret code is wrong."_s << Qt::RightToLeft;
        QTest::newRow("Arabic in English") << u"نور الزيدي."_s << Qt::LeftToRight;
    }
    void outsideTextsReadInTheirOwnDirection()
    {
        QFETCH(QString, text);
        QFETCH(Qt::LayoutDirection, paragraph);
        // Drawn at the same place in a paragraph of the given direction, or of the text's own.
        const auto drawn = [](const QString& shown, Qt::LayoutDirection direction) {
            QImage image(420, 40, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setPen(Qt::black);
            p.setLayoutDirection(direction);
            // AlignAbsolute keeps AlignRight on the right in both directions; without it the text
            // would change sides and the pictures would differ for that reason alone.
            p.drawText(image.rect(), int(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter), shown);
            return image;
        };
        const Qt::LayoutDirection own = paragraph == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
        QVERIFY(drawn(text, paragraph) != drawn(text, own)); // the fault, shown
        // Equal pictures also mean that the added marks take up no width.
        QCOMPARE(drawn(inOwnDirection(text), paragraph), drawn(text, own));
        QCOMPARE(withoutIsolates(inOwnDirection(text)), text);
    }

    void theCardAtRestLooksDrawnAndFollowsTheTheme()
    {
        test::ScaledClock clock(10);
        const bool wasLight = AppTheme::instance().isLight();
        Window w;
        showToast(QStringLiteral("Payment recorded"), ToastType::success);
        QPointer<ToastView> view = ToastCenter::instance().current();
        // Waits for the entrance to finish, since a card still fading or scaling would give mixed
        // colours at the sampled points.
        QTRY_COMPARE(view->opacity(), 1.0);
        QTRY_COMPARE(view->scale(), 1.0);
        const QRect card = view->cardRect().toAlignedRect();
        const QPoint inside(card.right() - 4, card.center().y()); // past the text's end
        const QPoint above(card.center().x(), card.top() - 4);
        const auto colourAt = [&](QPoint at) { return view->grab().toImage().pixelColor(at).rgb(); };
        // The second pass changes the theme under the same toast, which has to take the new
        // colours without being shown again.
        for (const bool light : {wasLight, !wasLight}) {
            AppTheme::instance().setLight(light);
            // The card stands where it is drawn in place, in the theme's colours, not those of the
            // picture of its first frames.
            QCOMPARE(colourAt(inside), appColors().surface.rgb());
            QVERIFY(colourAt(above) != appColors().surface.rgb());
        }
        AppTheme::instance().setLight(wasLight);
    }

    void cardFollowsTheTextAndTheWindow()
    {
        Window w;
        showToast(QStringLiteral("short"));
        ToastView* one = ToastCenter::instance().current();
        // Copied by value, because the next showToast replaces this view.
        const QRectF oneLine = one->cardRect();
        QCOMPARE(oneLine.left(), 14.0);
        QCOMPARE(oneLine.right(), 420.0 - 14);
        QCOMPARE(oneLine.top(), 6.0);
        showToast(QString(QStringLiteral("word ")).repeated(400), ToastType::warning);
        ToastView* many = ToastCenter::instance().current();
        const qreal capped = many->cardRect().height();
        QVERIFY(capped > oneLine.height());
        // Twice the text at the same height shows that the cap is reached; the 400 words alone
        // would only show that the card grows.
        showToast(QString(QStringLiteral("word ")).repeated(800), ToastType::warning);
        QCOMPARE(ToastCenter::instance().current()->cardRect().height(), capped); // at most six lines
    }
};

QTEST_MAIN(TestToasts)
#include "tst_toasts.moc"
