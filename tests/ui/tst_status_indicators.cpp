/*
 * Checks the status dot, the typing dots, the live badge and the short age text. Pure functions
 * are fed table rows or stepped by hand; widgets are put on screen and asked for their pulse,
 * shadows and ticking state. The dot and the badge take their movement from one process-wide
 * SharedTicker, so the tests also read its step count and running state to see whether a widget
 * has let go of it.
 */
#include "app/base/app_foreground.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_theme.h"
#include "app/kit/shared_ticker.h"
#include "app/kit/status_indicators.h"
#include "tests/support/scaled_clock.h"

#include <QPaintEvent>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;

class TestStatusIndicators : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and data row. The theme is shared, and the last
    // rows of dotColours leave it dark.
    void init() { AppTheme::instance().setLight(true); }
    void ageTexts_data();
    void ageTexts();
    void dotColours_data();
    void dotColours();
    void pulseBouncesOverThreeSeconds();
    void onlineDotPulsesOnTheSharedTicker();
    void statusChangesStartAndStopTicks();
    void hiddenOrSwitchedOffDotTakesNoTicks();
    void typingDotsTakeTurns_data();
    void typingDotsTakeTurns();
    void liveBadgeCrossFadesToTheAge();
    void liveBadgeRepaintsOnlyWhatMovesWhileShown();
};

namespace {

// The rectangles a widget was asked to paint.
class PaintLog final : public QObject
{
public:
    QList<QRect> rects;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Records the event and lets it through, so the widget still paints. rect() is in the
        // widget's own coordinates, like the dotRect() and spinnerRect() it is compared with.
        if (event->type() == QEvent::Paint)
            rects.append(static_cast<QPaintEvent*>(event)->rect());
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void TestStatusIndicators::ageTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    // The rows sit on both sides of each unit change. Remainders are dropped, so 3599 s is 59
    // minutes, and 90000 / 3600 stays 25 hours because no larger unit takes over.
    QTest::newRow("59 s") << "en" << qint64(59) << "59s ago";
    QTest::newRow("60 s") << "en" << qint64(60) << "1m ago";
    QTest::newRow("3599 s") << "en" << qint64(3599) << "59m ago";
    QTest::newRow("3600 s") << "en" << qint64(3600) << "1h ago";
    QTest::newRow("90000 s") << "en" << qint64(90000) << "25h ago";
    QTest::newRow("arabic seconds") << "ar" << qint64(59) << "قبل 59 ث";
    QTest::newRow("arabic minutes") << "ar" << qint64(120) << "قبل 2 د";
    QTest::newRow("arabic hours") << "ar" << qint64(7200) << "قبل 2 س";
}

void TestStatusIndicators::ageTexts()
{
    QFETCH(QString, language);
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(formatAgeShort(language, seconds), text);
}

void TestStatusIndicators::dotColours_data()
{
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("unstable");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("online") << true << "online" << false << QColor(0x22C55E);
    QTest::newRow("online unstable") << true << "online" << true << QColor(0xF59E0B);
    QTest::newRow("offline") << true << "offline" << false << QColor(0xEF4444);
    QTest::newRow("unknown: accent") << true << "" << false << QColor(0x8B5CF6);
    QTest::newRow("dark online") << false << "online" << false << QColor(0x34D399);
    QTest::newRow("dark offline") << false << "offline" << true << QColor(0xF87171);
}

void TestStatusIndicators::dotColours()
{
    QFETCH(bool, light);
    QFETCH(QString, status);
    QFETCH(bool, unstable);
    QFETCH(QColor, colour);
    AppTheme::instance().setLight(light);
    QCOMPARE(statusDotColor(status, unstable), colour);
}

void TestStatusIndicators::pulseBouncesOverThreeSeconds()
{
    qreal pulse = 0;
    bool rising = true;
    // The step changes both the pulse and its direction. Forty steps of about 0.025 end on 1 with
    // the direction already turned; a larger step would have turned earlier and be on its way down
    // by now.
    for (int i = 0; i < 40; ++i)
        stepStatusPulse(pulse, rising);
    QCOMPARE(pulse, 1.0);
    QVERIFY(!rising);
    for (int i = 0; i < 40; ++i)
        stepStatusPulse(pulse, rising);
    // QCOMPARE's tolerance for doubles shrinks with the smaller value, so against 0.0 it is exact:
    // a rounding remainder left by the way down would fail here.
    QCOMPARE(pulse, 0.0);
    QVERIFY(rising);
    // Shadow opacity first, then blur radius. Offline ignores the pulse: 0.7 gives the same steady
    // glow that statusChangesStartAndStopTicks finds at 0.
    QCOMPARE(statusDotGlow(QStringLiteral("online"), 0), (StatusDotGlow{0.45, 6}));
    QCOMPARE(statusDotGlow(QStringLiteral("online"), 1), (StatusDotGlow{0.75, 11}));
    QCOMPARE(statusDotGlow(QStringLiteral("offline"), 0.7), (StatusDotGlow{0.55, 5}));
}

void TestStatusIndicators::onlineDotPulsesOnTheSharedTicker()
{
    QWidget host;
    auto* dot = new StatusDot(QStringLiteral("online"), true, &host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(dot->isTicking());
    QVERIFY(SharedTicker::instance().isRunning());
    QTRY_VERIFY(dot->pulse() > 0);
    QCOMPARE(dot->shadows().size(), 1);
    QCOMPARE(dot->shadows().first().color.rgb(), QColor(0xF59E0B).rgb());
    // No event loop runs before the count is read, so the destructor itself has to take the step
    // off the ticker.
    delete dot;
    QCOMPARE(SharedTicker::instance().stepCount(), 0);
}

void TestStatusIndicators::statusChangesStartAndStopTicks()
{
    QWidget host;
    auto* dot = new StatusDot(QStringLiteral("online"), false, &host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTRY_VERIFY(dot->pulse() > 0.05);

    dot->setStatus(QStringLiteral("offline"), false);
    QVERIFY(!dot->isTicking());
    QCOMPARE(dot->pulse(), 0.0);
    const BoxShadow steady = dot->shadows().first();
    QCOMPARE(steady.blurRadius, 5.0);
    QCOMPARE(qRound(steady.color.alphaF() * 100), 55);

    dot->setStatus(QStringLiteral("online"), false);
    QVERIFY(dot->isTicking());
    QTRY_VERIFY(dot->pulse() > 0);
    QVERIFY(dot->pulse() < 0.5); // rising from 0, not resuming where it was
}

void TestStatusIndicators::hiddenOrSwitchedOffDotTakesNoTicks()
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* tab = new QWidget;
    layout->addWidget(tab);
    // The dot is a child of tab, so the switch and the hiding below act on an ancestor and have to
    // reach down to it.
    auto* dot = new StatusDot(QStringLiteral("online"), false, tab);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(dot->isTicking());

    setSubtreeAnimationsEnabled(tab, false);
    QVERIFY(!dot->isTicking());
    setSubtreeAnimationsEnabled(tab, true);
    QVERIFY(dot->isTicking());

    tab->hide();
    QVERIFY(!dot->isTicking());
    tab->show();
    QVERIFY(dot->isTicking());
}

void TestStatusIndicators::typingDotsTakeTurns_data()
{
    QTest::addColumn<qreal>("t");
    QTest::addColumn<QList<qreal>>("opacities");
    // The rows fit a triangle wave: dot j has phase p = t + j/3, wrapped at 1, and opacity 0.25 +
    // 0.75 * (1 - |2p - 1|). At t = 0 dot 1 has p = 1/3, which gives 0.25 + 0.75 * 2/3 = 0.75.
    QTest::newRow("start") << 0.0 << QList<qreal>{0.25, 0.75, 0.75};
    QTest::newRow("first dot brightest") << 0.5 << QList<qreal>{1.0, 0.5, 0.5};
    QTest::newRow("second dot brightest") << 0.5 - 1.0 / 3 << QList<qreal>{0.5, 1.0, 0.5};
}

void TestStatusIndicators::typingDotsTakeTurns()
{
    QFETCH(qreal, t);
    QFETCH(QList<qreal>, opacities);
    for (int j = 0; j < 3; ++j)
        QVERIFY2(qAbs(typingDotOpacity(t, j) - opacities[j]) < 1e-9, qPrintable(QString::number(j)));
}

void TestStatusIndicators::liveBadgeCrossFadesToTheAge()
{
    test::ScaledClock clock(20);
    NanoLiveBadge badge(true, 0);
    badge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&badge));
    QCOMPARE(badge.liveShare(), 1.0);
    // The next check runs before the event loop does, so it sees the fade at its beginning;
    // QTRY_COMPARE then spins the loop to its end.
    badge.setLive(false, 90);
    QVERIFY(badge.liveShare() > 0); // fading, not switched at once
    QTRY_COMPARE(badge.liveShare(), 0.0);
    QCOMPARE(badge.ageText(), QStringLiteral("قبل 1 د"));
}

// The dot pulses and the spinner turns on the shared ticker, each repainting its own square; a
// covered page, a hidden badge and the background stop them.
void TestStatusIndicators::liveBadgeRepaintsOnlyWhatMovesWhileShown()
{
    AppForeground::instance().setValue(true);
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* page = new QWidget;
    layout->addWidget(page);
    auto* badge = new NanoLiveBadge(true, 0, page);
    PaintLog log;
    badge->installEventFilter(&log);
    host.resize(200, 80);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(badge->isTicking());
    QVERIFY(SharedTicker::instance().isRunning());

    log.rects.clear();
    const qreal start = badge->dotOpacity();
    QVERIFY(QTest::qWaitFor([&] { return log.rects.size() >= 4; }));
    QVERIFY(badge->dotOpacity() < start);
    QVERIFY(badge->dotOpacity() >= 0.35);
    for (const QRect& r : std::as_const(log.rects))
        QVERIFY2(badge->dotRect().contains(r), qPrintable(QStringLiteral("%1x%2").arg(r.width()).arg(r.height())));

    badge->setLive(false, 90);
    // The fade has to be over before the log is cleared: its repaints may cover more than the
    // spinner's square.
    QTRY_COMPARE(badge->liveShare(), 0.0);
    log.rects.clear();
    QVERIFY(QTest::qWaitFor([&] { return log.rects.size() >= 3; }));
    for (const QRect& r : std::as_const(log.rects))
        QVERIFY(badge->spinnerRect().contains(r));

    setSubtreeAnimationsEnabled(page, false);
    QVERIFY(!badge->isTicking());
    QCOMPARE(SharedTicker::instance().stepCount(), 0);
    setSubtreeAnimationsEnabled(page, true);
    QVERIFY(badge->isTicking());

    // The background pauses the ticker itself, with no call to the badge. Hiding the page works
    // from the other end: the badge drops its step, and a ticker without steps stops even in the
    // foreground.
    AppForeground::instance().setValue(false);
    QVERIFY(!SharedTicker::instance().isRunning());
    AppForeground::instance().setValue(true);
    QVERIFY(SharedTicker::instance().isRunning());

    page->hide();
    QVERIFY(!badge->isTicking());
    QVERIFY(!SharedTicker::instance().isRunning());
}

QTEST_MAIN(TestStatusIndicators)
#include "tst_status_indicators.moc"
