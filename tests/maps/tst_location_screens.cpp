// The maps area's screens: the picker's sources and its settle, and, against the sample backend on
// 127.0.0.1, a place picked by moving the map, saved, seen on the debtors map and deleted from
// the subscriber's location page; chips dimmed while an operation runs; figures at the start side;
// the location sheet of a debtor's card.
#include "app/base/detach.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/ui/debtors_map_people.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/area_registry.h"
#include "app/kit/circular_spinner.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/maps/locate.h"
#include "app/maps/located_subscribers.h"
#include "app/maps/ui/location_detail_screen.h"
#include "app/maps/ui/location_picker_screen.h"
#include "app/maps/ui/locations_map_screen.h"
#include "app/maps/ui/map_stage.h"
#include "app/maps/ui/maps_registration.h"
#include "app/maps/ui/subscriber_location_section.h"
#include "app/maps/ui/subscriber_location_sheet.h"
#include "app/maps/ui/tile_map_view.h"
#include "app/maps/ui/tile_source.h"
#include "app/platform/plugin_registry.h"
#include "app/session/app_state_provider.h"
#include "tests/support/ink_span.h"
#include "tests/support/sample_controller_fixture.h"
#include "tests/support/scaled_clock.h"
#include "tests/support/toast_log.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// A position source of the test's choosing.
class FakeGeolocation final : public Geolocation
{
public:
    // The defaults let a request through: service on and permission granted, so a test that wants
    // a position sets only fix.
    bool enabled = true;
    LocationPermission permission = LocationPermission::WhileInUse;
    PositionFix fix;
    int openedLocationSettings = 0;
    int openedAppSettings = 0;

    bool isServiceEnabled() const override { return enabled; }
    LocationPermission checkPermission() const override { return permission; }
    // Asking changes nothing: the answer is the permission already set, so Denied stays denied
    // after the request.
    QCoro::Task<LocationPermission> requestPermission() override { co_return permission; }
    // The time limit is ignored and the task ends at once. A time-out is therefore a value put in
    // fix, not a wait.
    QCoro::Task<PositionFix> currentPosition(std::chrono::milliseconds) override { co_return fix; }
    std::optional<Position> lastKnownPosition() const override { return std::nullopt; }
    std::unique_ptr<PositionSubscription> positionUpdates(
        double, std::function<void(const Position&)>, std::function<void(const PositionError&)>) override
    {
        return nullptr;
    }
    bool openLocationSettings() override
    {
        ++openedLocationSettings;
        return false;
    }
    bool openAppSettings() override
    {
        ++openedAppSettings;
        return false;
    }
};

PositionFix positionAt(double lat, double lng, double accuracy)
{
    Position p;
    p.latitude = lat;
    p.longitude = lng;
    p.accuracyMeters = accuracy;
    p.timestamp = QDateTime::currentDateTime();
    return PositionFix{p, std::nullopt};
}

PositionFix failure(PositionErrorKind kind)
{
    return PositionFix{std::nullopt, PositionError{kind, u"no"_s}};
}

// Whether every action chip inside `root` is disabled and drawn dimmed, as while an operation runs.
bool chipsHeld(const QWidget* root)
{
    const auto chips = root->findChildren<QPushButton*>();
    // Without this a widget with no chips would count as held, since the loop below would find
    // nothing to object to.
    if (chips.isEmpty())
        return false;
    // Chips hidden inside root are passed over; isVisibleTo asks only about the path up to root,
    // so root itself need not be on screen. A visible chip passes when it is disabled, has a
    // chipText label and that text's alpha is at most 0.5; a disabled chip still drawn at alpha 1
    // fails.
    for (const QPushButton* chip : chips) {
        const QLabel* text = chip->findChild<QLabel*>(u"chipText"_s);
        if (chip->isVisibleTo(root)
            && (chip->isEnabled() || !text || text->palette().color(QPalette::WindowText).alphaF() > 0.5))
            return false;
    }
    return true;
}

// A window with the overlay and the root navigator, over a scope whose page table holds the maps
// area's pages and whose services hold the debtors map's people.
struct Shell
{
    // Declared before root, so it is destroyed after root and the pages inside it.
    ProviderScope scope;
    QWidget root;
    AppNavigator* navigator = new AppNavigator;

    explicit Shell(AppController* controller)
    {
        // Tests that need no backend pass null. Otherwise the scope gets a shared_ptr with an
        // empty owner, which points at the controller but never deletes it: the caller keeps it
        // and must let it outlive the shell.
        if (controller)
            scope.overrideWithValue(
                appStateProvider, std::shared_ptr<AppController>(std::shared_ptr<AppController>(), controller));
        AreaRegistry registry(scope.read(pageTableProvider), scope.read(serviceRegistryProvider));
        registerMaps(registry);
        if (controller)
            registry.provide<LocatedPeople>(std::make_shared<DebtorsMapPeople>(controller));
        OverlayHost::install(&root);
        auto* layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        // The empty home page is never closed, so a depth of 1 means every pushed page has gone.
        navigator->setHome(new QWidget);
        setRootNavigator(navigator);
        root.resize(420, 860);
        root.show();
        // A test macro here would only return from the constructor and let the test run on with a
        // hidden window, so the failure ends the program.
        if (!QTest::qWaitForWindowExposed(&root))
            qFatal("window not shown");
    }
    // The root navigator is a global. The body runs before the members are destroyed, so the
    // pointer is withdrawn while the navigator still exists.
    ~Shell() { setRootNavigator(nullptr); }

    // Waits until the current page is a visible T. Pages are opened by coroutines, so the page may
    // come some turns of the event loop after the click or call. On time-out found may hold a T
    // that is not visible yet, so null is returned instead.
    template <typename T> T* top(int timeoutMs = 5000)
    {
        T* found = nullptr;
        const bool up = QTest::qWaitFor(
            [&] { return (found = qobject_cast<T*>(navigator->currentPage())) && found->isVisible(); }, timeoutMs);
        return up ? found : nullptr;
    }
    // Waits for the dialog, clicks one of its buttons and waits until it has left the widget tree.
    // Returns false when either wait of 3 s runs out, so a true result means no dialog stands in
    // the way of the next step.
    bool answerDialog(bool confirm)
    {
        ConfirmDialog* dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = root.findChild<ConfirmDialog*>()) && dialog->isVisible(); }, 3000))
            return false;
        (confirm ? dialog->confirmButton() : dialog->cancelButton())->click();
        return QTest::qWaitFor([&] { return !root.findChild<ConfirmDialog*>(); }, 3000);
    }
};

} // namespace

class TestLocationScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installAppFonts();
        // Moves the cache to a test folder. Without it cleanupTestCase would delete the map_tiles
        // folder under the real cache path.
        QStandardPaths::setTestModeEnabled(true);
    }
    void cleanupTestCase()
    {
        // The tiles the screens cached go with the test.
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/map_tiles"_s).removeRecursively();
    }
    void cleanup()
    {
        // Tests register a PluginRegistry that lives on their stack, so the global pointer must
        // not survive into the next test. Qt Test calls this slot after every test function and
        // data row.
        setPluginRegistry(nullptr);
        applyLook({u"en"_s, true});
    }

    // The program's own moves (the start, a pasted place) leave the source alone; the user's drag
    // makes it "map", drops what the previous source knew, and the pin settles 80 ms after the map's
    // move-end.
    void movingTheMapMakesTheSourceMapAndSettles()
    {
        // Stretches delays by four, so the settle of 80 ms must take at least 80 x 4 = 320 ms by
        // clock.now().
        ScaledClock clock(4.0);
        const LocationDraft start{33.31, 44.36, 6.5, u"gate"_s, u"gps"_s};
        LocationPickerScreen picker(nullptr, u"Pick"_s, start);
        picker.resize(420, 800);
        picker.show();
        // The map's first placement may still be running; the source is checked once it has ended,
        // to show that this move did not touch it.
        QVERIFY(QTest::qWaitFor([&] { return !picker.map()->isMoving(); }));
        QCOMPARE(picker.source(), u"gps"_s);
        QCOMPARE(picker.draft().accuracy, std::optional<double>(6.5));
        // Connected after the start move, so the drag alone is counted: one change to true and one
        // to false make the two signals.
        QSignalSpy moving(&picker, &LocationPickerScreen::movingChanged);
        picker.map()->panBy(QPointF(40, 25));
        QCOMPARE(picker.source(), u"map"_s);
        QVERIFY(picker.moving());
        QDateTime lastMove = clock.now();
        QDateTime droppedAt;
        connect(&picker, &LocationPickerScreen::movingChanged, &picker, [&](bool m) {
            if (!m)
                droppedAt = clock.now();
        });
        QVERIFY(QTest::qWaitFor([&] { return droppedAt.isValid(); }));
        QVERIFY(lastMove.msecsTo(droppedAt) >= 320);
        QCOMPARE(moving.count(), 2);
        const LocationDraft picked = picker.draft();
        QCOMPARE(picked.source, u"map"_s);
        // The accuracy belonged to the gps fix and goes with it, while the landmark does not
        // depend on the source and stays.
        QCOMPARE(picked.accuracy, std::nullopt);
        QCOMPARE(picked.landmark, u"gate"_s);
        QCOMPARE(picked.latitude, picker.map()->centre().latitude);
        // Rules out a pan that changes the state but not the place: the 25 px of vertical drag
        // must show in the latitude.
        QVERIFY(std::abs(picked.latitude - 33.31) > 1e-5);
    }

    void pastedLinksAndCoordinates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("source");
        QTest::addColumn<double>("latitude");
        // The link is found inside other text; the pair after the @ is read and the zoom that
        // follows is not part of it.
        QTest::newRow("map link") << u"see https://www.google.com/maps/@33.3401,44.4002,17z"_s << u"link"_s << 33.3401;
        QTest::newRow("geo") << u"geo:33.29,44.31"_s << u"link"_s << 33.29;
        QTest::newRow("coordinates") << u"33.3, 44.35"_s << u"coords"_s << 33.3;
        // An empty source marks text that must be refused; the latitude is then not looked at.
        QTest::newRow("nothing") << u"my house"_s << QString() << 0.0;
        // Two well-formed numbers, but a latitude cannot exceed 90.
        QTest::newRow("out of range") << u"95, 44"_s << QString() << 0.0;
    }
    void pastedLinksAndCoordinates()
    {
        QFETCH(QString, text);
        QFETCH(QString, source);
        QFETCH(double, latitude);
        ToastLog toasts;
        Shell shell(nullptr);
        auto* shown = new LocationPickerScreen(nullptr, {}, std::nullopt);
        shell.navigator->push(shown);
        LocationPickerScreen& picker = *shown;
        QGuiApplication::clipboard()->setText(text);
        picker.useClipboard();
        if (source.isEmpty()) {
            QCOMPARE(picker.source(), u"map"_s);
            QVERIFY(toasts.has(translate("loc_link_bad"), ToastType::error));
            return;
        }
        QCOMPARE(picker.source(), source);
        // The whole pasted text is kept, in the first row with the word before the link.
        QCOMPARE(picker.sourceDetail(), text);
        QVERIFY(std::abs(picker.draft().latitude - latitude) < 1e-9);
        // A pasted place is final at once; there is no settle to wait for.
        QVERIFY(!picker.moving());
    }

    // The gps source: a fix moves the pin there with its accuracy; a failure says why with a
    // warning and opens the settings that can mend it. This desktop has no position service, so
    // without a plug-in (or with one that has no source) it is "service off".
    void theGpsSource_data()
    {
        QTest::addColumn<int>("setup"); // 0 no plug-in, 1 service off, 2 fix, 3 denied, 4 denied for ever, 5 time-out
        QTest::addColumn<QString>("toastKey");
        QTest::addColumn<int>("locationSettings");
        QTest::addColumn<int>("appSettings");
        // Without a plug-in the message is the same as with the service off, but no settings page
        // can be opened, so both counts stay 0.
        QTest::newRow("no plug-in") << 0 << u"loc_gps_off"_s << 0 << 0;
        QTest::newRow("service off") << 1 << u"loc_gps_off"_s << 1 << 0;
        QTest::newRow("fix") << 2 << u"loc_gps_ok"_s << 0 << 0;
        QTest::newRow("denied") << 3 << u"loc_gps_denied"_s << 0 << 0;
        QTest::newRow("denied for ever") << 4 << u"loc_gps_denied_forever"_s << 0 << 1;
        QTest::newRow("time-out") << 5 << u"loc_gps_timeout"_s << 0 << 0;
    }
    void theGpsSource()
    {
        QFETCH(int, setup);
        QFETCH(QString, toastKey);
        QFETCH(int, locationSettings);
        QFETCH(int, appSettings);
        PluginRegistry plugins;
        FakeGeolocation* geo = nullptr;
        if (setup > 0) {
            auto fake = std::make_unique<FakeGeolocation>();
            // Taken before the move into plugins, which then owns the fake; geo is valid as long
            // as plugins lives.
            geo = fake.get();
            geo->enabled = setup != 1;
            geo->permission = setup == 3 ? LocationPermission::Denied
                : setup == 4             ? LocationPermission::DeniedForever
                                         : LocationPermission::WhileInUse;
            // Every setup but 2 holds a time-out here, though only setup 5 should get that far: 1
            // stops at the service check, 3 and 4 at the permission. Were one of these checks
            // passed over, the time-out message would show and the row would fail.
            geo->fix = setup == 2 ? positionAt(33.35, 44.42, 8.25) : failure(PositionErrorKind::Timeout);
            plugins.add(std::move(fake));
        }
        setPluginRegistry(&plugins);
        ToastLog toasts;
        Shell shell(nullptr);
        auto* shown = new LocationPickerScreen(nullptr, {}, std::nullopt);
        shell.navigator->push(shown);
        LocationPickerScreen& picker = *shown;
        QCoro::waitFor(picker.locateMe());
        QVERIFY2(toasts.has(translate(toastKey)), qPrintable(toasts.lastText()));
        if (setup == 2) {
            QCOMPARE(picker.source(), u"gps"_s);
            QCOMPARE(picker.draft().accuracy, std::optional<double>(8.25));
            QVERIFY(std::abs(picker.draft().latitude - 33.35) < 1e-9);
        } else {
            QCOMPARE(picker.source(), u"map"_s);
            QVERIFY(toasts.has(translate(toastKey), ToastType::warning));
        }
        QCOMPARE(geo ? geo->openedLocationSettings : 0, locationSettings);
        QCOMPARE(geo ? geo->openedAppSettings : 0, appSettings);
    }

    // The section of the edit form: its busy ring shows exactly while it loads and the header
    // keeps its height; then, by moving the map in the picker, a place is set and saved; the
    // debtors map shows him; his page opened from it deletes the place.
    void pickByMovingTheMapSeeOnTheDebtorsMapAndDelete()
    {
        SampleControllerFixture f;
        QVERIFY(QTest::qWaitFor([&] { return !debtsOf(f.controller->registry()).state().debts.isEmpty(); }, 10000));
        // A debtor without a place yet.
        QString username;
        for (const Debtor& d : debtsOf(f.controller->registry()).state().debts) {
            // The debt must be above 0 because the debtors map is later checked to show him with
            // one, and he must have no place because the section is to start empty.
            const sample::Subscriber* s = f.sample.world().subscriber(1, d.username);
            if (s && !s->location && d.totalDebtFull > 0) {
                username = d.username;
                break;
            }
        }
        QVERIFY(!username.isEmpty());
        Shell shell(f.controller.get());

        auto* section = new SubscriberLocationSection(
            *f.controller, SubscriberLocationRequest{u"1"_s, username, username, {}, std::nullopt, std::nullopt});
        // Measured while the ring shows and compared after loading, so a ring that makes the
        // header taller or shorter fails.
        const int headerHeight = section->header()->sizeHint().height();
        QVERIFY(section->busy());
        // The section is not on screen yet, so isVisible() would be false in any case; isHidden()
        // tells whether the ring itself was hidden.
        QVERIFY(!section->busyRing()->isHidden());
        shell.navigator->push(section);
        QVERIFY(QTest::qWaitFor([&] { return !section->busy(); }, 5000));
        QVERIFY(section->busyRing()->isHidden());
        QCOMPARE(section->header()->sizeHint().height(), headerHeight);
        QCOMPARE(section->location(), std::nullopt);

        // setOrMove goes on only when the picker closes, so it is started and left running;
        // waiting for it here would block the steps that answer the picker.
        detach(section->setOrMove());
        LocationPickerScreen* picker = shell.top<LocationPickerScreen>();
        QVERIFY(picker);
        picker->map()->panBy(QPointF(-60, 30));
        // The draft is read after the settle, so it is the same place that the confirm button
        // hands over.
        QVERIFY(QTest::qWaitFor([&] { return !picker->moving(); }));
        const LocationDraft picked = picker->draft();
        QCOMPARE(picked.source, u"map"_s);
        // While the save runs the section's chips stand disabled and dimmed.
        std::optional<bool> heldWhileSaving;
        // Sampled inside the signal, at the moment the save begins. Connected after the first
        // load, so that load is not counted, and an empty optional would mean the section never
        // became busy.
        connect(section, &SubscriberLocationSection::busyChanged, section, [&](bool busy) {
            if (busy)
                heldWhileSaving = chipsHeld(section);
        });
        picker->findChild<QAbstractButton*>(u"pickerConfirm"_s)->click();
        QVERIFY(QTest::qWaitFor([&] { return section->location().has_value() && !section->busy(); }, 5000));
        QCOMPARE(heldWhileSaving, std::optional<bool>(true));
        QVERIFY(section->findChild<QPushButton*>(u"sectionMove"_s)->isEnabled());
        const sample::Subscriber* stored = f.sample.world().subscriber(1, username);
        QVERIFY(stored->location);
        // Compared with the backend's own record. 1e-7 of a degree of latitude is about 1 cm,
        // which leaves room for rounding on the way there.
        QVERIFY(std::abs(stored->location->latitude - picked.latitude) < 1e-7);
        QCOMPARE(stored->location->source, u"map"_s);
        QVERIFY(orvex::locatedOf(f.controller->registry()).located()
            && orvex::locatedOf(f.controller->registry()).located()->usernames.contains(username));

        // The debtors map, highest first, has him with his debt.
        auto* map = new LocationsMapScreen(*f.controller, findService<LocatedPeople>().get());
        shell.navigator->push(map);
        QVERIFY(QTest::qWaitFor([&] { return !map->loading() && !map->view().located.isEmpty(); }, 5000));
        const auto& located = map->view().located;
        const auto him = std::find_if(
            located.cbegin(), located.cend(), [&](const MapEntry& e) { return e.person.username == username; });
        QVERIFY(him != located.cend());
        QVERIFY(him->person.debt.value_or(0) > 0);
        for (qsizetype i = 1; i < located.size(); ++i)
            QVERIFY(located[i - 1].person.debt.value_or(0) >= located[i].person.debt.value_or(0));
        QCOMPARE(map->map()->pins().size(), located.size());
        // The query stays set for the rest of the test, so from here the view is about him alone.
        map->setQuery(username);
        QCOMPARE(map->view().located.size(), 1);

        // His page, from the map: delete the place; the page closes and the map no longer has him.
        detach(map->openEntry(username));
        LocationDetailScreen* page = shell.top<LocationDetailScreen>();
        QVERIFY(page);
        QVERIFY(page->target());
        detach(page->deleteLocation());
        QVERIFY(shell.answerDialog(true));
        QVERIFY(QTest::qWaitFor([&] { return shell.navigator->currentPage() == map; }, 5000));
        QVERIFY(!f.sample.world().subscriber(1, username)->location);
        QVERIFY(!orvex::locatedOf(f.controller->registry()).located()->usernames.contains(username));
        QVERIFY(QTest::qWaitFor([&] { return !map->loading() && map->view().located.isEmpty(); }, 5000));
        // Still under the query: he has moved from the located entries to the count of those
        // without a place.
        QCOMPARE(map->view().withoutPlace, 1);
    }
    // The sheet a debtor's card opens: his place with his debt, and a move from it that comes once
    // the sheet has gone and completes with true; without a place it offers to set one.
    void theLocationSheetMovesHisPlace()
    {
        SampleControllerFixture f;
        QVERIFY(QTest::qWaitFor([&] { return !debtsOf(f.controller->registry()).state().debts.isEmpty(); }, 10000));
        const sample::Subscriber* located = nullptr;
        const sample::Subscriber* unlocated = nullptr;
        // Runs on past the first hit, as one debtor of each kind is needed; the null checks keep
        // the first of each.
        for (const Debtor& d : debtsOf(f.controller->registry()).state().debts) {
            const sample::Subscriber* s = f.sample.world().subscriber(1, d.username);
            if (s && s->location && !located)
                located = s;
            if (s && !s->location && !unlocated)
                unlocated = s;
        }
        QVERIFY(located && unlocated);
        Shell shell(f.controller.get());

        std::optional<bool> moved;
        const auto open = [&](const sample::Subscriber* who) {
            // Cleared first, so a wait on moved cannot be met by the answer of the sheet before.
            moved.reset();
            auto showing = showSubscriberLocationSheet(
                shell.navigator, *f.controller, who->name, who->phone, u"1"_s, who->username, 25000);
            // The lambda is a coroutine that outlives this statement. It has no captures, since
            // they would die with the lambda object; task is moved and out is bound as parameters,
            // which the coroutine frame keeps. moved is declared outside open, so the reference
            // stays good until the sheet answers.
            detach([](QCoro::Task<bool> task, std::optional<bool>& out) -> QCoro::Task<> { out = co_await task; }(
                                                                            std::move(showing), moved));
        };
        open(unlocated);
        QWidget* sheet = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                sheet = shell.root.findChild<QWidget*>(u"subscriberLocationSheet"_s);
                return sheet && sheet->findChild<QPushButton*>(u"sheetSet"_s);
            },
            5000));
        QVERIFY(sheet->findChild<QLabel*>(u"sheetSubtitle"_s)->text().contains(u"25,000"_s));
        QVERIFY(!sheet->findChild<QWidget*>(u"sheetPreview"_s));
        QVERIFY(closeRoute(sheet));
        QVERIFY(QTest::qWaitFor([&] { return moved.has_value(); }, 5000));
        QCOMPARE(*moved, false);

        open(located);
        QPushButton* move = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                sheet = shell.root.findChild<QWidget*>(u"subscriberLocationSheet"_s);
                return sheet && (move = sheet->findChild<QPushButton*>(u"sheetMove"_s)) != nullptr;
            },
            5000));
        QVERIFY(sheet->findChild<QWidget*>(u"sheetPreview"_s));
        QCOMPARE(sheet->findChild<QLabel*>(u"sheetCoordinates"_s)->text(),
            u"%1, %2"_s.arg(located->location->latitude, 0, 'f', 6).arg(located->location->longitude, 0, 'f', 6));
        move->click();
        LocationPickerScreen* picker = shell.top<LocationPickerScreen>();
        QVERIFY(picker);
        QVERIFY(QTest::qWaitFor([&] { return !shell.root.findChild<QWidget*>(u"subscriberLocationSheet"_s); }, 5000));
        picker->map()->panBy(QPointF(50, -20));
        QVERIFY(QTest::qWaitFor([&] { return !picker->moving(); }));
        const LocationDraft picked = picker->draft();
        picker->findChild<QAbstractButton*>(u"pickerConfirm"_s)->click();
        QVERIFY(QTest::qWaitFor([&] { return moved.has_value(); }, 5000));
        QCOMPARE(*moved, true);
        QVERIFY(
            std::abs(f.sample.world().subscriber(1, located->username)->location->latitude - picked.latitude) < 1e-7);
    }

    // Every screen in the four looks (Arabic right to left and English, light and dark) over the
    // sample backend's labelled tiles: each builds and shows its content; pictures for review when
    // ORVEX_SHOTS_DIR names a folder.
    void theScreensInEveryLook()
    {
        SampleControllerFixture f;
        DeploymentSettings settings = deploymentSettings();
        // Set before this test builds its screens, so their maps ask the sample backend for tiles
        // and not a public server. {z}, {x} and {y} are the zoom level, column and row of a tile.
        settings.mapTileUrl = f.sample.baseUrl() + u"sample-tiles/{z}/{x}/{y}.png"_s;
        settings.mapSatelliteTileUrl = f.sample.baseUrl() + u"sample-tiles/satellite/{z}/{x}/{y}.png"_s;
        settings.mapAttribution = u"Sample tiles"_s;
        overrideDeploymentSettingsForTests(settings);
        QVERIFY(QTest::qWaitFor([&] { return !debtsOf(f.controller->registry()).state().debts.isEmpty(); }, 10000));
        PluginRegistry plugins;
        auto geo = std::make_unique<FakeGeolocation>();
        geo->fix = positionAt(33.3052, 44.3561, 9);
        plugins.add(std::move(geo));
        setPluginRegistry(&plugins);
        // One shell serves all looks, so every page pushed in a pass has to be closed in it.
        Shell shell(f.controller.get());
        // A located debtor for the location page.
        const sample::Subscriber* located = nullptr;
        for (const Debtor& d : debtsOf(f.controller->registry()).state().debts) {
            const sample::Subscriber* s = f.sample.world().subscriber(1, d.username);
            if (s && s->location) {
                located = s;
                break;
            }
        }
        QVERIFY(located);
        for (const Look& look : kLooks) {
            applyLook(look);
            shell.root.setLayoutDirection(textDirectionOf(look.language));

            SubscriberLocationRequest request{
                u"1"_s, located->username, located->name, located->phone, 45000, std::nullopt};
            auto* section = new SubscriberLocationSection(*f.controller, request);
            auto* form = new QWidget;
            auto* column = new QVBoxLayout(form);
            column->addWidget(section);
            column->addStretch(1);
            shell.navigator->push(form);
            QVERIFY(QTest::qWaitFor([&] { return section->location().has_value() && !section->busy(); }, 5000));
            // The coordinates read left to right and stand at the start side of the language.
            QLabel* coordinates = section->findChild<QLabel*>(u"sectionCoordinates"_s);
            // The label gets its width from a later layout pass; measuring before it would put the
            // ink in the wrong columns.
            QVERIFY(QTest::qWaitFor([&] { return coordinates->width() > 200; }, 5000));
            QCOMPARE(coordinates->layoutDirection(), Qt::LeftToRight);
            const auto ink
                = inkColumns(coordinates->grab().toImage(), coordinates->palette().color(QPalette::WindowText), {}, 90);
            QVERIFY(ink);
            // ink holds the first and last drawn columns. The start side is the right edge in
            // Arabic: with a width of 300 and ink up to column 297 the gap is 300 - 1 - 297 = 2.
            // In English it is the first column itself.
            const int gap = look.language == u"ar" ? coordinates->width() - 1 - ink->second : ink->first;
            QVERIFY2(gap <= 4, qPrintable(u"%1 px from the start side"_s.arg(gap)));
            shoot(&shell.root, u"location_section_"_s + look.suffix());
            closeRoute(form);

            detach(showSubscriberLocationSheet(
                shell.navigator, *f.controller, located->name, located->phone, u"1"_s, located->username, 45000));
            QWidget* sheet = nullptr;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    sheet = shell.root.findChild<QWidget*>(u"subscriberLocationSheet"_s);
                    return sheet && sheet->findChild<QPushButton*>(u"sheetMove"_s);
                },
                5000));
            shoot(&shell.root, u"location_sheet_"_s + look.suffix());
            QVERIFY(closeRoute(sheet));
            // The sheet is found by its name, so the old one must be gone before the next pass
            // looks for it.
            QVERIFY(
                QTest::qWaitFor([&] { return !shell.root.findChild<QWidget*>(u"subscriberLocationSheet"_s); }, 5000));

            auto* page = new LocationDetailScreen(*f.controller, request);
            shell.navigator->push(page);
            // The road needs both ends: his place as the target and the user's position, which
            // comes from the fake fix.
            QVERIFY(QTest::qWaitFor([&] { return page->target() && page->userPosition(); }, 5000));
            // Started and not awaited: the test handles no events before the next check, so it
            // sees the request still under way.
            detach(page->showRoad());
            // The way is asked: the chips wait for it.
            QVERIFY(chipsHeld(page));
            QVERIFY(QTest::qWaitFor([&] { return page->road().has_value(); }, 5000));
            QVERIFY(page->findChild<QPushButton*>(u"detailMove"_s)->isEnabled());
            // More than a straight line between the two ends, which would have two points.
            QVERIFY(page->road()->points.size() > 3);
            shoot(&shell.root, u"location_page_route_"_s + look.suffix());
            page->leave();

            auto* map = new LocationsMapScreen(*f.controller, findService<LocatedPeople>().get());
            shell.navigator->push(map);
            QVERIFY(QTest::qWaitFor([&] { return !map->loading() && !map->view().located.isEmpty(); }, 5000));
            shoot(&shell.root, u"debtors_map_"_s + look.suffix());
            map->setMode(LocationsMapScreen::Mode::all);
            QVERIFY(QTest::qWaitFor([&] { return !map->loading() && map->view().located.size() > 0; }, 10000));
            shoot(&shell.root, u"all_subscribers_map_"_s + look.suffix());
            closeRoute(map);

            auto* picker = new LocationPickerScreen(&f.controller->store(), translate("loc_title_pick"), std::nullopt);
            shell.navigator->push(picker);
            QVERIFY(picker->stage()->satelliteSwitch());
            QVERIFY(picker->map()->tileSource());
            shoot(&shell.root, u"picker_map_"_s + look.suffix());
            QGuiApplication::clipboard()->setText(u"https://maps.google.com/?q=33.3301,44.3802"_s);
            picker->useClipboard();
            QCOMPARE(picker->source(), u"link"_s);
            shoot(&shell.root, u"picker_link_"_s + look.suffix());
            // setText only fills the field; applyPasted does the work with the same text, so the
            // picture shows the text together with its place.
            picker->findChild<QLineEdit*>()->setText(u"33.3, 44.35"_s);
            QVERIFY(picker->applyPasted(u"33.3, 44.35"_s));
            shoot(&shell.root, u"picker_coords_"_s + look.suffix());
            closeRoute(picker);

            // Closing is not awaited page by page above; here every page must have gone before the
            // next look starts.
            QVERIFY(QTest::qWaitFor([&] { return shell.navigator->depth() == 1; }, 5000));
        }
    }
};

QTEST_MAIN(TestLocationScreens)
#include "tst_location_screens.moc"
