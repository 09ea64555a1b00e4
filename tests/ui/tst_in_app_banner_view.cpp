#include "app/base/in_app_banner.h"
#include "app/kit/haptics.h"
#include "app/kit/in_app_banner_view.h"
#include "app/kit/overlay_host.h"
#include "app/session/app_controller.h"
#include "app/session/app_lifecycle.h"
#include "tests/support/scaled_clock.h"

#include <QTest>

using namespace orvex;
using namespace std::chrono_literals;

namespace {

// A shown window whose overlay the banner is installed on. Declared after the callbacks' owner,
// so that the banner still on screen commits while that owner lives.
struct Window
{
    QWidget root;
    OverlayHost* host = OverlayHost::install(&root);
    InAppBannerPresenter* presenter = installInAppBannerHost(host, InAppBanner::instance());
    explicit Window(Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        root.setLayoutDirection(direction);
        root.resize(420, 760);
        root.show();
    }
    ~Window() { InAppBanner::instance().dismiss(); }
    QList<OverlayEntry*> banners() const { return host->entries(OverlayLayer::banner); }
    InAppBannerView* view() const { return presenter->currentView(); }
};

// What a banner's two callbacks were told, and when the commit came.
struct Outcome
{
    int undone = 0;
    int dismissed = 0;
    qint64 dismissedAt = -1;
    QPointer<InAppBannerView> watched;
    qreal entryAtCommit = -1; // how far in the watched banner still was
    void show(const QString& key = QStringLiteral("paid:ali:2026-11"),
        const QString& body = QStringLiteral("November · 25,000 IQD"))
    {
        showUndoBanner(
            body, key, QStringLiteral("Marked as paid"),
            [this] {
                ++dismissed;
                dismissedAt = nowMs();
                if (watched)
                    entryAtCommit = watched->entryValue();
            },
            [this] { ++undone; });
    }
};

void sendMouse(QWidget* target, QEvent::Type type, QPointF pos, quint64 t)
{
    const bool release = type == QEvent::MouseButtonRelease;
    QMouseEvent ev(type, pos, pos, target->mapToGlobal(pos), Qt::LeftButton, release ? Qt::NoButton : Qt::LeftButton,
        Qt::NoModifier);
    ev.setTimestamp(t);
    QApplication::sendEvent(target, &ev);
}

// Press, moves and release along `path`, 20 ms apart.
void drag(QWidget* target, const QList<QPointF>& path)
{
    quint64 t = 1000;
    sendMouse(target, QEvent::MouseButtonPress, path.first(), t);
    for (int i = 1; i < path.size() - 1; ++i)
        sendMouse(target, QEvent::MouseMove, path[i], t += 20);
    sendMouse(target, QEvent::MouseButtonRelease, path.last(), t += 20);
}

} // namespace

class TestInAppBannerView : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        InAppBanner::instance().dismiss();
        Haptics::instance().resetCounts();
    }

    // Left alone, the banner counts five seconds down, leaves and commits once; the host's own
    // 5.9 s timer finds nothing left to do.
    void countdownCommitsOnce()
    {
        test::ScaledClock clock(5);
        Outcome o;
        Window w;
        const qint64 start = nowMs();
        o.show();
        QCOMPARE(Haptics::instance().count(HapticKind::lightImpact), 1);
        QPointer<InAppBannerView> view = w.view();
        QVERIFY(view);
        o.watched = view;
        QCOMPARE(w.banners(), QList<OverlayEntry*>{view.data()});
        QTRY_COMPARE(view->entryValue(), 1.0);
        QTRY_VERIFY_WITH_TIMEOUT(o.dismissed > 0, 20000);
        QVERIFY2(o.dismissedAt - start >= 5000, qPrintable(QString::number(o.dismissedAt - start)));
        // It left by its own countdown, with its exit, not by being taken off at 5.9 s.
        QVERIFY2(o.entryAtCommit < 1, qPrintable(QString::number(o.entryAtCommit)));
        QVERIFY(w.banners().isEmpty());
        QVERIFY(!InAppBanner::instance().hideTimerActive());
        QTRY_VERIFY(view.isNull());
        QTest::qWait(250); // past 5.9 logical seconds
        QCOMPARE(o.dismissed, 1);
        QCOMPARE(o.undone, 0);
    }

    // The button undoes once and never commits; taps elsewhere on the banner do nothing.
    void undoRunsOnlyTheUndo()
    {
        test::ScaledClock clock(10);
        Outcome o;
        Window w;
        o.show();
        InAppBannerView* view = w.view();
        QTRY_COMPARE(view->entryValue(), 1.0);
        QTest::mouseClick(view, Qt::LeftButton, {}, view->textRect().center().toPoint());
        QVERIFY(!view->isClosing());
        const QPoint button = view->undoButtonRect().center().toPoint();
        QTest::mouseClick(view, Qt::LeftButton, {}, button);
        QTest::mouseClick(view, Qt::LeftButton, {}, button);
        QVERIFY(view->isClosing());
        QCOMPARE(Haptics::instance().count(HapticKind::lightImpact), 2); // shown, then the tap
        QTRY_COMPARE(o.undone, 1);
        QVERIFY(w.banners().isEmpty());
        QTest::qWait(700); // past the countdown and the host's timer
        QCOMPARE(o.undone, 1);
        QCOMPARE(o.dismissed, 0);
    }

    void swipes_data()
    {
        QTest::addColumn<QList<QPointF>>("path");
        QTest::addColumn<bool>("dismisses");
        QTest::newRow("fast upward") << QList<QPointF>{{200, 50}, {200, 40}, {200, 25}, {200, 8}} << true;
        QTest::newRow("slow upward") << QList<QPointF>{{200, 50}, {200, 48}, {200, 46}, {200, 44}, {200, 42}, {200, 40},
            {200, 38}} << false;
        QTest::newRow("upward, then held") << QList<QPointF>{{200, 50}, {200, 40}, {200, 30}, {200, 30}, {200, 30},
            {200, 30}, {200, 30}, {200, 30}, {200, 30}}
                                           << false;
        QTest::newRow("downward") << QList<QPointF>{{200, 20}, {200, 40}, {200, 60}, {200, 70}} << false;
    }

    // Only a fast upward swipe takes the banner away, and a second swipe changes nothing.
    void swipes()
    {
        QFETCH(QList<QPointF>, path);
        QFETCH(bool, dismisses);
        test::ScaledClock clock(10);
        Outcome o;
        Window w;
        o.show();
        InAppBannerView* view = w.view();
        QTRY_COMPARE(view->entryValue(), 1.0);
        drag(view, path);
        QCOMPARE(view->isClosing(), dismisses);
        if (!dismisses)
            return;
        drag(view, path);
        QTRY_COMPARE(o.dismissed, 1);
        QTest::qWait(100);
        QCOMPARE(o.dismissed, 1);
        QCOMPARE(o.undone, 0);
    }

    // Closed as a plain widget, the banner leaves as a swipe would: what it held goes ahead once.
    void closingTheBannerAsAWidgetCommits()
    {
        test::ScaledClock clock(10);
        Outcome o;
        Window w;
        o.show();
        QPointer<InAppBannerView> view = w.view();
        QTRY_COMPARE(view->entryValue(), 1.0);
        QWidget* widget = view;
        QVERIFY(!widget->close());
        QVERIFY(view->isClosing());
        QTRY_COMPARE(o.dismissed, 1);
        QTRY_VERIFY(!view);
        QVERIFY(w.banners().isEmpty());
        QCOMPARE(o.undone, 0);
    }

    // One banner at a time, keyed; what the service takes off never calls back by itself.
    void oneBannerAtATime()
    {
        test::ScaledClock clock(10);
        Outcome first, second, third;
        Window w;
        first.show(QStringLiteral("a"));
        QPointer<InAppBannerView> firstView = w.view();
        first.show(QStringLiteral("a")); // the same key: ignored
        QCOMPARE(w.banners().size(), 1);
        QCOMPARE(Haptics::instance().total(), 1);

        second.show(QStringLiteral("b"));
        QCOMPARE(first.dismissed, 1); // the old one commits at once
        QCOMPARE(w.banners().size(), 1);
        QVERIFY(w.view() != firstView);

        // Leaving the screen takes the banner off and commits it.
        onAppLifecycleChanged(nullptr, AppLifecycleState::paused);
        QCOMPARE(second.dismissed, 1);
        QVERIFY(w.banners().isEmpty());
        QTest::qWait(700);
        QCOMPARE(first.dismissed + second.dismissed, 2);
        QCOMPARE(first.undone + second.undone, 0);

        // Without a window there is nothing to show it in: it commits at once.
        delete w.host;
        third.show(QStringLiteral("c"));
        QCOMPARE(third.dismissed, 1);
        QCOMPARE(Haptics::instance().total(), 2);
    }

    void layout_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }

    // The box under the top edge, the ring at the start and the button at the end; a blank body
    // leaves the title alone beside the ring, a long one stops at two lines.
    void layout()
    {
        QFETCH(Qt::LayoutDirection, direction);
        Outcome o;
        Window w(direction);
        o.show(QStringLiteral("short"), QStringLiteral("   "));
        InAppBannerView* view = w.view();
        const QRectF box = view->boxRect();
        QCOMPARE(box.left(), 14.0);
        QCOMPARE(box.right(), 420.0 - 14);
        QCOMPARE(box.top(), 6.0);
        QCOMPARE(box.height(), 62.0);
        const bool rtl = direction == Qt::RightToLeft;
        QCOMPARE(view->ringRect().center().x() > box.center().x(), rtl);
        QCOMPARE(view->undoButtonRect().center().x() < box.center().x(), rtl);
        QVERIFY(view->bodyLines().isEmpty());
        QCOMPARE(view->textRect().center().y(), view->ringRect().center().y());

        const QString longBody = QStringLiteral("Ali Hassan · November · 25,000 IQD · paid in cash at the office, "
                                                "receipt sent on WhatsApp to the number on file");
        o.show(QStringLiteral("long"), longBody);
        view = w.view();
        const QStringList lines = view->bodyLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        QVERIFY(view->boxRect().height() > 62);
        QVERIFY(view->boxRect().contains(view->textRect()));
    }

    void countdownRing_data()
    {
        QTest::addColumn<qreal>("progress");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<qreal>("iconOpacity");
        QTest::newRow("start") << 0.0 << 5 << 0.0;
        QTest::newRow("first second") << 0.19 << 5 << 0.0;
        QTest::newRow("second second") << 0.2 << 4 << 0.0;
        QTest::newRow("fifth second") << 0.85 << 1 << 0.0;
        QTest::newRow("last half second") << 0.95 << 1 << 0.5;
        QTest::newRow("end") << 1.0 << 0 << 1.0;
    }

    void countdownRing()
    {
        QFETCH(qreal, progress);
        const BannerCountdownRing ring{progress, Icon::checkCircle, Qt::green};
        QTEST(ring.remaining(), "remaining");
        QFETCH(qreal, iconOpacity);
        QVERIFY(qAbs(ring.iconOpacity() - iconOpacity) < 1e-9);
    }
};

QTEST_MAIN(TestInAppBannerView)
#include "tst_in_app_banner_view.moc"
