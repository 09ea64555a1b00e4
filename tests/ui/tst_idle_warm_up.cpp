// Work readied while the shell is idle: slices run one a tick from the frame's first frame, wait
// while the user acts or the program is in the background, and skip a tab that was opened meanwhile.

#include "app/base/app_foreground.h"
#include "app/base/providers.h"
#include "app/kit/app_fonts.h"
#include "app/kit/area_registry.h"
#include "app/kit/idle_warm_up.h"
#include "app/kit/system_shell_frame.h"
#include "tests/support/scaled_clock.h"

#include <QGlyphRun>
#include <QKeyEvent>
#include <QRawFont>
#include <QSet>
#include <QTest>
#include <QTextLayout>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// The glyphs a line of `text` in `font` is drawn with, by face and index.
QSet<QString> glyphsOf(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QSet<QString> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QString face = run.rawFont().familyName() + u'/' + run.rawFont().styleName();
        for (const quint32 index : run.glyphIndexes())
            glyphs.insert(face + u'#' + QString::number(index));
    }
    return glyphs;
}

} // namespace

class TstIdleWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void init() { AppForeground::instance().setValue(true); }
    void cleanup() { AppForeground::instance().setValue(true); }

    void slicesRunOnlyWhenIdle()
    {
        test::ScaledClock clock(10);
        IdleWarmUp warm;
        QList<qint64> ran; // logical times
        QList<IdleWarmUp::Slice> slices;
        for (int i = 0; i < 4; ++i)
            slices.append([&ran] { ran.append(nowMs()); });
        warm.add(slices);
        // Not before the first frame says so.
        QTest::qWait(30);
        QVERIFY(ran.isEmpty());

        warm.start();
        QVERIFY(QTest::qWaitFor([&] { return ran.size() == 1; }, 2000));
        // The user types: nothing runs until he has been quiet a while.
        QWidget target;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
        QCoreApplication::sendEvent(&target, &press);
        const qint64 typed = nowMs();
        QVERIFY(QTest::qWaitFor([&] { return ran.size() == 2; }, 2000));
        QCOMPARE_GE(ran.at(1) - typed, IdleWarmUp::kQuiet.count());

        // In the background nothing runs; back in front the rest does.
        AppForeground::instance().setValue(false);
        const qsizetype before = ran.size();
        QTest::qWait(int(IdleWarmUp::kTick.count()));
        QCOMPARE(ran.size(), before);
        AppForeground::instance().setValue(true);
        QVERIFY(QTest::qWaitFor([&] { return warm.pending() == 0; }, 2000));
        QCOMPARE(ran.size(), 4);
        for (qsizetype i = 1; i < ran.size(); ++i)
            QCOMPARE_GE(ran.at(i), ran.at(i - 1));
    }

    // The frame readies the tabs not built yet after its first frame, and a tab the user opened
    // meanwhile readies nothing more.
    void theFrameWarmsTabsNotOpened()
    {
        test::ScaledClock clock(10);
        ProviderScope scope;
        AreaRegistry& areas = scope.read(areaRegistryProvider);
        QStringList ran;
        std::function<void()> openOther;
        const auto tab = [&](const QString& route, int position) {
            areas.addPage(route, [](ProviderScope&) -> QWidget* { return new QWidget; });
            TabEntry entry;
            entry.system = u"test"_s;
            entry.route = route;
            entry.position = position;
            entry.warmUp = [&ran, &openOther, route] {
                return QList<std::function<void()>>{
                    [&ran, &openOther, route] {
                        ran.append(route + u"/1"_s);
                        // The user opens this tab between two slices.
                        if (route == u"other")
                            openOther();
                    },
                    [&ran, route] { ran.append(route + u"/2"_s); },
                };
            };
            areas.addTab(entry);
        };
        tab(u"home"_s, 0);
        tab(u"other"_s, 1);
        tab(u"third"_s, 2);
        QString shown = u"home"_s;
        SystemShellFrame::Host host;
        host.system = u"test"_s;
        host.shownRoute = [&shown] { return shown; };
        SystemShellFrame frame(scope, host);
        openOther = [&] {
            shown = u"other"_s;
            frame.follow();
        };
        frame.resize(400, 700);
        frame.follow();
        QTest::qWait(30);
        QVERIFY(ran.isEmpty()); // not painted yet
        frame.show();
        QVERIFY(QTest::qWaitFor([&] { return frame.warmUp()->pending() == 0 && !ran.isEmpty(); }, 2000));
        // The home tab was built before; "other" was opened after its first slice.
        QCOMPARE(ran, (QStringList{u"other/1"_s, u"third/1"_s, u"third/2"_s}));
    }

    // A tick with a budget runs small slices one after another; a slice that clears the rest (a
    // look change) ends the tick with nothing more run.
    void aBudgetRunsSmallSlicesTogetherAndClearDropsTheRest()
    {
        test::ScaledClock clock(10);
        IdleWarmUp warm;
        warm.setTickBudget(std::chrono::seconds(5));
        int ran = 0;
        QList<IdleWarmUp::Slice> slices;
        for (int i = 0; i < 3; ++i)
            slices.append([&ran] { ++ran; });
        slices.append([&] {
            ++ran;
            warm.clear();
        });
        slices.append([&ran] { ran += 100; });
        warm.add(slices);
        warm.start();
        QVERIFY(QTest::qWaitFor([&] { return ran > 0; }, 2000));
        QCOMPARE(ran, 4);
        QCOMPARE(warm.pending(), 0);
        // Slices added after a clear run again.
        warm.add({[&ran] { ++ran; }});
        QVERIFY(QTest::qWaitFor([&] { return ran == 5; }, 2000));
    }

    // The warm text of a name's characters holds every glyph the name itself is drawn with: each
    // letter's joined forms and the lam-alef ligatures. (A shape that hangs on the next letter, as
    // lam's before alef maksura, takes the word itself: the debts tab draws the names' words.)
    void joinedFormsHoldEveryGlyphOfTheNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("joined letters") << u"محمد عبد الله حسين"_s;
        QTest::newRow("lam-alef") << u"لا الأشهر لإياد سلام"_s;
        QTest::newRow("right-joining only") << u"زاد دار وراد"_s;
        QTest::newRow("kurdish letters") << u"ڕێکەوت پێشەوا ژیان"_s;
        QTest::newRow("latin, cases and digits") << u"Ali hassan User12"_s;
    }

    void joinedFormsHoldEveryGlyphOfTheNames()
    {
        QFETCH(QString, name);
        installAppFonts();
        const QFont font = appFont(15, 800);
        const QSet<QString> warmed = glyphsOf(joinedFormsText(name), font);
        const QSet<QString> missing = glyphsOf(name, font) - warmed;
        QVERIFY2(missing.isEmpty(), qPrintable(QStringList(missing.cbegin(), missing.cend()).join(u' ')));
    }

    // A font slice loads and draws the font without touching any widget: it runs anywhere on the
    // UI thread and leaves the font's metrics as they were.
    void fontSlicesMeasureTheSame()
    {
        installAppFonts();
        const QFont font = appFont(15, 800);
        const QString name = u"حسين علي user12"_s;
        const qreal width = QFontMetricsF(font).horizontalAdvance(name);
        const QList<IdleWarmUp::Slice> slices = fontWarmUpSlices({font, appFont(12)});
        QCOMPARE(slices.size(), 4); // a script a slice
        for (const IdleWarmUp::Slice& slice : slices)
            slice();
        QCOMPARE(QFontMetricsF(font).horizontalAdvance(name), width);
    }
};

QTEST_MAIN(TstIdleWarmUp)
#include "tst_idle_warm_up.moc"
