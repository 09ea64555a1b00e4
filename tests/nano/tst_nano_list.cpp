// The own subscribers list with its cards' Nano tiles against a backend on 127.0.0.1: the common
// login is read, the router's snapshot is focused, the cards in view are read and tapped; the
// session's notifier and login go with the signed-in user.

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/area_registry.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/nano/nano_api.h"
#include "app/nano/nano_session.h"
#include "app/nano/nano_sheet_request.h"
#include "app/nano/ui/nano_registration.h"
#include "app/nano/ui/nano_routes.h"
#include "app/nano/ui/nano_signal_badge.h"
#include "app/session/app_state_provider.h"
#include "app/session/local_store.h"
#include "app/subscribers/ui/subscriber_card.h"
#include "app/subscribers/ui/subscriber_list_viewport.h"
#include "app/subscribers/ui/subscribers_list_screen.h"
#include "tests/controller/controller_fixture.h"

#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

// A POST carries its action as a form field and a GET in the query. The test is for null, not
// empty, so a field that is present but empty does not fall through to the query.
QString actionOf(const RecordedRequest& r)
{
    const QString field = r.field(u"action"_s);
    return field.isNull() ? r.queryValue(u"action"_s) : field;
}

SessionUser manager()
{
    SessionUser u;
    u.id = u"1"_s;
    u.username = u"manager"_s;
    u.role = u"admin"_s;
    return u;
}

} // namespace

// The first test drives the real list screen with recorded routes in place of sheets; the second
// opens the real sheets over a bare page. Both set the root navigator and must clear it before
// their widgets go.
class TestNanoList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fonts and language are set once, before any widget of either test is built.
        installAppFonts();
        LanguageScope::current().setCode(u"en"_s);
    }

    void cardsShowTheirRadios()
    {
        ControllerFixture f;
        // The three rows cover the cases the tiles tell apart: online with a caller id, online
        // without one, and offline with a caller id but no active address.
        f.backend.setDefault(u"orvex-api/reseller/users.php"_s,
            FakeReply::success(
                js("{'view':'users','total':3,'users':["
                   "{'username':'ali','is_online':true,'active_address':'10.7.0.2','caller_id':'4C:5E:0C:AA:BB:CC'},"
                   "{'username':'omar','is_online':true,'active_address':'10.7.0.3'},"
                   "{'username':'zaid','is_online':false,'caller_id':'11:22:33:44:55:66'}]}")));
        // Returning nullopt leaves other paths to the backend's remaining replies, such as the
        // users list above. A Nano action not listed here gets a 400 instead of passing unnoticed.
        f.backend.setResponder([](const RecordedRequest& r) -> std::optional<FakeReply> {
            if (r.path != NanoApi::kPath)
                return std::nullopt;
            const QString action = actionOf(r);
            if (action == u"settings"_s)
                return FakeReply::success(js("{'username':'ubnt','password':'secret','mode':'nano'}"));
            // The snapshot holds no readings, so whatever the tiles show must come from the
            // separate reading requests.
            if (action == u"cached"_s)
                return FakeReply::success(js("{'logins':{'tplink':{'set':true}}}"));
            if (action == u"reading"_s && r.field(u"ip"_s) == u"10.7.0.2"_s)
                return FakeReply::success(js("{'status':'online','signal_dbm':-58,'ccq_pct':95,'ether_mbps':100}"));
            if (action == u"reading"_s)
                return FakeReply::success(js("{'status':'auth_error'}"));
            return FakeReply::failure(u"unexpected"_s, 400);
        });
        AppController& controller = f.start(u"tok"_s, u"7"_s, manager());
        // The session receives a function that fetches the client, not the client itself. It
        // refers to the controller, which the fixture declared above keeps alive for longer.
        NanoReadingsSession readings([&controller] { return controller.client(); });
        NanoSettingsHolder settings;

        // The sheets a tapped card opens, recorded with the request their route carries.
        ProviderScope scope;
        QString openedRoute;
        std::optional<NanoSheetRequest> request;
        // The route is captured by value because the loop variable is gone by the time a tap calls
        // the function; the recording variables are captured by reference.
        for (QLatin1StringView route : {routes::nanoPanel, routes::nanoSetup}) {
            scope.read(pageTableProvider)
                .add(QString(route), [&, route](ProviderScope&, const std::any& argument) -> QWidget* {
                    openedRoute = route;
                    // The pointer form of any_cast gives null for an argument of another type
                    // instead of throwing, so a wrong argument shows up as an empty request.
                    const auto* carried = std::any_cast<NanoSheetRequest>(&argument);
                    request = carried ? std::optional(*carried) : std::nullopt;
                    return nullptr;
                });
        }

        // Declared after readings and settings, so it is destroyed before them: the screen inside
        // holds plain pointers to both.
        QWidget root;
        OverlayHost::install(&root);
        auto* layout = new QVBoxLayout(&root);
        auto* navigator = new AppNavigator;
        layout->addWidget(navigator);
        auto* screen = new SubscribersListScreen(controller, u"users"_s);
        screen->setNano(&readings, &settings);
        navigator->setHome(screen);
        setRootNavigator(navigator);
        // The list has cards only for what is in view, so the window needs a size and must be
        // shown before three live cards can be expected.
        root.resize(420, 800);
        root.show();

        QVERIFY(QTest::qWaitFor([&] { return settings.value().has_value(); }));
        QCOMPARE(settings.value()->username, u"ubnt"_s);
        QVERIFY(QTest::qWaitFor([&] { return screen->listView()->liveCardCount() == 3; }));
        // Looks the card up again on each call instead of keeping a pointer, since the list may
        // rebuild its cards while the test waits.
        const auto badgeOf = [&](int row) { return screen->listView()->cardAt(row)->nanoBadge(); };
        // The two readings end independently, so the wait is for both results together: numbers
        // for ali, a refused login for omar.
        QVERIFY(QTest::qWaitFor([&] {
            return badgeOf(0)->content().kind == NanoTileContent::Kind::metrics && badgeOf(1)->content().authError;
        }));
        QCOMPARE(badgeOf(0)->content().lines.first().value, u"-58"_s);
        // Offline, the login dialling on the radio: nothing to read.
        QVERIFY(!badgeOf(2)->target());
        QVERIFY(badgeOf(2)->content().faded);
        // Each match adds 1. Three cards on one router must share a single snapshot request, made
        // for the router the session was started with.
        int cached = 0;
        for (const RecordedRequest& r : f.backend.requestsTo(NanoApi::kPath))
            cached += actionOf(r) == u"cached"_s && r.queryValue(u"router_id"_s) == u"7"_s;
        QCOMPARE(cached, 1);

        // A reading with a signal opens the panel, a refused one the setup; both know whom for.
        QTest::mouseClick(badgeOf(0), Qt::LeftButton);
        QCOMPARE(openedRoute, QString(routes::nanoPanel));
        QVERIFY(request);
        QCOMPARE(request->username, u"ali"_s);
        QCOMPARE(request->callerId, u"4C:5E:0C:AA:BB:CC"_s);
        // The key is built from scope, kind and address, so the active address in the users reply
        // decides which reading the tile shows.
        QCOMPARE(request->target->key(), u"orvex|ip|10.7.0.2"_s);
        QVERIFY(request->reading && request->reading->isOnline());
        QVERIFY(nanoHasSignal(readings.notifier(), request->target));
        // The refused login did store a result, but one without a signal, and that is what sends
        // omar's tap to the setup and not to the panel.
        QVERIFY(!nanoHasSignal(readings.notifier(), NanoTarget{u"orvex"_s, u"10.7.0.3"_s, u"7"_s, u"omar"_s}));
        // Offline, the setup knows no caller id (the last session's is no address of his now).
        screen->openNanoSheet(screen->listView()->cardAt(2)->subscriber());
        QCOMPARE(openedRoute, QString(routes::nanoSetup));
        QCOMPARE(request->username, u"zaid"_s);
        // The users reply does hold a caller id for zaid; it must be left out because he is
        // offline.
        QCOMPARE(request->callerId, QString());
        // A card whose subscriber left the view opens nothing.
        openedRoute.clear();
        Subscriber gone;
        gone.username = u"gone"_s;
        // The recorded route was cleared just before, so an empty value afterwards can only come
        // from this call. The name is in no row of the list.
        screen->openNanoSheet(gone);
        QVERIFY(openedRoute.isEmpty());

        // Another user: a fresh notifier, the tiles bound to it, the login forgotten.
        QPointer<NanoReadingsNotifier> before = &readings.notifier();
        QSignalSpy replaced(&readings, &NanoReadingsSession::replaced);
        // Following user 1 and then user 2 replaces the notifier once, not twice, as the spy
        // confirms. The QPointer turns null when the old notifier is destroyed, so it also shows
        // that the old one is not kept.
        readings.followUserId(u"1"_s);
        settings.followUserId(u"1"_s);
        readings.followUserId(u"2"_s);
        settings.followUserId(u"2"_s);
        QCOMPARE(replaced.size(), 1);
        QVERIFY(!settings.value());
        QVERIFY(!before);
        QVERIFY(!readings.notifier().readingFor(u"orvex|ip|10.7.0.2"_s));
        // The navigator dies with the root widget at the end of this function, so the global
        // pointer to it is cleared first.
        setRootNavigator(nullptr);
    }

    // The panel, the setup and the discovery open by route as sheets over the page that asked for
    // them; the back action closes them and the page stays where it was.
    void routesOpenSheetsOverThePage_data()
    {
        // The column names must match the QFETCH calls below. The screen column holds full class
        // names with their namespace, as Qt's meta-object system spells them, because the test
        // compares them through inherits().
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("screen");
        QTest::newRow("panel") << QString(routes::nanoPanel) << QByteArray("orvex::NanoPanel");
        QTest::newRow("setup") << QString(routes::nanoSetup) << QByteArray("orvex::NanoSetupSheet");
        QTest::newRow("discovery") << QString(nano_routes::nanoDiscover) << QByteArray("orvex::NanoDiscoverSheet");
    }
    void routesOpenSheetsOverThePage()
    {
        QFETCH(QString, route);
        QFETCH(QByteArray, screen);
        ControllerFixture f;
        AppController& controller = f.start(u"tok"_s, u"7"_s, manager());
        ProviderScope scope;
        scope.overrideWithValue(localStoreProvider, f.store);
        // The shared_ptr is built from an empty owner and a raw pointer, so it refers to the
        // controller without owning it; the fixture remains the one that destroys it.
        scope.overrideWithValue(
            appStateProvider, std::shared_ptr<AppController>(std::shared_ptr<AppController>(), &controller));
        registerNano(scope.read(areaRegistryProvider));
        QWidget root;
        auto* layout = new QVBoxLayout(&root);
        auto* navigator = new AppNavigator;
        layout->addWidget(navigator);
        // A bare widget is enough here: the test asks only that the page stays visible and remains
        // the one page in the navigator.
        auto* list = new QWidget;
        navigator->setHome(list);
        setRootNavigator(navigator);
        OverlayHost::install(&root);
        root.resize(420, 800);
        root.show();

        NanoSheetRequest request;
        request.scope = u"orvex"_s;
        request.routerId = u"7"_s;
        request.username = u"ali"_s;
        request.displayName = u"Ali"_s;
        request.target = NanoTarget{u"orvex"_s, u"10.7.0.2"_s, u"7"_s, u"ali"_s};
        pushPageOrPlaceholder(route, u"نانو"_s, u"Nano"_s, request);
        // A route that is closing can still be among the entries while it leaves, so it is passed
        // over; null means no sheet is open.
        const auto openRoute = [&]() -> ModalRoute* {
            for (OverlayEntry* entry : OverlayHost::of(&root)->entries(OverlayLayer::modal))
                if (auto* r = qobject_cast<ModalRoute*>(entry); r && !r->isClosing())
                    return r;
            return nullptr;
        };
        ModalRoute* sheet = openRoute();
        QVERIFY(sheet);
        QCOMPARE(sheet->kind(), ModalRoute::Kind::sheet);
        // The search goes through the whole tree below the content, so the sheet may wrap the
        // screen in further widgets.
        const QList<QWidget*> inside = sheet->content()->findChildren<QWidget*>();
        QVERIFY(std::any_of(inside.cbegin(), inside.cend(), [&](QWidget* w) { return w->inherits(screen); }));
        // A depth of 1 shows that the sheet lies in the overlay and was not pushed as a page over
        // the list.
        QCOMPARE(navigator->depth(), 1);
        QVERIFY(list->isVisible());

        QVERIFY(OverlayHost::of(&root)->handleBack());
        // The back action is accepted at once, but the entry may leave the overlay later, hence
        // the wait.
        QVERIFY(QTest::qWaitFor([&] { return OverlayHost::of(&root)->entries(OverlayLayer::modal).isEmpty(); }));
        QCOMPARE(navigator->depth(), 1);
        setRootNavigator(nullptr);
    }
};

// Real widgets are shown and clicked, so this test needs the full application that QTEST_MAIN
// creates.
QTEST_MAIN(TestNanoList)
#include "tst_nano_list.moc"
