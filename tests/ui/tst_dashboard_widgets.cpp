// The widgets over the painters and the small dashboard pieces: the ring's phase on the shared
// ticker, the chart's eased rates, the link strip, the scrambling caption, rates, page openers,
// panel cards and the panel sign-in pieces.

#include "app/base/app_foreground.h"
#include "app/base/texts.h"
#include "app/kit/animation_switch.h"
#include "app/kit/app_theme.h"
#include "app/kit/formatting.h"
#include "app/kit/overlay_host.h"
#include "app/kit/page_openers.h"
#include "app/kit/painters/link_flow.h"
#include "app/kit/painters/small_icons.h"
#include "app/kit/painters/styled_progress_ring.h"
#include "app/kit/painters/traffic_chart.h"
#include "app/kit/panel_cards.h"
#include "app/kit/panel_sign_in.h"
#include "app/kit/rate_pieces.h"
#include "app/kit/reduced_motion.h"
#include "app/kit/scramble_line.h"
#include "app/kit/shared_ticker.h"
#include "app/kit/toast_center.h"
#include "app/platform/url_launcher.h"
#include "tests/support/scaled_clock.h"

#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;
using namespace orvex;

namespace {

// A launcher that records what it was asked to open and answers as told.
class FakeLauncher final : public UrlLauncher
{
public:
    bool answer = true;
    // Filled before the answer is given, so an address that is then refused is recorded as well.
    QList<QUrl> opened;

    bool canOpen(const QUrl&) const override { return answer; }
    QCoro::Task<bool> open(QUrl url, LaunchMode) override
    {
        opened.append(url);
        co_return answer;
    }
};

// Turns a coroutine into a blocking call: a small wrapper awaits the task and raises a flag, while
// qWaitFor keeps the event loop turning for up to 5000 ms so the task can make progress.
void runToEnd(QCoro::Task<> task)
{
    bool done = false;
    // The lambda captures nothing and takes its state as parameters, because parameters are kept
    // in the coroutine's frame while captures would stay in the lambda object.
    auto runner = [](QCoro::Task<> t, bool* d) -> QCoro::Task<> {
        co_await std::move(t);
        *d = true;
    };
    auto running = runner(std::move(task), &done);
    QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
}

} // namespace

class TestDashboardWidgets : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // These switches outlive a test function, so each one starts from foreground, full motion
        // and English. The page opener test, for one, ends with Arabic set.
        AppForeground::instance().setValue(true);
        ReducedMotion::instance().setValue(false);
        LanguageScope::current().setCode(u"en"_s);
    }

    // Only the animated looks tick, only while on screen; a change of look keeps the phase.
    void ringPhaseFollowsTheLook()
    {
        test::ScaledClock clock(1);
        StyledProgressRing ring;
        ring.setStyle(u"orbital"_s);
        QVERIFY(!ring.phase().isTicking()); // not shown yet
        ring.show();
        QTRY_VERIFY(ring.phase().isTicking());
        // The period belongs to the look: 10000 ms for one orbital turn, 2600 ms for liquid
        // further down.
        QCOMPARE(ring.phase().period().count(), 10000);
        QTRY_VERIFY(ring.phase().value() > 0.012); // three ticks of 40 / 10000

        const qreal kept = ring.phase().value();
        ring.setStyle(u"liquid"_s);
        QCOMPARE(ring.phase().period().count(), 2600);
        // The phase is a fraction of a period, so a new look changes how fast it grows and not
        // where it stands. Starting again from 0 would make the ring jump.
        QVERIFY(ring.phase().value() >= kept);
        QVERIFY(ring.phase().isTicking());

        ring.setStyle(u"classic"_s);
        QVERIFY(!ring.phase().isTicking());
        ring.setStyle(u"Orbital"_s); // not a look: drawn as classic, still
        QVERIFY(!ring.phase().isTicking());
        // The frame carries the name of the look that is drawn, so an unknown name comes out as
        // classic and not as it was given.
        QCOMPARE(ring.frame().style, u"classic"_s);

        // A page out of view pauses the ring and it resumes from the same phase.
        ring.setStyle(u"neon"_s);
        QVERIFY(ring.phase().isTicking());
        setSubtreeAnimationsEnabled(&ring, false);
        QVERIFY(!ring.phase().isTicking());
        const qreal paused = ring.phase().value();
        // Three ticks of 40 ms. Neon takes 4000 ms a turn, so a phase still running would have
        // moved by about 0.03.
        QTest::qWait(120);
        QCOMPARE(ring.phase().value(), paused);
        setSubtreeAnimationsEnabled(&ring, true);
        QVERIFY(ring.phase().isTicking());

        // Values outside 0 to 1 are held at the nearer end.
        ring.setValue(-0.2);
        QCOMPARE(ring.value(), 0.0);
        ring.setValue(1.7);
        QCOMPARE(ring.value(), 1.0);
    }

    // The ring draws its still parts from pictures and repaints only where the moving ones are: it
    // shows what the painters draw, and two steps of the phase differ only inside what a step
    // repaints.
    void ringLayersMatchThePaintersAndStepsStayInTheirBand()
    {
        // The reference picture: the ring's own frame with just the phase replaced, painted in one
        // go on a clear image. The under part goes first because the over part lies on top of it.
        const auto painted = [](const StyledProgressRing& ring, qreal phase) {
            QImage image(ring.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            HeroRingFrame f = ring.frame();
            f.phase = phase;
            f.paintUnder(p, ring.square());
            f.paintOver(p, ring.square());
            return image;
        };
        // The largest difference in one channel, alpha included: (10, 20, 30, 255) against (12,
        // 20, 29, 255) gives 2.
        const auto channelsApart = [](QRgb a, QRgb b) {
            return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        };
        for (const QString& style : {u"pulse"_s, u"orbital"_s, u"neon"_s, u"liquid"_s}) {
            StyledProgressRing ring;
            ring.setStyle(style);
            ring.setValue(0.62);
            ring.setColor(QColor(0x22C55E));
            // Not shown, so the phase stays at 0.
            const QImage shown = ring.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QImage direct = painted(ring, 0);
            int worst = 0;
            for (int y = 0; y < direct.height(); ++y)
                for (int x = 0; x < direct.width(); ++x)
                    worst = std::max(worst, channelsApart(shown.pixel(x, y), direct.pixel(x, y)));
            // Putting stored pictures together can round a colour differently from painting it
            // directly, so a difference of up to 2 in 255 passes.
            QVERIFY2(worst <= 2, qPrintable(style + u": "_s + QString::number(worst)));

            // How far one tick moves the phase: 40 / 2600, about 0.015, for liquid and 40 / 10000
            // = 0.004 for orbital.
            const qreal step = qreal(SharedTicker::kPeriod.count()) / qreal(HeroRingPhase::periodOf(style).count());
            // Even the longest step stays inside the turn from the last of these: for pulse, 0.97
            // + 40 / 1400 is about 0.9986.
            for (const qreal phase : {0.1, 0.5, 0.97}) {
                const QImage before = painted(ring, phase);
                const QImage after = painted(ring, phase + step);
                // Both regions are needed: the first clears the moving parts from where they were,
                // the second draws them where they are now. With the second alone, old pixels
                // would stay behind.
                const QRegion repainted = ring.movingRegion(phase) + ring.movingRegion(phase + step);
                int changed = 0;
                for (int y = 0; y < before.height(); ++y)
                    for (int x = 0; x < before.width(); ++x) {
                        // The region may be larger than what changed; what counts is that no
                        // changed pixel lies outside it.
                        if (before.pixel(x, y) == after.pixel(x, y))
                            continue;
                        ++changed;
                        QVERIFY2(repainted.contains(QPoint(x, y)),
                            qPrintable(style + u" at "_s + QString::number(x) + u',' + QString::number(y)));
                    }
                // Without a changed pixel the check above would pass for a ring that does not move
                // at all.
                QVERIFY(changed > 0);
                // The centre of the disc is never repainted by a step of the looks round it.
                if (style != u"liquid")
                    QVERIFY(!repainted.contains(ring.square().center().toPoint()));
            }
        }
    }

    // Calls step() by hand, so the result rests on the number of steps and not on timers.
    void phaseStepsByTheTickOverThePeriod()
    {
        QWidget owner;
        HeroRingPhase phase(&owner);
        phase.setStyle(u"pulse"_s);
        // Thirty-five additions of 40 / 1400 may end a hair below 1 or wrap round to about 0, so
        // the check after the loop accepts both ends.
        for (int i = 0; i < 35; ++i)
            phase.step();
        // 35 ticks of 40 ms make one 1.4 s pulse.
        QVERIFY(phase.value() < 1e-9 || phase.value() > 1 - 1e-9);
        // The phase carries over from pulse, close to 0 or to 1, and a neon step adds 40 / 4000 =
        // 0.01. The remainder in the check reads a sum just past 1 as 0.01.
        phase.setStyle(u"neon"_s);
        phase.step();
        QVERIFY(std::abs(std::fmod(phase.value(), 1.0) - 0.01) < 1e-9 || phase.value() < 0.011);
    }

    // A new reading eases in over 480 ms on the capacity looks; an update midway starts from what
    // is shown at that moment, and the series looks jump.
    void capacityLooksEaseNewRates()
    {
        test::ScaledClock clock(1);
        TrafficChart chart;
        chart.resize(300, 150);
        chart.setStyle(u"gauges"_s);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.setRates(0, 0);
        QCOMPARE(chart.rxShown(), 0.0); // the first reading shows at once

        chart.setRates(40, 20);
        QVERIFY(chart.isEasing());
        // Past 10 the easing is well under way but short of 40, so the next reading arrives in the
        // middle of it.
        QTRY_VERIFY(chart.rxShown() > 10);
        const qreal midway = chart.rxShown();
        QVERIFY(midway < 40);
        chart.setRates(80, 20);
        QVERIFY(std::abs(chart.rxShown() - midway) < 4); // continues from the shown value
        QTRY_COMPARE(chart.rxShown(), 80.0);
        QVERIFY(!chart.isEasing());

        chart.setRates(80, 20); // the same reading changes nothing
        QVERIFY(!chart.isEasing());

        chart.setStyle(u"bars"_s);
        // Bars is a series look, so the new rate is read back at once, with no waiting check.
        chart.setRates(10, 5);
        QCOMPARE(chart.rxShown(), 10.0);
        chart.setStyle(u"meter"_s);
        QCOMPARE(chart.rxShown(), 10.0); // switching later shows the new rates without easing

        // Peaks and scale: the largest sample or the current rate, and the step above 1.1 of it.
        chart.setSeries({10, 85, 30}, {5, 7}, 90);
        chart.setCapacity(std::nullopt);
        TrafficChartFrame f = chart.frame();
        // The samples win here: 85 is above the current 10 for receiving, and 7 is above the
        // current 5 for sending.
        QCOMPARE(f.rxPeak, 85.0);
        QCOMPARE(f.txPeak, 7.0);
        // A tenth of headroom takes 85 to 93.5 and 90 to 99, and both land on the step of 100.
        QCOMPARE(f.scale, 100.0);
        // A known capacity takes the place of the computed scale, even when it is far above the
        // rates.
        chart.setCapacity(1000);
        QCOMPARE(chart.frame().scale, 1000.0);
    }

    void linkStripLayoutAndPhases()
    {
        // Speed grows much more slowly than the rate: from 1 to 25 it rises from 0.5325 to 1.7825,
        // a little over three times. A rate as small as 0.005 counts as idle and gives 0.
        QCOMPARE(linkFlowSpeed(0.005), 0.0);
        QVERIFY(std::abs(linkFlowSpeed(1) - 0.5325) < 1e-9);
        QVERIFY(std::abs(linkFlowSpeed(25) - 1.7825) < 1e-9);
        QCOMPARE(linkFlowSpeed(60), 2.4);
        // A missing number must give 0, since a NaN added to a phase would stay there for good.
        QCOMPARE(linkFlowSpeed(qQNaN()), 0.0);

        // One link: a centred box half the width of two; eight links fill the width 3 apart.
        const auto one = LinkFlowStrip::layoutBoxes(1, 306);
        // Two boxes in 306 px with 6 px between them are 150 wide, and a single link keeps that
        // width, centred at 153.
        QCOMPARE(one.first().width(), 150.0);
        QCOMPARE(one.first().center().x(), 153.0);
        const auto eight = LinkFlowStrip::layoutBoxes(8, 400);
        // Seven gaps of 3 leave 379 of the 400 px, so a box is 47.375 wide and the last one ends
        // on the right edge.
        QCOMPARE(eight[1].left() - eight[0].right(), 3.0);
        QVERIFY(std::abs(eight.last().right() - 400) < 1e-9);
        QCOMPARE(eight.first().top(), 26.0);
        QCOMPARE(eight.first().bottom(), 70.0);

        LinkFlowPhases phases;
        // The second field picks which of the two rates drives a link. The first link follows its
        // sending rate of 1; the second follows its receiving rate of 0.001, although it sends at
        // 50.
        const QList<LinkRate> items{{u"a"_s, u"tx"_s, 0, 1}, {u"b"_s, u"rx"_s, 0.001, 50}};
        QVERIFY(phases.step(items, 0.1));
        // One step adds speed times seconds: 0.5325 * 0.1 = 0.05325.
        QVERIFY(std::abs(phases.phases().value(u"a"_s) - 0.05325) < 1e-9);
        QVERIFY(!phases.phases().contains(u"b"_s)); // idle: "rx" shows the 0.001
        // Counted in full, 0.8 s would push the phase on by 0.426 and the flow would leap. The
        // step reports false because nothing moved.
        QVERIFY(!phases.step(items, 0.8)); // a long pause only resets the clock
        QVERIFY(std::abs(phases.phases().value(u"a"_s) - 0.05325) < 1e-9);
        // Idle again: the phase goes, and restarts at 0.
        QVERIFY(!phases.step({{u"a"_s, u"tx"_s, 0, 0}}, 0.1));
        QVERIFY(!phases.phases().contains(u"a"_s));
    }

    void scrambleSettlesFromTheStart()
    {
        // A fixed seed gives the same letters on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        const QString twoWords = u"MANAGER USER"_s;
        for (const qreal p : {0.0, 0.3, 0.99}) {
            const QString s = scrambleTowards(twoWords, true, p, random);
            // The length holds at each stage, so the space stays at index 7 between the two words.
            QCOMPARE(s.size(), twoWords.size());
            QCOMPARE(s[7], u' '); // spaces never scramble
        }
        // Letters settle from the left. At 0.99 the first seven are final, while the eighth may
        // still be changing and is left out.
        const QString almost = scrambleTowards(u"PASSWORD"_s, true, 0.99, random);
        QCOMPARE(almost.left(7), u"PASSWORD"_s.left(7));
        QCOMPARE(scrambleTowards(QString(), false, 0.5, random), QString());

        ScrambleLine line(QString::fromUtf8("كلمة المرور"), u"Password"_s, Qt::black);
        QCOMPARE(line.shown().text, QString::fromUtf8("كلمة المرور")); // starts with the Arabic text
        QVERIFY(line.shown().rightToLeft);
        // Halfway through, the line shows the English text in capitals and its direction has
        // turned with it.
        const auto english = line.frameAt(0.5);
        QCOMPARE(english.text, u"PASSWORD"_s);
        QVERIFY(!english.rightToLeft);
        QVERIFY(line.frameAt(0.35).scrambling);
        // The line takes the success colour while its letters scramble at 0.35 and is back in its
        // own black at 0.9.
        QCOMPARE(line.colourOf(line.frameAt(0.35)), appColors().success);
        QCOMPARE(line.colourOf(line.frameAt(0.9)), QColor(Qt::black));
    }

    void rates()
    {
        const auto text = [](qreal v) -> QString { return formatRate(v).first + u' ' + formatRate(v).second; };
        QCOMPARE(text(1500), u"1.50 Gbps"_s);
        QCOMPARE(text(1000), u"1.00 Gbps"_s);
        // The unit is chosen from the rate before rounding: 999.99 is still below 1000, so it
        // stays in Mbps and reads 1000, while 1000 itself turns into 1.00 Gbps.
        QCOMPARE(text(999.99), u"1000 Mbps"_s);
        QCOMPARE(text(10), u"10 Mbps"_s);
        // The decimals are chosen before rounding too. A rate below 10 gets one decimal and 9.96
        // rounds to 10.0, while 10 itself is shown without any.
        QCOMPARE(text(9.96), u"10.0 Mbps"_s);
        QCOMPARE(text(9.99), u"10.0 Mbps"_s);
        // Below 1 the figure is multiplied by 1000 and rounded: 999.4 gives 999 here, and 0.4
        // gives 0 further down.
        QCOMPARE(text(0.9994), u"999 Kbps"_s);
        QCOMPARE(text(0.5), u"500 Kbps"_s);
        QCOMPARE(text(0.0004), u"0 Kbps"_s);
        QCOMPARE(text(qQNaN()), u"0 Kbps"_s);

        // A long figure shrinks to its cell and never wraps.
        RateCell cell(Icon::arrowDownward, Qt::green, u"RX"_s, 123456789);
        cell.resize(40, cell.sizeHint().height());
        QVERIFY(cell.figureSize() < 16);
        // Given room again, the figure returns to 16, so its size comes from the present width and
        // not from the last shrunken size.
        cell.resize(200, cell.sizeHint().height());
        QCOMPARE(cell.figureSize(), 16.0);
    }

    // Only http and https addresses with a host leave the application; anything else, and a
    // launcher's refusal, says so once.
    void pageOpeners()
    {
        QCOMPARE(webPageUrl(u"https://example.com/help"_s).has_value(), true);
        QCOMPARE(webPageUrl(u"http://10.0.0.1:8080"_s).has_value(), true);
        QCOMPARE(webPageUrl(u"file:///etc/passwd"_s).has_value(), false);
        QCOMPARE(webPageUrl(u"javascript:alert(1)"_s).has_value(), false);
        // The scheme is right but there is no host. The next address has a host's look but no
        // scheme, so it fails as well.
        QCOMPARE(webPageUrl(u"https://"_s).has_value(), false);
        QCOMPARE(webPageUrl(u"example.com"_s).has_value(), false);
        QCOMPARE(webPageUrl(u"mailto:someone@example.com"_s).has_value(), false);

        PluginRegistry registry;
        auto launcher = std::make_unique<FakeLauncher>();
        // Kept before the registry takes ownership. The raw pointer is good for as long as the
        // registry lives, which is to the end of this test.
        FakeLauncher* fake = launcher.get();
        registry.add(std::move(launcher));
        // The registry is a local reached through a global pointer, so the pointer has to be
        // cleared before the test returns.
        setPluginRegistry(&registry);
        QWidget root;
        root.resize(400, 600);
        OverlayHost::install(&root);
        root.show();

        runToEnd(openExternalPage(&root, u"https://example.com/a"_s));
        QCOMPARE(fake->opened, (QList<QUrl>{QUrl(u"https://example.com/a"_s)}));
        // A page that opened leaves no message behind.
        QVERIFY(!ToastCenter::instance().current());

        runToEnd(openExternalPage(&root, u"file:///etc/passwd"_s));
        QCOMPARE(fake->opened.size(), 1); // never handed to the launcher
        QTRY_VERIFY(ToastCenter::instance().current());
        QCOMPARE(ToastCenter::instance().current()->text(), u"Could not open the page."_s);
        QCOMPARE(ToastCenter::instance().current()->type(), ToastType::error);
        // Hidden before the next attempt, so that the toast found then is a new one and not this
        // one.
        ToastCenter::instance().hide();

        fake->answer = false;
        // Set before the call, so the refusal is reported in Arabic. This address is a proper one,
        // and the message comes from the launcher saying no.
        LanguageScope::current().setCode(u"ar"_s);
        runToEnd(openExternalPage(&root, u"http://example.com"_s));
        QTRY_VERIFY(ToastCenter::instance().current());
        QCOMPARE(ToastCenter::instance().current()->text(), QString::fromUtf8("تعذّر فتح الصفحة."));
        ToastCenter::instance().hide();
        setPluginRegistry(nullptr);
    }

    void panelCards()
    {
        QList<NameChipEntry> seven;
        int opened = -1;
        // The index is captured by value and the result by reference, so a chip reports its own
        // number even after the loop has ended.
        for (int i = 0; i < 7; ++i)
            seven.append({u"name %1"_s.arg(i), [&opened, i] { opened = i; }});
        int listOpened = 0;
        NameListCard card(
            u"Expiring soon"_s, std::nullopt, Qt::darkYellow, Icon::schedule, seven, [&] { ++listOpened; });
        // Six chips are shown and the line below them counts the rest: 7 - 6 = 1.
        QCOMPARE(card.chips().size(), 6);
        QCOMPARE(card.moreText(), u"+1 more..."_s);
        card.resize(360, 200);
        card.show();
        QTest::mouseClick(card.chips()[2], Qt::LeftButton);
        QCOMPARE(opened, 2);
        // A tap on a chip opens that name and does not also open the list behind the card.
        QCOMPARE(listOpened, 0);

        // Exactly six names fit, so there is nothing left to count.
        NameListCard six(u"t"_s, std::nullopt, Qt::red, Icon::schedule, seven.mid(0, 6), {});
        QVERIFY(six.moreText().isEmpty());
        NameListCard none(u"t"_s, std::nullopt, Qt::red, Icon::schedule, {}, {});
        QVERIFY(none.chips().isEmpty());
        // A card without names still holds a label, so it is not left blank.
        QVERIFY(none.findChild<QLabel*>());

        DashboardStatRow dot(Icon::people, Qt::blue, QColor(Qt::green), u"Online"_s, std::nullopt, 4, false);
        // A given emphasis colour wins over the icon's blue; without one, the row below falls back
        // to the accent colour.
        QCOMPARE(dot.emphasisColor(), QColor(Qt::green));
        DashboardStatRow plain(Icon::people, std::nullopt, std::nullopt, u"All"_s, std::nullopt, 9, true);
        QCOMPARE(plain.emphasisColor(), accentColor());

        // The colour of a count has three cases: 0 is faint whatever the tile's colour, a tile in
        // the secondary text colour shows its count in the main text colour, and otherwise the
        // count takes the tile's own.
        QCOMPARE(ListMenuTile(u"x"_s, Icon::people, Qt::red, 0).countColor(), faintTextColor());
        QCOMPARE(ListMenuTile(u"x"_s, Icon::people, appColors().secondaryText, 3).countColor(), appColors().text);
        QCOMPARE(ListMenuTile(u"x"_s, Icon::people, Qt::red, 3).countColor(), QColor(Qt::red));
    }

    // A card takes new words and names in the widgets it has: the chips that stay are the same,
    // every chip shows where the flow puts it by its new text, and a tap opens the new name.
    void panelCardsChangeInPlace()
    {
        int opened = -1;
        // Names grow by three letters each, from none to 24 extra for nine names, so the chips
        // differ in width. The base is built into both the text and the callback, so a tap tells
        // which round its name came from.
        const auto namesOf = [&opened](qsizetype n, int base) {
            QList<NameChipEntry> out;
            for (int i = 0; i < n; ++i)
                out.append(
                    {u"name %1 "_s.arg(base + i) + QString(i * 3, u'x'), [&opened, base, i] { opened = base + i; }});
            return out;
        };
        NameListCard card(u"Soon"_s, std::nullopt, Qt::darkYellow, Icon::schedule, 9, namesOf(9, 0), {});
        card.resize(360, 320);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // Kept as pointers, to compare the widgets themselves and not just their text.
        const QList<NameChip*> before = card.chips();
        // The card may be given fewer names than there are in all. With 20 in total, 9 given and 6
        // shown, the line counts from the total: 20 - 6 = 14 more.
        struct Case
        {
            qsizetype total;
            qsizetype given;
            QString more;
        };
        // The counts fall, reach zero, grow past what fits and fall again, so chips have to be put
        // away and brought back several times.
        const QList<Case> cases = {{3, 3, QString()}, {0, 0, QString()}, {20, 9, u"+14 more..."_s}, {2, 2, QString()},
            {7, 7, u"+1 more..."_s}};
        int base = 100;
        for (const Case& c : cases) {
            const QList<NameChipEntry> names = namesOf(c.given, base);
            card.setNames(u"Later"_s, u"line"_s, Qt::red, c.total, names);
            // Lets posted layout requests run before the positions are read.
            QCoreApplication::processEvents();
            const QList<NameChip*> chips = card.chips();
            QCOMPARE(chips.size(), std::min<qsizetype>(c.given, NameListCard::kShown));
            QCOMPARE(card.moreText(), c.more);
            // Just the first round compares widgets: three names must sit in the first three chips
            // the card already had.
            if (base == 100)
                QCOMPARE(chips, before.first(3));
            for (qsizetype i = 0; i < chips.size(); ++i) {
                QCOMPARE(chips[i]->text(), names[i].name);
                QVERIFY(chips[i]->isVisible());
                // A chip is as wide as its text asks for but no wider than its parent, so a long
                // name cannot run out of the card.
                QCOMPARE(chips[i]->width(), std::min(chips[i]->sizeHint().width(), chips[i]->parentWidget()->width()));
                for (qsizetype j = 0; j < i; ++j)
                    QVERIFY(!chips[i]->geometry().intersects(chips[j]->geometry()));
            }
            auto* nobody = card.findChild<QLabel*>();
            // The label for an empty card stays in place and is shown exactly when there are no
            // chips.
            QCOMPARE(nobody->isVisible(), chips.isEmpty());
            if (!chips.isEmpty()) {
                QTest::mouseClick(chips.last(), Qt::LeftButton);
                // In the first round three chips make the last one 102. A callback left from an
                // earlier round would report a lower number.
                QCOMPARE(opened, base + int(chips.size()) - 1);
            }
            base += 100;
        }

        DashboardStatRow row(Icon::people, Qt::blue, std::nullopt, u"All"_s, std::nullopt, 9, false);
        const int plainHeight = row.sizeHint().height();
        row.setFigure(std::nullopt, QColor(Qt::green), u"Online"_s, u"line"_s, 12);
        QCOMPARE(row.count(), 12);
        QCOMPARE(row.property("count").toLongLong(), 12);
        QCOMPARE(row.emphasisColor(), QColor(Qt::green));
        // The second line given just before makes the row taller, so the size hint has to follow
        // the new content.
        QVERIFY(row.sizeHint().height() > plainHeight);
    }

    void signInPieces()
    {
        // Three swings falling from 9 px to nothing.
        QCOMPARE(ShakeOnChange::offsetAt(0), 0.0);
        // Three swings put the first peak a quarter of a swing in, at 1/12 of the run. By then the
        // fade has left 9 * 11 / 12 = 8.25 px.
        QVERIFY(std::abs(ShakeOnChange::offsetAt(1.0 / 12) - 9 * (1 - 1.0 / 12)) < 1e-9);
        QVERIFY(std::abs(ShakeOnChange::offsetAt(1)) < 1e-9);
        // Part 0 is in by 80 % of the run, part 1 starts at 18 %.
        QCOMPARE(StaggeredEntrance::partProgress(0, 0.8), 1.0);
        QCOMPARE(StaggeredEntrance::partProgress(1, 0.18), 0.0);
        QVERIFY(StaggeredEntrance::partProgress(1, 0.5) > 0);
        // Part 5 has not begun at 0.99 but is fully in at 1, so the end of the run leaves no part
        // half shown.
        QCOMPARE(StaggeredEntrance::partProgress(5, 0.99), 0.0);
        QCOMPARE(StaggeredEntrance::partProgress(5, 1), 1.0);

        // Under reduced motion the form shows at once and a failure does not shake.
        ReducedMotion::instance().setValue(true);
        StaggeredEntrance entrance([](const StaggeredEntrance::Wrap& wrap) { return wrap(0, new QLabel(u"form"_s)); });
        QCOMPARE(entrance.value(), 1.0);
        ShakeOnChange shake(new QLabel(u"card"_s));
        shake.setTrigger(1);
        QCOMPARE(shake.currentOffset(), 0.0);
        ReducedMotion::instance().setValue(false);

        PanelSignInButton button(PanelSignInButton::Brand::sas4, u"Sign in"_s);
        button.resize(300, 54);
        button.show();
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        // A busy button ignores the click and keeps its height of 54, so the form around it does
        // not shift.
        button.setBusy(true);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(button.height(), 54);
        button.setBusy(false);
        QTest::mouseClick(&button, Qt::LeftButton);
        // One signal in total: the click while busy was dropped and not saved for later.
        QCOMPARE(clicked.count(), 1);

        Sas4CompanyField field;
        QVERIFY(field.isPlaceholder());
        QCOMPARE(field.titleLine(), u"Pick your company"_s);
        field.setState(Sas4CompanyField::Company{u"Net Co"_s, u"https://panel.netco.iq:8443/admin"_s}, false, true);
        // The second line is the bare host, without scheme, port or path. Text that has no host,
        // as below, is shown as it stands.
        QCOMPARE(field.secondLine(), u"panel.netco.iq"_s);
        field.setState(Sas4CompanyField::Company{u"Odd"_s, u"not an address"_s}, false, true);
        QCOMPARE(field.secondLine(), u"not an address"_s);
    }

    void vpnBadgeSitsAtTheTopEnd()
    {
        VpnStatusIcon icon;
        icon.setState(Qt::red, false, false, true, true);
        const QRectF ltr = icon.badgeRect();
        icon.setLayoutDirection(Qt::RightToLeft);
        const QRectF rtl = icon.badgeRect();
        // The whole badge must lie in the half where the line ends: right of the middle from left
        // to right, left of it once the direction is turned.
        QVERIFY(ltr.left() > icon.width() / 2.0);
        QVERIFY(rtl.right() < icon.width() / 2.0);
        QCOMPARE(ltr.top(), 0.0);
    }
};

QTEST_MAIN(TestDashboardWidgets)
#include "tst_dashboard_widgets.moc"
