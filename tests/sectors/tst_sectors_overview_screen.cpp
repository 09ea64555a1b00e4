// The sector fixer's screen over the sample backend on 127.0.0.1, as a manager uses it: the list and
// its read of all sectors coming in, the brand switch, a filter, a tower, the search, and the refusal a
// collector meets.

#include "app/base/bidi_text.h"
#include "app/base/texts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/area_registry.h"
#include "app/net/backend_client.h"
#include "app/sectors/sector_fix_state.h"
#include "app/sectors/sectors_overview_state.h"
#include "app/sectors/ui/sector_fix_screen.h"
#include "app/sectors/ui/sectors_overview_screen.h"
#include "app/sectors/ui/sectors_registration.h"
#include "app/session/app_state_provider.h"
#include "sample_backend/sample_backend.h"
#include "tests/support/ink_span.h"
#include "tests/support/sample_controller_fixture.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/signed_in_session.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// The state's own clock: its ticker never fires, so the test decides when the list is read.
class HeldClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // The argument is ignored: whatever interval is asked for becomes one real hour, far beyond
    // the longest wait below, 10 seconds.
    std::chrono::milliseconds realDuration(std::chrono::milliseconds) const override { return std::chrono::hours(1); }
};

// Members are destroyed from the last to the first, so the navigator goes before the client and
// the backend. The state's lambda reads client through this, so a Screen has to stay where it was
// built.
struct Screen
{
    Screen(const QString& user, const QString& password, bool collector, const QString& language = u"en"_s)
    {
        LanguageScope::current().setCode(language);
        QVERIFY(sample.start() != 0);
        client = signedInSession(sample.baseUrl(), user, password).client;
        auto* state = new SectorsOverviewState(
            [this] { return client; }, [] { return LanguageScope::current().code(); }, collector, held);
        screen = new SectorsOverviewScreen(state);
        navigator.setHome(screen);
        navigator.resize(420, 860);
        navigator.show();
        setRootNavigator(&navigator);
    }
    // The body runs before the members go, so the global root pointer is cleared while the
    // navigator still exists.
    ~Screen() { setRootNavigator(nullptr); }
    // Returns sector ids cut from the object names: "sf-name-11" loses its eight-character prefix
    // and gives "11". isVisibleTo leaves out a label hidden by itself or by a parent inside the
    // screen.
    QStringList shownNames() const
    {
        QApplication::processEvents(); // new rows show on the next turn
        QStringList out;
        for (QLabel* label : screen->findChildren<QLabel*>())
            if (label->objectName().startsWith(u"sf-name-"_s) && label->isVisibleTo(screen))
                out.append(label->objectName().mid(8));
        // Sorted as text, so the callers compare which sectors are shown, not their order on the
        // screen.
        out.sort();
        return out;
    }
    // Looks the button up anew at each call, so no pointer is kept across a change of the list. Qt
    // ignores click() on a disabled button, which then shows only in the checks that follow.
    void click(const QString& name)
    {
        auto* button = screen->findChild<QAbstractButton*>(name);
        QVERIFY2(button, qPrintable(name));
        button->click();
        QApplication::processEvents();
    }

    ScaledClock clock{100};
    HeldClock held;
    sample::SampleBackend sample{sample::SampleBackend::Options{}};
    std::shared_ptr<BackendClient> client;
    AppNavigator navigator;
    SectorsOverviewScreen* screen = nullptr;
};

// The most runs of pixels far from the ground that one row of columns [from, to) holds: a filled
// bar has one in every row.
int inkRunsAcross(const QImage& image, QRgb ground, int from, int to)
{
    // Sums the differences of the three channels. On a white ground a grey of 200 gives 3 × 55 =
    // 165 and counts as ink, while a grey of 210 gives 135 and does not, which keeps faint edge
    // pixels out.
    const auto inked = [&](int x, int y) {
        const QRgb c = image.pixel(x, y);
        return std::abs(qRed(c) - qRed(ground)) + std::abs(qGreen(c) - qGreen(ground))
            + std::abs(qBlue(c) - qBlue(ground))
            > 150;
    };
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        int runs = 0;
        bool inside = false;
        for (int x = from; x < to; ++x) {
            const bool now = inked(x, y);
            // A run is counted at its first inked pixel only: a row like "..##.#" gives 2. inside
            // starts as false in each row, so ink in the column from opens a run too.
            runs += now && !inside ? 1 : 0;
            inside = now;
        }
        most = std::max(most, runs);
    }
    return most;
}

} // namespace

class TestSectorsOverviewScreen : public QObject
{
    Q_OBJECT

private slots:
    void aManagerWorksThroughTheList()
    {
        Screen s(u"manager"_s, u"manager123"_s, false);
        SectorsOverviewState& state = s.screen->state();
        // Waits for reading() as well: otherwise the later check that the read has ended could
        // pass before it had begun.
        QVERIFY(QTest::qWaitFor([&] { return state.loaded() && state.reading(); }, 5000));
        // The read of all sectors moves with each list call until it ends.
        for (int i = 0; i < 10 && state.reading(); ++i) {
            // The held clock brings no further list calls, so the test makes them. The limit of
            // ten turns a read that does not end into a failed check instead of an endless loop.
            auto load = state.loadSectors();
            QCoro::waitFor(load);
        }
        QVERIFY(!state.reading());
        QCOMPARE(s.shownNames(), (QStringList{u"11"_s, u"41"_s, u"43"_s, u"44"_s}));
        // 4 sectors with 3 online leave one offline, yet the filter below finds two that are down:
        // a sector can be down without being offline.
        QCOMPARE(s.screen->findChild<QLabel*>(u"sf-summary-line"_s)->text(), u"4 sectors · 3 online · 42 clients"_s);

        s.click(u"sf-filter-down"_s);
        QCOMPARE(s.shownNames(), (QStringList{u"41"_s, u"43"_s}));
        s.click(u"sf-filter-down"_s); // again: all
        // The filter has to be off here. Tower 2 holds 43 and 44, and with the down filter still
        // on only 43 would be left.
        s.click(u"sf-tower-2"_s);
        QCOMPARE(s.shownNames(), (QStringList{u"43"_s, u"44"_s}));
        QVERIFY(s.screen->findChild<QAbstractButton*>(u"sf-show-all"_s));
        s.click(u"sf-show-all"_s);
        QCOMPARE(s.shownNames().size(), 4);

        s.click(u"sf-brand-ubnt"_s);
        QCOMPARE(s.shownNames(), (QStringList{u"12"_s, u"42"_s, u"45"_s}));
        s.click(u"sf-search"_s);
        QVERIFY(s.screen->searchOpen());
        state.setQuery(u"farm"_s);
        QApplication::processEvents();
        QCOMPARE(s.shownNames(), QStringList{u"45"_s});
        s.click(u"sf-search"_s); // closing clears the search
        QCOMPARE(s.shownNames().size(), 3);
    }

    void namesStandAtTheStartSideWhateverTheirScript_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("Arabic") << u"ar"_s;
        QTest::newRow("English") << u"en"_s;
    }
    void namesStandAtTheStartSideWhateverTheirScript()
    {
        QFETCH(QString, language);
        Screen s(u"manager"_s, u"manager123"_s, false, language);
        QVERIFY(QTest::qWaitFor([&] { return s.screen->state().loaded(); }, 5000));
        QApplication::processEvents();
        const bool rtl = language == u"ar";
        QCOMPARE(s.screen->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        QList<QLabel*> names;
        for (QLabel* label : s.screen->findChildren<QLabel*>())
            if (label->objectName().startsWith(u"sf-name-"_s) || label->objectName() == u"sf-heading-name")
                names.append(label);
        // Latin names (sector 43 "North 2G", the heading "North tower") and Arabic ones (41, "برج المركز").
        QStringList seen;
        for (QLabel* label : names)
            seen.append(withoutIsolates(label->text()));
        // Makes sure that both scripts are among the labels, in rows and in headings, so the loop
        // below cannot pass with one of them missing.
        for (const QString& expected : {u"North 2G"_s, u"North tower"_s, u"قطاع الجنوب"_s, u"برج المركز"_s})
            QVERIFY2(seen.contains(expected), qPrintable(expected));
        for (QLabel* label : names) {
            const auto [first, last] = drawnColumns(label);
            QVERIFY2(last > first, qPrintable(label->text()));
            // In a right-to-left label the start is the right edge: with width 200 and the last
            // drawn column 197 the gap is 200 - 1 - 197 = 2.
            const int gap = rtl ? label->width() - 1 - last : first;
            QVERIFY2(gap <= 4,
                qPrintable(u"%1: %2 px from the start side of %3"_s.arg(label->text()).arg(gap).arg(label->width())));
        }
    }

    void theMikroTikSegmentShowsADrawingNotAFilledBox()
    {
        Screen s(u"manager"_s, u"manager123"_s, false);
        QVERIFY(QTest::qWaitFor([&] { return s.screen->state().loaded(); }, 5000));
        QApplication::processEvents();
        auto* segment = s.screen->findChild<QAbstractButton*>(u"sf-brand-mikrotik"_s);
        QVERIFY(segment);
        const QImage image = segment->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Taken 8 pixels in at half height, which has to be bare ground left of the drawing; the
        // ink tests below are measured against this colour.
        const QRgb ground = image.pixel(8, image.height() / 2);

        // The drawing comes first in the row, 34 pixels wide: its outline and ports, not one bar.
        int left = 8;
        // Tests one column at a time with the same ink rule. Starting at 8 keeps the segment's own
        // edge out, and a segment without ink runs to the right end and fails the next check.
        while (left < image.width() && inkRunsAcross(image, ground, left, left + 1) == 0)
            ++left;
        QVERIFY(left < image.width());
        QVERIFY2(inkRunsAcross(image, ground, left, left + 34) >= 3, "the drawing reads as one filled bar");
    }

    // As in the program: the sectors area's pages in the scope's table over a signed-in controller,
    // so a tap on a card opens that sector's fix screen.
    void aSectorOpensItsFixScreenAndTheListIsReadWhenItCloses()
    {
        LanguageScope::current().setCode(u"en"_s);
        SampleControllerFixture f;
        QVERIFY(QTest::qWaitFor([&] { return f.controller->session().client() != nullptr; }, 10000));
        ProviderScope scope;
        // The aliasing constructor with an empty owner makes a shared_ptr that does not own its
        // target, so the controller is not deleted twice. The fixture is declared before the scope
        // and so outlives it.
        scope.overrideWithValue(
            appStateProvider, std::shared_ptr<AppController>(std::shared_ptr<AppController>(), f.controller.get()));
        AreaRegistry registry(scope.read(pageTableProvider), scope.read(serviceRegistryProvider));
        registerSectors(registry);
        int lists = 0;
        int reads = 0;
        f.sample.setObserver([&](const sample::SampleRequest& r) {
            lists += r.text(u"action") == u"sectors" ? 1 : 0;
            reads += r.text(u"action") == u"overview" ? 1 : 0;
        });
        HeldClock held;
        AppController* controller = f.controller.get();
        auto* state = new SectorsOverviewState([controller] { return controller->session().client(); },
            [] { return LanguageScope::current().code(); }, false, held);
        auto* screen = new SectorsOverviewScreen(state);
        AppNavigator navigator;
        navigator.setHome(screen);
        navigator.resize(420, 860);
        navigator.show();
        setRootNavigator(&navigator);
        // Also runs when a failed QVERIFY returns early, and before the navigator is destroyed
        // because it is declared after it.
        const auto unset = qScopeGuard([] { setRootNavigator(nullptr); });
        QVERIFY(QTest::qWaitFor([&] { return state->loaded() && reads == 1 && !state->isLoading(); }, 5000));
        QApplication::processEvents();
        QWidget* card = screen->findChild<QWidget*>(u"sf-card-11"_s);
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return navigator.depth() == 2; }, 5000));
        auto* fix = qobject_cast<SectorFixScreen*>(navigator.currentPage());
        QVERIFY(fix);
        QCOMPARE(fix->state().id(), u"11"_s);
        QVERIFY(QTest::qWaitFor([&] { return fix->state().diagnosis().has_value(); }, 5000));
        // Nothing is read while the sector's page covers the list; closing it reads the list.
        QVERIFY(QTest::qWaitFor([&] { return !navigator.isSliding() && !state->isLoading(); }, 5000));
        // Taken only after the slide and the last load are over, so an earlier list call does not
        // pass for the one made on closing. The held clock rules out a timed call.
        const int before = lists;
        navigator.pop();
        QVERIFY(QTest::qWaitFor([&] { return lists > before; }, 5000));
    }

    void theDevicesTabsButtonFindsTheOverview()
    {
        PageTable pages;
        ServiceRegistry services;
        AreaRegistry registry(pages, services);
        registerSectors(registry);
        QVERIFY(pages.has(QString(routes::sectorsOverview)));
    }

    void aCollectorIsRefusedOnTheScreen()
    {
        Screen s(u"collector"_s, u"collector123"_s, true);
        // Counted after the screen is up, so requests made while signing in do not matter; the 50
        // ms give a request sent by mistake the time to arrive.
        const int before = s.sample.requestsReceived();
        QTest::qWait(50);
        QCOMPARE(s.sample.requestsReceived(), before);
        QVERIFY(s.screen->state().refused());
        QVERIFY(!s.screen->findChild<QAbstractButton*>(u"sf-retry"_s));
    }
};

QTEST_MAIN(TestSectorsOverviewScreen)
#include "tst_sectors_overview_screen.moc"
