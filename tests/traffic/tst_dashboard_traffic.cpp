// The dashboard's traffic over a controller signed in to the sample backend as its manager: the
// live card beside the ring, the graph settings (search, choice, a feeder added, renamed, flipped
// and deleted), the feeders' row and the failed-sample mark. ORVEX_SHOTS_DIR=<folder> saves the
// screens in Arabic and English, light and dark, narrow and wide.

#include "../controller/controller_fixture.h"

#include "app/base/detach.h"
#include "app/base/seen_tours.h"
#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/area_registry.h"
#include "app/kit/form_fields.h"
#include "app/kit/overlay_host.h"
#include "app/kit/painters/link_flow.h"
#include "app/kit/painters/traffic_chart.h"
#include "app/session/app_state_provider.h"
#include "app/subscribers/subscribers_notifier.h"
#include "app/subscribers/ui/dashboard_look_sheet.h"
#include "app/subscribers/ui/reseller_tab_page.h"
#include "app/traffic/live_traffic_model.h"
#include "app/traffic/ui/counters_page.h"
#include "app/traffic/ui/dashboard_traffic.h"
#include "app/traffic/ui/feeder_row.h"
#include "app/traffic/ui/graph_settings_sheet.h"
#include "app/traffic/ui/live_traffic_card.h"
#include "app/traffic/ui/network_problems.h"
#include "app/traffic/ui/traffic_registration.h"
#include "app/traffic/ui/usage_pieces.h"
#include "app/traffic/ui/usage_tile.h"
#include "sample_backend/sample_backend.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;

namespace {

// A complete signed-in dashboard for one test: backend, store, controller, provider scope and
// window. Members are destroyed in reverse order of declaration, so the backend and the folder
// outlive the store and controller that use them; keep that in mind when adding or moving one.
struct DashboardFixture
{
    ScaledClock clock{10};
    QTemporaryDir dir;
    // Held by pointer so a test can reset() it midway and see how the screen behaves once the
    // backend is gone. Nothing may use sample after that.
    std::unique_ptr<sample::SampleBackend> sample
        = std::make_unique<sample::SampleBackend>(sample::SampleBackend::Options{});
    ScriptedProbe probe;
    std::shared_ptr<LocalStore> store;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<ProviderScope> scope;
    std::unique_ptr<QWidget> root;
    // Belongs to the window's widget tree and not to the fixture, so it dangles as soon as root is
    // reset.
    ResellerTabPage* page = nullptr;

    // The order matters: the backend must run before its address is known, the address must be set
    // before the controller is built, and the user's token must be in place by then too.
    DashboardFixture()
    {
        // A start() of zero means failure. The whole run ends here, since a check macro would
        // merely return from the constructor and leave a half-built fixture to the test.
        if (sample->start() == 0)
            qFatal("sample backend did not start");
        DeploymentSettings settings;
        settings.backendBaseUrl = sample->baseUrl();
        overrideDeploymentSettingsForTests(settings);
        // The file lies in this fixture's own temporary folder, so interfaces and feeders saved by
        // one test can't reach the next.
        store = await(LocalStore::open(dir.filePath(u"prefs.sqlite"_s), nullptr));
        // The same user's token goes into the store and into the startup state, and his id into
        // the session, so the backend and the app agree on who is signed in.
        const sample::User* user = sample->world().userByUsername(u"manager"_s);
        store->saveToken(user->token);
        // The dashboard's tour would stand over the pictures.
        markTourSeenThisRun(QString::number(user->id), u"orvex_dashboard"_s);
        auto startup = std::make_shared<StartupState>();
        startup->settings = defaultSettings();
        startup->settings.token = user->token;
        // Router "1" comes back in the tests below: in stored keys ending in ":1", in the
        // backend's "traffic_feeders|1" and in the acknowledged alerts under 1.
        startup->settings.routerId = u"1"_s;
        startup->user = SessionUser::fromJson(userJson(QString::number(user->id), u"admin"_s).get_object());
        AppController::Options options;
        options.probe = probe.probe();
        controller = std::make_unique<AppController>(store, startup, shellAreas(), options);
        // Awaited so the dashboard's data is there before show() builds the page.
        await(controller->registry().part<SubscribersNotifier>()->refreshResellerDashboard(true));
        scope = std::make_unique<ProviderScope>();
        // This form of shared_ptr points at the controller without owning it, because its owner is
        // empty. The unique_ptr above remains the single owner, so the scope must not be used once
        // the controller is gone.
        scope->overrideWithValue(
            appStateProvider, std::shared_ptr<AppController>(std::shared_ptr<AppController>(), controller.get()));
        // Comes after the override, so whatever is read through the scope from here on finds this
        // controller.
        registerTraffic(scope->read(areaRegistryProvider));
    }
    ~DashboardFixture()
    {
        // The page refers to the controller, and the scope points at it without owning it. Both
        // are taken down here while it is still alive, widgets first.
        root.reset();
        scope.reset();
    }

    // Has to be called before page, traffic(), model() or shown() can be used. The width is a
    // parameter because the layout of the dashboard depends on it.
    void show(int width = 430)
    {
        root = std::make_unique<QWidget>();
        root->resize(width, 900);
        auto* layout = new QVBoxLayout(root.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new ResellerTabPage(*controller);
        layout->addWidget(page);
        // Sheets and dialogs then open inside this window, which is why shown() can find them by
        // searching under root.
        OverlayHost::install(root.get());
        root->show();
        // Waits until the window is really on screen, since the tests go on to check visibility
        // and send clicks.
        if (!QTest::qWaitForWindowExposed(root.get()))
            qFatal("screen not shown");
    }
    // Searched for on each call and never cached; the result is null when the page holds no such
    // widget, and model() dereferences it.
    DashboardTraffic* traffic() const { return root->findChild<DashboardTraffic*>(); }
    LiveTrafficModel& model() const { return traffic()->model(); }
    // Gives the first visible widget of the type, or null, so it can be polled with QTRY_VERIFY
    // until a sheet opens. Left without a name, it accepts widgets of any name.
    template <typename T> T* shown(const QString& name = {}) const
    {
        for (T* w : root->findChildren<T*>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }
};

// A rebuilt page keeps its old pieces, hidden, until they are deleted.
template <typename T> T* visibleChild(QWidget& root, const QString& name)
{
    // The same search for a page that stands outside the fixture. A plain findChild could return
    // the hidden predecessor of a chip and report its old state.
    for (T* w : root.findChildren<T*>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// Does nothing unless the folder is named in the environment, so calls to it cost nothing in a
// normal run.
void shoot(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("ORVEX_SHOTS_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // Gives running animations and pending repaints time to finish, so the picture shows a settled
    // screen.
    QTest::qWait(400);
    // Grabs the whole window even when given an inner widget, so open sheets and dialogs are in
    // the picture.
    widget->window()->grab().save(folder + u'/' + name + u".png"_s);
}

// Language, layout direction and theme are all process-wide and outlive the test that sets them,
// which is why cleanup() calls this after each one.
void applyLook(const QString& language, bool light)
{
    LanguageScope::current().setCode(language);
    // Set separately, because changing the language code alone doesn't turn Qt's layouts round.
    QApplication::setLayoutDirection(textDirectionOf(language));
    AppTheme::instance().setLight(light);
}

void click(QWidget* w)
{
    // QVERIFY returns from this helper and not from the test: a null widget is recorded as a
    // failure and not clicked, while the caller goes on to its next line.
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void type(QWidget* field, const QString& text)
{
    auto* edit = field->findChild<QLineEdit*>();
    QVERIFY(edit);
    // setText replaces the whole content and emits textChanged but not textEdited, so code that
    // listens for typed edits alone wouldn't hear it.
    edit->setText(text);
}

} // namespace

class TestDashboardTraffic : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots. The label checks measure text, so their results depend on
    // these fonts being installed.
    void initTestCase() { installAppFonts(); }
    // Qt Test calls this after each test function, failed ones included, so each test starts in
    // English and light.
    void cleanup() { applyLook(u"en"_s, true); }

    void feederPiecesRules()
    {
        // The limits belong to the larger size: exactly 92 is still full and 91.9 is compact;
        // exactly 40 is small and 39 is micro.
        QCOMPARE(feederTileSize(92), FeederTileSize::full);
        QCOMPARE(feederTileSize(91.9), FeederTileSize::compact);
        QCOMPARE(feederTileSize(40), FeederTileSize::small);
        QCOMPARE(feederTileSize(39), FeederTileSize::micro);
        // With no width, or too little to leave any plot beside the axis, the anchor falls back to
        // the middle instead of to a negative or undefined fraction.
        QCOMPARE(feederAnchorFraction(0, 62, 70), 0.5);
        QCOMPARE(feederAnchorFraction(60, 62, 70), 0.5);
        // Under the middle of the plot: 62 + 84 + (400 - 148) / 2 = 272 of 400, 202 of the 330 after 70.
        QVERIFY(qAbs(feederAnchorFraction(400, 62, 70) - 202.0 / 330) < 1e-9);

        // The label has three stages: as it is when it fits, then a short form made from the
        // words, and last a cut text at a smaller size.
        const QFont font = appFont(10, 800);
        const FittedLabel fits = autoFitLabel(u"Line A"_s, font, 200);
        QCOMPARE(fits.text, u"Line A"_s);
        QCOMPARE(fits.size, 10.0);
        const FittedLabel shortened = autoFitLabel(u"Tower North Sector 12"_s, font, 40);
        // "Tower North Sector 12" becomes the initials of its first two words and its number. This
        // still tells the towers apart, so it isn't marked as cut.
        QCOMPARE(shortened.text, u"TN12"_s);
        QVERIFY(!shortened.cut);
        const FittedLabel cut = autoFitLabel(u"Northernmost"_s, font, 20);
        QVERIFY(cut.cut);
        // A single word has no short form, so its size goes down from 10 to 7.8 first and then
        // letters are dropped. At least two of the twelve must remain.
        QCOMPARE(cut.size, 7.8);
        QVERIFY(cut.text.size() >= 2 && cut.text.size() < 12);

        // A rate of 0.01 already counts as active, and 0.009 just below it doesn't. The colour
        // follows the same limit.
        FeederRateTile idle({{u"e1"_s, {}, u"tx"_s}, 0, 0.009}, 100);
        QVERIFY(!idle.isActive());
        FeederRateTile busy({{u"e1"_s, {}, u"tx"_s}, 0, 0.01}, 100);
        QVERIFY(busy.isActive());
        QVERIFY(busy.shownColour() != idle.shownColour());
    }

    void liveCardStandsBesideTheRingAndSamples()
    {
        DashboardFixture f;
        f.show();
        DashboardTraffic* traffic = f.traffic();
        QVERIFY(traffic);
        QTRY_VERIFY(traffic->isVisible());
        // The ring the page handed over stands inside, on top, at the left.
        QCOMPARE(f.page->heroRing()->parentWidget(), traffic);
        // The ring sits at the left edge, and the card starts before the ring's right edge by the
        // overlap, so the two are drawn partly over each other.
        QCOMPARE(f.page->heroRing()->pos(), QPoint(0, DashboardTraffic::kTop));
        QCOMPARE(traffic->card()->x(), f.page->heroRing()->width() - DashboardTraffic::kCardOverlap);
        // The fixture's store is new and holds no choice, so this is the interface the model picks
        // by itself.
        QCOMPARE(f.model().interfaceName(), u"sfp-sfpplus1"_s);
        // The history can seed the points before the first live sample, which brings the speed.
        QTRY_VERIFY(f.model().series().rx.size() >= 3);
        QTRY_VERIFY(f.model().linkSpeed());
        QVERIFY(!traffic->card()->showsFailure());
        // No feeders yet: the add tile.
        QTRY_VERIFY(f.shown<AddInterfaceTile>());

        // A reload of the dashboard rebuilds the page; the card keeps its samples.
        const qsizetype before = f.model().series().rx.size();
        await(f.controller->registry().part<SubscribersNotifier>()->refreshResellerDashboard(true));
        // The same object must survive the rebuild. A new DashboardTraffic would bring a new model
        // and lose the points collected so far.
        QCOMPARE(f.traffic(), traffic);
        QVERIFY(f.model().series().rx.size() >= before);
        // The rebuilt body shows on the next turn of the event loop.
        QTRY_VERIFY(traffic->isVisible());

        // Hidden, it stops sampling.
        f.page->hide();
        // Sampling follows the visibility of the page, so a dashboard in the background sends no
        // requests. It has to start again without a new page being built.
        QTRY_VERIFY(!f.model().isSampling());
        f.page->show();
        QTRY_VERIFY(f.model().isSampling());

        // The backend gone, the next sample fails and the red dot shows over the kept points.
        const qsizetype kept = f.model().series().rx.size();
        // Left to the end of the test because the backend can't be brought back afterwards.
        f.sample.reset();
        // The default five seconds may be too short: the failure shows only when the next sample
        // is due and its request has failed.
        QTRY_VERIFY_WITH_TIMEOUT(traffic->card()->showsFailure(), 20000);
        // At least as many points as before, since one more good sample may have come in between
        // the count and the loss of the backend.
        QVERIFY(f.model().series().rx.size() >= kept);
    }

    void graphSettingsChooseAndFeeders()
    {
        DashboardFixture f;
        f.show();
        click(f.traffic()->card());
        GraphSettingsSheet* sheet = nullptr;
        // The extra brackets make the assignment part of the polled expression, so the pointer is
        // looked up again on each try until the sheet is there.
        QTRY_VERIFY((sheet = f.shown<GraphSettingsSheet>()));
        QVERIFY(f.shown<QWidget>(u"graphCurrent"_s));
        QTRY_VERIFY(f.shown<QWidget>(u"graphTypeToSearch"_s));
        // Capital letters must find the lower case names, so the search ignores case.
        type(sheet->search()->field(), u"ETH"_s);
        QList<InterfacePickRow*> rows = sheet->search()->rows();
        QStringList names;
        for (InterfacePickRow* r : rows)
            names.append(r->interface().name);
        // Running ones first, each group by name.
        QCOMPARE(names, (QStringList{u"ether1"_s, u"ether2"_s, u"ether3"_s}));
        QCOMPARE(rows[2]->statusWord(), translate("status_down"));
        click(rows[1]);
        QCOMPARE(f.model().interfaceName(), u"ether2"_s);
        // The choice is written to the store at once and under the router's id, so each router
        // remembers its own interface.
        QCOMPARE(f.store->text(u"live_traffic_iface:1"_s), std::optional<QString>(u"ether2"_s));
        type(sheet->search()->field(), u"zz"_s);
        QTRY_VERIFY(f.shown<QWidget>(u"graphNoMatch"_s));

        // A feeder through the picker and the label dialog; blanks name it after its interface.
        click(f.shown<QPushButton>(u"graphAddFeeder"_s));
        QWidget* picker = nullptr;
        QTRY_VERIFY((picker = f.shown<QWidget>(u"feederPicker"_s)));
        auto* search = picker->findChild<InterfaceSearch*>();
        type(search->field(), u"e"_s);
        QStringList offered;
        for (InterfacePickRow* r : search->rows())
            offered.append(r->interface().name);
        // "ether2" has just become the main interface, so it isn't offered as a feeder as well.
        QVERIFY(!offered.contains(u"ether2"_s));
        // value(0) gives null for an empty list, which click() then reports, where an index of 0
        // would stop the program.
        click(search->rows().value(0));
        QWidget* dialog = nullptr;
        QTRY_VERIFY((dialog = f.shown<QWidget>(u"feederLabelDialog"_s)));
        QCOMPARE(dialog->findChild<QLineEdit*>()->maxLength(), 24);
        // Three blanks count as no label at all, and the feeder takes the name of its interface,
        // as the comparison of label and name below shows.
        type(dialog->findChild<DecoratedTextField*>(), u"   "_s);
        click(f.shown<QPushButton>(u"feederLabelSave"_s));
        // Saving passes through the dialog and the backend-facing model, so the new feeder is
        // waited for and not expected at once.
        QTRY_COMPARE(f.model().feeders().size(), 1);
        const TrafficFeeder added = f.model().feeders().first();
        QCOMPARE(added.label, added.name);
        QCOMPARE(added.metric, u"tx"_s);
        QTRY_VERIFY(f.shown<QWidget>(u"graphFeeder-"_s + added.name));
        // The dashboard's row follows: the usage tile and the feeder's tile.
        QTRY_VERIFY(f.traffic()->feederRow()->tiles().size() == 1);
        QTRY_VERIFY(f.traffic()->usageTile()->isVisible());
        // The rate isn't there when the feeder is added; it arrives with a later sample.
        QTRY_VERIFY(f.model().feederTx(added.name) > 0);

        // Choosing a feeder as the main interface takes it out of the feeders.
        sheet->choose(added.name);
        // An interface is either the main one or a feeder, never both. The change is immediate,
        // and with no feeder left the stored entry is removed instead of being kept as an empty
        // list.
        QVERIFY(f.model().feeders().isEmpty());
        QVERIFY(!f.store->text(u"live_traffic_feeders:1"_s));
    }

    void feederRowFlipsAndCompacts()
    {
        DashboardFixture f;
        f.show(380);
        QList<TrafficFeeder> feeders;
        for (const char* n : {"ether1", "ether2", "ether3", "bridge-lan"})
            feeders.append({QString::fromLatin1(n), u"Line "_s + QString::fromLatin1(n).right(1), u"tx"_s});
        f.model().setFeeders(feeders);
        FeederRow* row = f.traffic()->feederRow();
        QCOMPARE(row->tiles().size(), 4);
        // At this width four feeders still fit at the normal size. The fifth one below makes the
        // row compact: the branches then start at 54 instead of 70, and the usage tile is 48 wide.
        QVERIFY(!row->isCompact());
        QCOMPARE(row->branches()->x(), 70);
        click(row->tiles().first());
        // A tap on a tile flips its direction from "tx" to "rx" in the model itself, not just on
        // the tile.
        QCOMPARE(f.model().feeders().first().metric, u"rx"_s);
        feeders.append({u"wlan1"_s, u"Tower North Sector 12"_s, u"tx"_s});
        // The local list still says "tx" for the first feeder, so handing it over again also
        // undoes the flip made above.
        f.model().setFeeders(feeders);
        QVERIFY(row->isCompact());
        QCOMPARE(row->branches()->x(), 54);
        QCOMPARE(f.traffic()->usageTile()->width(), 48);
        // Rates of the same feeders update the tiles in place.
        FeederRateTile* first = row->tiles().first();
        QTRY_VERIFY(first->value() > 0);
        // The pointer must be unchanged after new rates arrive. Tiles rebuilt with each sample
        // would lose a press or an animation in progress.
        QCOMPARE(row->tiles().first(), first);
    }

    void countersReadAndSwitch()
    {
        DashboardFixture f;
        applyLook(u"en"_s, true);
        f.show();
        // The pages get a function and not the client itself, so they ask the controller for its
        // current client each time. The controller has to outlive them.
        const auto client = [c = f.controller.get()] { return c->client(); };
        {
            // Nothing watched: only the way to the graph settings.
            TrafficCountersPage page(client, u"1"_s, u"Al-Noor"_s, {});
            // This page is never shown, so its loading can't depend on being visible. It is gone
            // at the end of the block, before the backend's preferences change.
            QTRY_VERIFY(!page.isLoading());
            QVERIFY(page.totals() && !page.totals()->watching);
            QVERIFY(page.findChild<QWidget*>(u"notWatching"_s));
            QVERIFY(!page.findChild<QWidget*>(u"periodChips"_s));
        }
        // Written straight into the backend's data, as if feeders had been saved earlier. It has
        // to happen before the page below is created and reads them.
        f.sample->world().userByUsername(u"manager"_s)->uiPrefs["traffic_feeders|1"]
            = R"([{"name":"ether2","label":"Line A","metric":"tx","v":2}])";
        bool settingsOpened = false;
        TrafficCountersPage page(client, u"1"_s, u"Al-Noor"_s, [&] { settingsOpened = true; });
        page.resize(430, 900);
        page.show();
        QTRY_VERIFY(!page.isLoading());
        QVERIFY(page.totals()->watching);
        QCOMPARE(page.series()->bucket, u"hour"_s);
        // "__total" is the name used for all watched interfaces together, and it is what a new
        // page shows first.
        QCOMPARE(page.iface(), u"__total"_s);
        // Today is split into hours, so there is no average per day yet; the label appears with
        // the seven days further down.
        QVERIFY(!page.findChild<QWidget*>(u"dailyAverage"_s));
        QTRY_VERIFY(page.findChild<TrafficChoiceChip*>(u"ifaceChip-ether2"_s));
        QVERIFY(page.findChild<TrafficChoiceChip*>(u"ifaceChip-__total"_s)->isSelected());

        click(page.findChild<TrafficChoiceChip*>(u"ifaceChip-ether2"_s));
        QCOMPARE(page.iface(), u"ether2"_s);
        {
            // The rebuilt chips go on from what the old ones showed, and the chart fades while it reads;
            // once both have run nothing is left running and the chart paints without an effect.
            TrafficChoiceChip* picked = visibleChild<TrafficChoiceChip>(page, u"ifaceChip-ether2"_s);
            TrafficChoiceChip* left = visibleChild<TrafficChoiceChip>(page, u"ifaceChip-__total"_s);
            QVERIFY(picked && left);
            // True just after the click, while both chips are between their two states. Waiting
            // for anything before these lines would let the animation finish and make them fail.
            QVERIFY(picked->isSelected() && picked->isAnimating() && picked->selectionShown() < 1);
            QVERIFY(!left->isSelected() && left->isAnimating() && left->selectionShown() > 0);
            QWidget* box = visibleChild<QWidget>(page, u"chartBox"_s);
            QVERIFY(box && box->graphicsEffect() && box->graphicsEffect()->isEnabled());
            // Each rebuild (the series' answer too) goes on from there; the pieces are looked up afresh.
            QTRY_VERIFY(!page.isSeriesLoading());
            // The lambda runs on each try and looks up all three widgets again, because a rebuild
            // in between would leave old pointers behind. One expression also makes sure that the
            // conditions hold at the same moment.
            QTRY_VERIFY([&] {
                picked = visibleChild<TrafficChoiceChip>(page, u"ifaceChip-ether2"_s);
                left = visibleChild<TrafficChoiceChip>(page, u"ifaceChip-__total"_s);
                box = visibleChild<QWidget>(page, u"chartBox"_s);
                return picked && left && box && !picked->isAnimating() && !left->isAnimating()
                    && picked->selectionShown() == 1 && left->selectionShown() == 0
                    && (!box->graphicsEffect() || !box->graphicsEffect()->isEnabled());
            }());
        }
        // Tapping the selected feeder's row goes back to the whole.
        InterfaceTotalRow* row = nullptr;
        QTRY_VERIFY((row = page.findChild<InterfaceTotalRow*>(u"usageRow-ether2"_s)) && row->isSelected());
        click(row);
        QCOMPARE(page.iface(), u"__total"_s);

        await(page.changePeriod(UsagePeriod::d7));
        // Seven days come as one bucket a day, so there are seven points, and the last bar below
        // has index 6.
        QCOMPARE(page.series()->bucket, u"day"_s);
        QCOMPARE(page.series()->points.size(), 7);
        QTRY_VERIFY(page.findChild<QLabel*>(u"dailyAverage"_s));
        // U+2066 opens a left-to-right isolate, which keeps the arrow in front of its number when
        // the text around it is Arabic.
        QVERIFY(page.findChild<QLabel*>(u"dailyAverage"_s)->text().contains(u"\u2066↓ "_s));

        // The bars: a touch at the left edge selects the first, the value area the last.
        UsageBarChart* chart = nullptr;
        QTRY_VERIFY((chart = page.findChild<UsageBarChart*>()));
        QCOMPARE(chart->infoText(), u"Touch a bar for its numbers"_s);
        chart->touchAt(0);
        QCOMPARE(chart->selected(), std::optional<int>(0));
        chart->touchAt(chart->width() - 1);
        QCOMPARE(chart->selected(), std::optional<int>(6));
        QVERIFY(chart->infoText().contains(u"↓"_s));

        click(page.findChild<QWidget*>(u"countersWatched"_s));
        // The page doesn't open the settings itself; it calls the function it was given, and that
        // sets this flag.
        QVERIFY(settingsOpened);
    }

    void networkProblemsAndBadge()
    {
        DashboardFixture f;
        applyLook(u"en"_s, true);
        f.show();
        NetworkAlertsBadge* badge = f.traffic()->alertsBadge();
        // Nobody hands the badge its alerts: it fetches them by itself, so the optional is empty
        // at first.
        QTRY_VERIFY(badge->alerts());
        QVERIFY(badge->isRed());
        QTRY_VERIFY(badge->isVisible());
        click(badge);
        NetworkProblemsView* view = nullptr;
        QTRY_VERIFY((view = f.shown<NetworkProblemsView>()));
        QTRY_VERIFY(!view->isLoading());
        QTRY_VERIFY(f.shown<QWidget>(u"ackAll"_s));
        // The sample data has to hold at least one problem of each kind, or its group is missing.
        // The kind is passed along as the message of the failure.
        for (const char* kind : kAlertProblemKinds)
            QVERIFY2(view->findChild<QWidget*>(u"group-"_s + QLatin1String(kind)), kind);
        const qint64 open = view->alerts().unacked;
        // Taken before anything is acknowledged. The two steps below use the first and the second
        // key, so at least two alerts must be open.
        const QStringList keys = unackedKeys(view->alerts());
        QCOMPARE(
            view->headerText(), QString::number(open) + u" new of "_s + QString::number(view->alerts().alerts.size()));

        // "I know" marks the row at once, before the backend answers. Its answer is awaited before
        // the backend goes: one recorded but not yet answered would fail and put the row back.
        auto first = view->acknowledge({keys[0]});
        QCOMPARE(view->alerts().unacked, open - 1);
        await(std::move(first));
        QVERIFY(f.sample->world().ackedNetAlerts[1].contains(keys[0]));
        QCOMPARE(view->alerts().unacked, open - 1);

        // A failed one puts its row back and says why.
        f.sample.reset();
        await(view->acknowledge({keys[1]}));
        // The count is still lower by one and not by two: the first acknowledgement stands, and
        // the second was taken back when its request failed.
        QCOMPARE(view->alerts().unacked, open - 1);
        QVERIFY(!view->error().isEmpty());
        QTRY_VERIFY(f.shown<QWidget>(u"problemsError"_s));
        for (const NetworkAlert& a : view->alerts().alerts)
            if (a.key == keys[1])
                QVERIFY(!a.acked);

        // Close hands the alerts back to the badge.
        click(f.shown<QWidget>(u"problemsClose"_s));
        QTRY_VERIFY(!f.shown<NetworkProblemsView>());
        // The backend is gone by now, so the lower number can have come only from the closing view
        // and not from a new request.
        QTRY_COMPARE(badge->alerts()->unacked, open - 1);
    }

    void collectorSeesNoAcknowledgement()
    {
        DashboardFixture f;
        const auto client = [c = f.controller.get()] { return c->client(); };
        // The view stands alone, without a page or a badge, and starts with an empty list, so it
        // has to load the alerts itself.
        NetworkProblemsView view(client, u"1"_s, NetworkAlerts{}, true, true);
        QVERIFY(view.findChild<QWidget*>(u"problemsSpinner"_s));
        QTRY_VERIFY(!view.isLoading());
        // Open alerts must exist, otherwise the missing buttons would prove nothing.
        QVERIFY(view.alerts().unacked >= 2);
        // findChild also finds hidden widgets, so this says that the buttons were never created
        // and not just that they can't be seen.
        QVERIFY(!view.findChild<QWidget*>(u"ackAll"_s));
        QVERIFY(!view.findChild<QWidget*>(u"ackOne"_s));
    }

    void counterAndProblemPictures()
    {
        if (qEnvironmentVariableIsEmpty("ORVEX_SHOTS_DIR"))
            QSKIP("pictures only on request");
        for (const QString& lang : {u"en"_s, u"ar"_s}) {
            for (const bool light : {true, false}) {
                // A new backend for each combination, because the round below saves feeders and
                // acknowledges alerts, and both would show in the next pictures.
                DashboardFixture f;
                applyLook(lang, light);
                const QString tag = lang + (light ? u"-light"_s : u"-dark"_s);
                const auto client = [c = f.controller.get()] { return c->client(); };
                // Gives a single page a window of its own with a place for dialogs. The returned
                // root owns the page, so resetting it deletes the page too.
                const auto pageRoot = [&](QWidget* content) {
                    auto root = std::make_unique<QWidget>();
                    root->resize(400, 860);
                    auto* layout = new QVBoxLayout(root.get());
                    layout->setContentsMargins(0, 0, 0, 0);
                    content->setParent(root.get());
                    layout->addWidget(content);
                    OverlayHost::install(root.get());
                    root->show();
                    return root;
                };
                {
                    auto* page = new TrafficCountersPage(client, u"1"_s, u"Al-Noor Main"_s, {});
                    auto root = pageRoot(page);
                    QTRY_VERIFY(!page->isLoading());
                    shoot(root.get(), u"counters-not-watching-"_s + tag);
                }
                // One Latin and one Arabic label in each language, so both pictures show a name
                // that runs against the direction of the screen.
                f.sample->world().userByUsername(u"manager"_s)->uiPrefs["traffic_feeders|1"]
                    = R"([{"name":"ether2","label":"Line A","metric":"tx","v":2},{"name":"ether1","label":"خط الشمال","metric":"tx","v":2}])";
                auto* page = new TrafficCountersPage(client, u"1"_s, u"Al-Noor Main"_s, {});
                auto root = pageRoot(page);
                QTRY_VERIFY(!page->isLoading());
                shoot(root.get(), u"counters-today-"_s + tag);
                await(page->changePeriod(UsagePeriod::d7));
                UsageBarChart* chart = nullptr;
                QTRY_VERIFY((chart = page->findChild<UsageBarChart*>()) && chart->isVisible());
                chart->touchAt(chart->width() * 0.6);
                shoot(root.get(), u"counters-7days-selected-"_s + tag);
                // Started without waiting: the range dialog has to be answered first, and an await
                // here would hold the test before it could press Save.
                detach(page->changePeriod(UsagePeriod::custom));
                QTRY_VERIFY(root->findChild<QWidget*>(u"usageRangeDialog"_s));
                shoot(root.get(), u"counters-range-dialog-"_s + tag);
                click(root->findChild<QPushButton*>(u"rangeSave"_s));
                QTRY_VERIFY(page->period() == UsagePeriod::custom && !page->isLoading());
                shoot(root.get(), u"counters-custom-"_s + tag);
                // Deletes the page and its chart, so neither pointer may be used below, where the
                // dashboard's own window takes over.
                root.reset();

                f.show(400);
                NetworkAlertsBadge* badge = f.traffic()->alertsBadge();
                QTRY_VERIFY(badge->alerts() && badge->isVisible());
                shoot(f.root.get(), u"badge-red-"_s + tag);
                click(badge);
                // The first half guards the second: until the view is open, the lookup gives null.
                QTRY_VERIFY(f.shown<NetworkProblemsView>() && !f.shown<NetworkProblemsView>()->isLoading());
                shoot(f.root.get(), u"problems-"_s + tag);
                click(f.shown<QWidget>(u"problemsClose"_s));
                QTRY_VERIFY(!f.shown<NetworkProblemsView>());
                // Acknowledges everything behind the app's back, so the badge knows nothing of it
                // until the refresh signal below makes it ask again and turn from red.
                for (const NetworkAlert& a : badge->alerts()->alerts)
                    f.sample->world().ackedNetAlerts[1].insert(a.key);
                NetAlertsRefresh::instance().raise();
                QTRY_VERIFY(!badge->isRed());
                shoot(f.root.get(), u"badge-green-"_s + tag);
                f.root.reset();

                // Router "3" here, where the other pictures use router "1"; the file name says so
                // too.
                auto* view = new NetworkProblemsView(client, u"3"_s, NetworkAlerts{}, true, true);
                auto collector = pageRoot(view);
                QTRY_VERIFY(!view->isLoading());
                shoot(collector.get(), u"problems-collector-router3-"_s + tag);
            }
        }
    }

    // Two languages, two themes and two widths make eight rounds with two dashboard pictures each,
    // and the four narrow rounds add one of the graph settings: twenty in all.
    void pictures()
    {
        if (qEnvironmentVariableIsEmpty("ORVEX_SHOTS_DIR"))
            QSKIP("pictures only on request");
        for (const QString& lang : {u"en"_s, u"ar"_s}) {
            for (const bool light : {true, false}) {
                for (const int width : {380, 600}) {
                    DashboardFixture f;
                    applyLook(lang, light);
                    // Tied to the width, so both chart styles are pictured without a further loop.
                    // It is set before show(), so the page is built with it.
                    chooseChartStyle(*f.controller, width == 380 ? u"bars"_s : u"wave"_s);
                    f.show(width);
                    const QString tag = lang + (light ? u"-light-"_s : u"-dark-"_s) + QString::number(width);
                    QTRY_VERIFY(f.model().series().rx.size() >= 3);
                    shoot(f.root.get(), u"dashboard-add-"_s + tag);
                    QList<TrafficFeeder> feeders{{u"ether1"_s, u"Line A"_s, u"tx"_s},
                        {u"ether2"_s, u"خط الشمال"_s, u"rx"_s}, {u"bridge-lan"_s, u"Tower North Sector 12"_s, u"tx"_s}};
                    // The wide screen gets six feeders instead of three, and the three added ones
                    // have empty labels.
                    if (width == 600)
                        for (const char* n : {"ether3", "wlan1", "sfp2"})
                            feeders.append({QString::fromLatin1(n), QString(), u"tx"_s});
                    f.model().setFeeders(feeders);
                    // Time for samples to bring rates, so the tiles show numbers and not just
                    // their empty state.
                    QTest::qWait(1500);
                    shoot(f.root.get(), u"dashboard-feeders-"_s + tag);
                    if (width == 380) {
                        click(f.traffic()->card());
                        GraphSettingsSheet* sheet = nullptr;
                        QTRY_VERIFY((sheet = f.shown<GraphSettingsSheet>()));
                        type(sheet->search()->field(), u"e"_s);
                        shoot(f.root.get(), u"graph-settings-"_s + tag);
                    }
                }
            }
        }
    }
};

// Widgets need a full QApplication, which this main creates, unlike the guiless one.
QTEST_MAIN(TestDashboardTraffic)
#include "tests/support/shell_areas.h"
#include "tst_dashboard_traffic.moc"
