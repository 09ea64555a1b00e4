// The own system's shell over a signed-in controller and a real HTTP backend on 127.0.0.1: which
// tab, app bar and buttons show, the view and add-user sheets, the dashboard tab's states and
// counters, the menu's entries, and the pending operations page.

#include "app/admin/announcement_feed.h"
#include "app/admin/ui/admin_registration.h"
#include "app/base/bidi_text.h"
#include "app/base/texts.h"
#include "app/devices/devices_view.h"
#include "app/devices/ui/devices_header.h"
#include "app/devices/ui/devices_registration.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/area_registry.h"
#include "app/kit/elided_label.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/page_table.h"
#include "app/kit/placeholder_page.h"
#include "app/kit/shell_nav_controls.h"
#include "app/kit/shell_page_stack.h"
#include "app/kit/shell_pieces.h"
#include "app/net/backend_client.h"
#include "app/net/session_context.h"
#include "app/net/session_registry.h"
#include "app/session/app_state_provider.h"
#include "app/session/system_providers.h"
#include "app/shell/area_registration.h"
#include "app/shell/own_shell.h"
#include "app/shell/pending_operations_page.h"
#include "app/shell/shell_menu_sheet.h"
#include "app/shell/shell_routes.h"
#include "app/subscribers/dashboard_ring.h"
#include "app/subscribers/ui/dashboard_actions.h"
#include "app/subscribers/ui/reseller_tab_page.h"
#include "app/subscribers/ui/subscribers_registration.h"
#include "app/subscribers/ui/subscribers_routes.h"
#include "tests/controller/controller_fixture.h"
#include "tests/support/app_controller_test.h"
#include "tests/support/ink_span.h"
#include "tests/support/navigator_root.h"
#include "tests/support/own_frame_tabs.h"
#include "tests/support/shell_areas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace orvex;
using namespace orvex::test;

namespace {

const QString kDashboard = u"orvex-api/reseller/dashboard.php"_s;

SessionUser userOf(const QString& role, QMap<QString, bool> permissions = {})
{
    SessionUser u;
    u.id = u"15"_s;
    u.username = u"boss"_s;
    u.role = role;
    u.lang = u"en"_s;
    u.permissions = std::move(permissions);
    return u;
}

JsonValue dashboardJson(int expiring = 7)
{
    JsonObject data;
    data["router"] = js("{'id':'r1','name':'Tower A','ip_address':'10.0.0.1','monitor_interface':'ether1'}");
    data["stats"] = js("{'total':120,'all_except_expired':100,'total_active':90,'online':40,'offline':60,"
                       "'expired':20,'online_ratio':0.4}");
    JsonArray soon;
    for (int i = 0; i < expiring; ++i) {
        JsonObject s;
        s["username"] = jsonString(u"user%1"_s.arg(i));
        soon.push_back(s);
    }
    data["expiring_soon"] = soon;
    data["recently_expired"] = JsonArray{};
    return data;
}

// A signed-in session on router r1, a window with the root navigator and an overlay, and a
// provider scope whose table holds the subscriber pages over this controller.
struct Shell
{
    ControllerFixture f;
    AppController* c = nullptr;
    ProviderScope scope;
    QWidget root;
    AppNavigator* navigator = nullptr;

    explicit Shell(const SessionUser& user, AppTab tab = AppTab::reseller, QList<PendingOperation> outbox = {})
    {
        f.store->saveOutbox(outbox);
        f.backend.setDefault(u"orvex-api/auth/me.php"_s, FakeReply::failure(u"busy"_s, 500));
        f.backend.setDefault(kDashboard, FakeReply::success(dashboardJson()));
        f.backend.setDefault(u"orvex-api/debts/list.php"_s, FakeReply::success(debtsJson(u"r1"_s, {})));
        f.store->saveLastTab(enumName(tab));
        c = &f.start(u"tok"_s, u"r1"_s, user);
        scope.overrideWithValue(localStoreProvider, f.store);
        scope.overrideWithValue(appStateProvider, std::shared_ptr<AppController>(std::shared_ptr<AppController>(), c));
        AreaRegistry& registry = scope.read(areaRegistryProvider);
        registerOwnFrameWithoutDebts(registry);
        navigator = fillRootWithNavigator(root);
    }
    ~Shell()
    {
        setRootNavigator(nullptr);
        delete navigator;
    }

    OwnShell* showShell()
    {
        auto* shell = qobject_cast<OwnShell*>(scope.read(pageTableProvider).build(shell_routes::ownSystemShell, scope));
        navigator->setHome(shell);
        root.show();
        return shell;
    }

    template <typename T> T* modal() const
    {
        for (OverlayEntry* entry : OverlayHost::of(&root)->entries(OverlayLayer::modal))
            if (auto* route = qobject_cast<ModalRoute*>(entry); route && !route->isClosing())
                if (auto* content = route->content()->findChild<T*>())
                    return content;
        return nullptr;
    }
};

void click(QWidget* w)
{
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

} // namespace

class TestOwnShell : public QObject
{
    Q_OBJECT
private slots:
    void init() { LanguageScope::current().setCode(u"en"_s); }

    void menuEntriesFollowRoleRightsAndRouters_data()
    {
        QTest::addColumn<bool>("collector");
        QTest::addColumn<bool>("logs");
        QTest::addColumn<int>("routers");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("manager") << false << false << 1
                                 << QStringList{u"whatsapp_setup"_s, u"agent_tools"_s, u"router_logs"_s,
                                        u"operations_log"_s, u"app_settings"_s, u"routers"_s, u"change_system"_s};
        QTest::newRow("collector, one router, no logs") << true << false << 1 << QStringList{u"change_system"_s};
        QTest::newRow("collector with logs and two routers")
            << true << true << 2 << QStringList{u"operations_log"_s, u"routers"_s, u"change_system"_s};
    }
    void menuEntriesFollowRoleRightsAndRouters()
    {
        QFETCH(bool, collector);
        QFETCH(bool, logs);
        QFETCH(int, routers);
        QFETCH(QStringList, keys);
        // Each area registers its entries; the shell orders them and keeps the system change.
        ProviderScope scope;
        AreaRegistry& registry = scope.read(areaRegistryProvider);
        registerAreas(registry);
        const QList<MenuEntry> entries = registry.menuOf(QString(kOwnSystem), MenuAudience{collector, logs, routers});
        ShellMenuSheet sheet(u"en"_s, entries, u"v2.4.0"_s);
        QCOMPARE(sheet.keys(), keys);
    }

    // The menu's version line carries the build number the host gives the program.
    void menuShowsTheVersionWithItsBuildNumber()
    {
        const QString version = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(u"2.4.0"_s);
        qApp->setProperty("orvexBuild", u"31"_s);
        Shell s(userOf(u"admin"_s));
        s.showShell();
        QWidget* menu = s.root.findChild<QWidget*>(u"shell.menu"_s);
        click(menu);
        ShellMenuSheet* sheet = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (sheet = s.modal<ShellMenuSheet>()) != nullptr; }));
        const auto* line = sheet->findChild<QLabel*>(u"versionLabel"_s);
        QCoreApplication::setApplicationVersion(version);
        qApp->setProperty("orvexBuild", QVariant());
        QVERIFY(line);
        QCOMPARE(line->text(), u"v2.4.0 (31)"_s);
    }

    // A tap on an entry runs what its registration says: the system change goes back to the choice.
    void menuEntryRunsWhatItWasRegisteredWith()
    {
        Shell s(userOf(u"admin"_s));
        s.showShell();
        ManagementSystemNotifier& systems = s.scope.read(managementSystemProvider);
        await(systems.choose(ManagementSystem::orvex));
        QCOMPARE(systems.state(), std::optional(ManagementSystem::orvex));
        click(s.root.findChild<QWidget*>(u"shell.menu"_s));
        ShellMenuSheet* sheet = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (sheet = s.modal<ShellMenuSheet>()) != nullptr; }));
        click(sheet->findChild<QWidget*>(u"menu_change_system"_s));
        QTRY_VERIFY(!systems.state());
    }

    // The label stands beside its icon on the start side, in both directions (the application's
    // direction is turned too, as a language change does).
    void menuLabelStandsBesideItsIcon_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("ar") << u"ar"_s;
        QTest::newRow("en") << u"en"_s;
    }
    void menuLabelStandsBesideItsIcon()
    {
        QFETCH(QString, language);
        const Qt::LayoutDirection dir = textDirectionOf(language);
        QApplication::setLayoutDirection(dir);
        const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
        ShellMenuEntry entry(u"change_system"_s, appText(language, "back_to_servers"), Icon::router, Qt::red);
        entry.setLayoutDirection(dir);
        entry.resize(360, 52);
        const auto ink = test::inkColumns(entry.grab().toImage(), appColors().text);
        QVERIFY(ink);
        // The icon box takes 12..44 from the start; the label begins 12 after it.
        if (dir == Qt::RightToLeft)
            QVERIFY2(
                ink->second >= 360 - 44 - 12 - 6 && ink->second <= 360 - 44, qPrintable(QString::number(ink->second)));
        else
            QVERIFY2(ink->first <= 44 + 12 + 6 && ink->first >= 44, qPrintable(QString::number(ink->first)));
    }

    void heroRingJumpsFromRestAndAnimatesRealMoves()
    {
        HeroRingMotion m;
        QCOMPARE(m.setTarget(true, 0.4), HeroRingMotion::Step::jump);
        QCOMPARE(m.shown(), 0.4);
        QCOMPARE(m.setTarget(true, 0.45), HeroRingMotion::Step::animate);
        m.advance(0.5);
        QVERIFY(qAbs(m.shown() - 0.425) < 1e-9);
        m.advance(1);
        QCOMPARE(m.setTarget(true, 0.4502), HeroRingMotion::Step::none);
        // Going offline fills the ring in red; coming back animates even to the same ratio.
        QCOMPARE(m.setTarget(false, HeroRingMotion::targetFor(false, 0.45)), HeroRingMotion::Step::animate);
        QCOMPARE(m.target(), 1.0);
        m.advance(1);
        QCOMPARE(m.setTarget(true, HeroRingMotion::targetFor(true, 1.0)), HeroRingMotion::Step::animate);
        QCOMPARE(HeroRingMotion::targetFor(true, 1.7), 1.0);
        QCOMPARE(HeroRingMotion::targetFor(true, -0.2), 0.0);

        ResellerDashboard d;
        QCOMPARE(dashboardMainInterface(d), QString());
        d.interfaces.append(RouterInterface{u"sfp1"_s, {}, true, false});
        QCOMPARE(dashboardMainInterface(d), u"sfp1"_s);
        d.router.monitorInterface = u"ether1"_s;
        QCOMPARE(dashboardMainInterface(d), u"ether1"_s);
    }

    // The ring's centre is made again on a theme switch: its labels kept the old theme's colours
    // (light text on the light disc).
    void heroRingCentreFollowsTheTheme()
    {
        AppTheme::instance().setLight(false);
        DashboardHeroRing ring;
        SubscriberStats stats;
        stats.online = 8;
        stats.allExceptExpired = 10;
        const auto onlineLabelColour = [&] {
            for (QLabel* label : ring.findChildren<QLabel*>()) {
                if (label->text() == translate("online"))
                    return label->palette().color(QPalette::WindowText);
            }
            return QColor();
        };
        ring.setState(stats, true, u"classic"_s);
        QCOMPARE(onlineLabelColour(), appColors().text);
        AppTheme::instance().setLight(true);
        ring.setState(stats, true, u"classic"_s);
        QCOMPARE(onlineLabelColour(), appColors().text);
        QVERIFY(appColors().light);
    }

    // Leaving the dashboard for the debts tab, which has no app bar: the slide's first frame keeps the
    // bar and the pages' room, so the page being left stays as it was drawn (a resized page stack
    // repaints all it holds); the bar goes and the pages take its room at the next frame.
    void aSlideKeepsTheOldBarForItsFirstFrame()
    {
        Shell s(userOf(u"admin"_s));
        OwnShell* shell = s.showShell();
        QVERIFY(QTest::qWaitForWindowExposed(&s.root));
        QTRY_VERIFY(shell->appBar() && shell->appBar()->isVisible());
        auto* pages = shell->findChild<ShellPageStack*>();
        QVERIFY(pages);
        QWidget* dashboard = shell->tabPage(AppTab::reseller);
        QVERIFY(dashboard && dashboard->isVisible());
        ShellAppBar* bar = shell->appBar();
        const int roomWithBar = pages->height();
        const qreal from = pages->position();

        click(shell->tabBar()->item(QString(routes::debtsTab)));
        QTRY_VERIFY(pages->isSliding());
        QWidget* debts = shell->tabPage(AppTab::debts);
        QVERIFY(debts);
        // One turn of the event loop, well within the slide's first tick: the first frame.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(std::abs(pages->position() - from) > 0 && std::abs(pages->position() - from) < 0.5);
        QCOMPARE(shell->appBar(), bar);
        QCOMPARE(pages->height(), roomWithBar);
        QVERIFY(debts->isVisible());
        // The page coming in stands a frame into the slide at the room the old bar leaves.
        const QRect strip = debts->geometry() & pages->rect();
        QVERIFY(!strip.isEmpty() && strip.width() < pages->width() / 2);
        QCOMPARE(debts->height(), roomWithBar);
        QTRY_VERIFY(!shell->appBar());
        QTRY_VERIFY(pages->height() > roomWithBar);
        QTRY_VERIFY(!pages->isSliding());
        QCOMPARE(debts->geometry(), pages->rect());
    }

    // A stored "admin" tab of a manager comes back as the dashboard, with its app bar.
    void dashboardHasTheAppBarAndTheDebtsTabNone()
    {
        Shell s(userOf(u"admin"_s), AppTab::admin);
        OwnShell* shell = s.showShell();
        QCOMPARE(shell->shownTab(), AppTab::reseller);
        QVERIFY(shell->appBar());
        QCOMPARE(shell->tabBar()->tab(), QString(routes::resellerTab));
        QVERIFY(!shell->tabBar()->tabs().contains(QString(routes::adminTab)));
        QVERIFY(qobject_cast<ResellerTabPage*>(shell->tabPage(AppTab::reseller)));

        // The debts tab has no shell app bar; a page nobody registered names its screen.
        click(shell->tabBar()->item(QString(routes::debtsTab)));
        QTRY_COMPARE(shell->shownTab(), AppTab::debts);
        QTRY_VERIFY(!shell->appBar());
        auto* debts = qobject_cast<PlaceholderPage*>(shell->tabPage(AppTab::debts));
        QVERIFY(debts);
        QCOMPARE(debts->screenName(), u"Debts"_s);
    }

    void aCollectorsRightsDecideAddAndDevices()
    {
        {
            Shell s(userOf(u"collector"_s));
            OwnShell* shell = s.showShell();
            QVERIFY(!shell->appBar()->findChild<QWidget*>(u"shell.add"_s));
            s.f.notices->clear();
            click(shell->tabBar()->item(QString(routes::devicesTab)));
            QCOMPARE(s.c->state().currentTab, AppTab::reseller);
            const QList<Notice> posted = s.f.postedNotices();
            QCOMPARE(posted.size(), 1);
            QVERIFY(posted.first().shown());
            QCOMPARE(posted.first().kind, NoticeKind::warning);
            QCOMPARE(posted.first().text, std::make_optional(appText(u"en", "col_not_permitted")));
        }
        Shell s(userOf(u"collector"_s, {{u"add_subscriber"_s, true}}));
        OwnShell* shell = s.showShell();
        QVERIFY(shell->appBar()->findChild<QWidget*>(u"shell.add"_s));
    }

    void devicesHeaderFitsAndFollowsTheTab()
    {
        for (const auto& [language, width] : {std::pair{u"ar"_s, 360}, std::pair{u"en"_s, 360}, std::pair{u"ar"_s, 400},
                 std::pair{u"en"_s, 430}, std::pair{u"ar"_s, 640}, std::pair{u"en"_s, 640}}) {
            LanguageScope::current().setCode(language);
            Shell s(userOf(u"admin"_s));
            s.root.resize(width, 860);
            OwnShell* shell = s.showShell();
            click(shell->tabBar()->item(QString(routes::devicesTab)));
            QTRY_COMPARE(shell->shownTab(), AppTab::devices);
            // The towers button comes once the tab has set its action.
            QTRY_VERIFY(shell->appBar() && shell->appBar()->findChild<QWidget*>(u"dev.towers"_s));
            QWidget* bar = shell->appBar();
            QTRY_VERIFY(bar->isVisible() && bar->width() > 0);
            // No control is cut at the bar's edge, the sector fixer's pill included.
            for (const char* name : {"dev.search", "dev.sectorfix", "dev.towers", "dev.bell", "shell.menu"}) {
                QWidget* control = bar->findChild<QWidget*>(QString::fromLatin1(name));
                QVERIFY2(control, name);
                const QRect box(control->mapTo(bar, QPoint(0, 0)), control->size());
                QVERIFY2(bar->rect().contains(box), name);
                QVERIFY2(control->width() >= 30, name);
            }
            // The title reads whole: in a crowded bar the sector fixer shows its icon alone and keeps
            // its name for the tooltip and screen readers, and the leading area lends the title room.
            auto* title = bar->findChild<ElidedLabel*>();
            QVERIFY(title);
            QTRY_COMPARE(title->shownLines(), QStringList{title->text()});
            auto* fixer = bar->findChild<SectorFixButton*>(u"dev.sectorfix"_s);
            QVERIFY(fixer);
            QCOMPARE(fixer->isCompact(), width < 600);
            QCOMPARE(fixer->width() == fixer->height(), width < 600);
            QVERIFY(!fixer->text().isEmpty());
            QCOMPARE(fixer->accessibleName(), fixer->text());
            QCOMPARE(fixer->toolTip(), fixer->text());
            // The search toggle rebuilds the bar at once, without waiting for the controller.
            click(bar->findChild<QWidget*>(u"dev.search"_s));
            QTRY_VERIFY(shell->appBar() != bar);
            QCOMPARE(s.scope.read(devicesFilterProvider).state().searchOpen, true);
            s.scope.read(devicesFilterProvider).toggleSearch();
        }
        // A collector who may see the devices has no sector fixer.
        Shell s(userOf(u"collector"_s, {{u"view_devices"_s, true}}));
        OwnShell* shell = s.showShell();
        click(shell->tabBar()->item(QString(routes::devicesTab)));
        QTRY_COMPARE(shell->shownTab(), AppTab::devices);
        // The tab's bar comes at the slide's second frame.
        QTRY_VERIFY(shell->appBar() && shell->appBar()->findChild<QWidget*>(u"dev.bell"_s));
        QVERIFY(!shell->appBar()->findChild<QWidget*>(u"dev.sectorfix"_s));
    }

    void viewSheetSelectsTheViewAndOpensTheList()
    {
        Shell s(userOf(u"admin"_s));
        OwnShell* shell = s.showShell();
        click(shell->appBar()->findChild<QWidget*>(u"shell.views"_s));
        QTRY_VERIFY(s.modal<ViewOptionsSheet>());
        QWidget* online = s.modal<ViewOptionsSheet>()->findChild<QWidget*>(u"view_online"_s);
        QTRY_VERIFY(online && online->isVisible() && online->width() > 0);
        click(online);
        QTRY_COMPARE(s.navigator->depth(), 2);
        QCOMPARE(orvex::subscribersOf(s.c->registry()).state().listView, u"online"_s);
        QCOMPARE(s.navigator->currentPage()->property("orvexRoute").toString(), QString(routes::subscribersList));
    }

    void addFlowOpensTheFormOfTheCurrentRouter()
    {
        Shell s(userOf(u"admin"_s));
        s.f.backend.setDefault(u"orvex-api/reseller/profiles.php"_s, FakeReply::success(js("{'profiles':[]}")));
        OwnShell* shell = s.showShell();
        click(shell->appBar()->findChild<QWidget*>(u"shell.add"_s));
        QTRY_VERIFY(s.modal<UserTypeSheet>());
        QWidget* monthly = s.modal<UserTypeSheet>()->findChild<QWidget*>(u"userType_monthly"_s);
        QTRY_VERIFY(monthly && monthly->isVisible() && monthly->width() > 0);
        click(monthly);
        QTRY_COMPARE(s.navigator->depth(), 2);
        QCOMPARE(s.navigator->currentPage()->property("orvexRoute").toString(),
            QString(subscribers_routes::addMonthlyPppoeUser));
        QTRY_VERIFY(s.f.backend.count(u"orvex-api/reseller/profiles.php"_s) >= 1);
        QCOMPARE(
            s.f.backend.requestsTo(u"orvex-api/reseller/profiles.php"_s).last().queryValue(u"router_id"_s), u"r1"_s);
    }

    void dashboardTabStatesCountersAndErrorLine()
    {
        Shell s(userOf(u"admin"_s));
        s.f.backend.setDefault(kDashboard, FakeReply::failure(u"Router unreachable"_s, 502));
        ResellerTabPage page(*s.c);
        page.resize(430, 900);
        page.show();
        QCOMPARE(page.mode(), ResellerTabPage::Mode::noData);
        await(subscribersOf(*s.c).refreshResellerDashboard());
        QCOMPARE(page.mode(), ResellerTabPage::Mode::error);

        s.f.backend.setDefault(kDashboard, FakeReply::success(dashboardJson(7)));
        await(subscribersOf(*s.c).refreshResellerDashboard());
        QCOMPARE(page.mode(), ResellerTabPage::Mode::content);
        QCOMPARE(page.heroRing()->motion().shown(), 0.4);
        QVERIFY(page.findChild<QWidget*>(u"moreChip"_s));
        QVERIFY(!page.findChild<QWidget*>(u"dashboardErrorLine"_s));

        // A failed refresh keeps the counters and adds the error line at the end.
        s.f.backend.setDefault(kDashboard, FakeReply::failure(u"Router unreachable"_s, 502));
        await(subscribersOf(*s.c).refreshResellerDashboard());
        QCOMPARE(page.mode(), ResellerTabPage::Mode::content);
        QTRY_VERIFY(page.findChild<QWidget*>(u"dashboardErrorLine"_s));
        QVERIFY(page.findChild<QWidget*>(u"counter_online"_s));

        // Going offline turns the ring full.
        AppControllerTest::setOnline(*s.c, false);
        QTRY_VERIFY(!page.heroRing()->isAnimating());
        QCOMPARE(page.heroRing()->motion().shown(), 1.0);
    }

    // Behind another tab the dashboard builds nothing on a theme or connectivity change; it shows
    // the new state when it comes back.
    void aHiddenDashboardRebuildsWhenShown()
    {
        Shell s(userOf(u"admin"_s));
        await(subscribersOf(*s.c).refreshResellerDashboard());
        ResellerTabPage page(*s.c);
        page.resize(430, 900);
        page.show();
        QPointer<QWidget> counter = page.findChild<QWidget*>(u"counter_online"_s);
        QVERIFY(counter);
        page.hide();
        AppControllerTest::setOnline(*s.c, false);
        s.f.backend.setDefault(kDashboard, FakeReply::success(dashboardJson(3)));
        await(subscribersOf(*s.c).refreshResellerDashboard());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(counter);
        QTRY_COMPARE(page.heroRing()->motion().shown(), 1.0); // the ring follows meanwhile

        page.show();
        QTRY_VERIFY(!counter);
        QVERIFY(page.findChild<QWidget*>(u"counter_online"_s));
        QCOMPARE(page.mode(), ResellerTabPage::Mode::content);
    }

    // A pull at the dashboard's top reloads it by force: the counters stay while a spinner turns
    // at the top, which goes when the reply lands; F5 does the same.
    void dashboardPullRefreshesByForce()
    {
        using namespace std::chrono_literals;
        Shell s(userOf(u"admin"_s));
        await(subscribersOf(*s.c).refreshResellerDashboard());
        ResellerTabPage page(*s.c);
        page.resize(430, 900);
        page.show();
        QCOMPARE(page.mode(), ResellerTabPage::Mode::content);
        const int loads = s.f.backend.count(kDashboard);
        s.f.backend.enqueue(kDashboard, FakeReply::success(dashboardJson(3)).after(3000ms));
        auto* scroll = page.findChild<QScrollArea*>(u"resellerBody"_s);
        QVERIFY(scroll);
        QWheelEvent pull(QPointF(100, 100), scroll->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
            QPoint(0, 360), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(scroll->viewport(), &pull);
        QTRY_COMPARE(s.f.backend.count(kDashboard), loads + 1);
        QVERIFY(orvex::subscribersOf(s.c->registry()).state().dashboardRefreshing);
        QVERIFY(page.showsRefreshing());
        QVERIFY(page.findChild<QWidget*>(u"counter_online"_s));
        QTRY_VERIFY(!orvex::subscribersOf(s.c->registry()).state().dashboardRefreshing);
        QVERIFY(!page.showsRefreshing());
        QCOMPARE(page.mode(), ResellerTabPage::Mode::content);

        auto* body = page.findChild<QScrollArea*>(u"resellerBody"_s);
        QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QCoreApplication::sendEvent(body, &f5);
        QTRY_COMPARE(s.f.backend.count(kDashboard), loads + 2);
        // An unforced refresh (the periodic one) is no refresh of the shown dashboard.
        QTRY_VERIFY(!orvex::subscribersOf(s.c->registry()).state().dashboardRefreshing);
        auto plain = subscribersOf(*s.c).refreshResellerDashboard();
        QVERIFY(!orvex::subscribersOf(s.c->registry()).state().dashboardRefreshing);
        await(std::move(plain));
    }

    // The own system's announcements stand first on the dashboard, as the strip of "orvex"; an
    // empty strip adds no gap above the counters card.
    void dashboardShowsTheOwnSystemsAnnouncements()
    {
        Shell s(userOf(u"admin"_s));
        s.f.backend.setDefault(u"orvex-api/admin/announcements.php"_s,
            FakeReply::success(
                js("{'items':[{'id':4,'title':'Maintenance','message':'Tonight at 2','type':'warning'}]}")));
        await(subscribersOf(*s.c).refreshResellerDashboard());
        ResellerTabPage page(*s.c);
        page.resize(430, 900);
        page.show();
        QWidget* strip = page.findChild<QWidget*>(u"announcementStrip"_s);
        QVERIFY(strip);
        QTRY_VERIFY(s.f.backend.count(u"orvex-api/admin/announcements.php"_s) == 1);
        QCOMPARE(
            s.f.backend.requestsTo(u"orvex-api/admin/announcements.php"_s).first().queryValue(u"system"_s), u"orvex"_s);
        QTRY_VERIFY(page.findChild<QWidget*>(u"ann-4-1"_s));
        QWidget* card = page.findChild<QWidget*>(u"dashboardStatsCard"_s);
        QVERIFY(strip->geometry().bottom() < card->geometry().top());

        s.f.backend.setDefault(u"orvex-api/admin/announcements.php"_s, FakeReply::success(js("{'items':[]}")));
        await(s.c->registry().part<AnnouncementFeed>()->refresh(true, u"orvex"_s));
        QTRY_VERIFY(!page.findChild<QWidget*>(u"ann-4-1"_s) || !page.findChild<QWidget*>(u"ann-4-1"_s)->isVisible());
        strip = page.findChild<QWidget*>(u"announcementStrip"_s);
        card = page.findChild<QWidget*>(u"dashboardStatsCard"_s);
        QTRY_COMPARE(card->geometry().top(), strip->geometry().top());
    }

    // The ring's online count switches only when the count changes, and shows the new number.
    void ringCountSwitchesOnAChangedCount()
    {
        DashboardHeroRing ring;
        ring.resize(ring.sizeHint());
        ring.show();
        SubscriberStats stats;
        stats.online = 8;
        stats.allExceptExpired = 10;
        stats.onlineRatio = 0.8;
        ring.setState(stats, true, u"classic"_s);
        QCOMPARE(ring.count()->text(), u"8"_s);
        QVERIFY(!ring.count()->isSwitching());
        stats.allExceptExpired = 12;
        ring.setState(stats, true, u"classic"_s);
        QVERIFY(!ring.count()->isSwitching());
        stats.online = 9;
        ring.setState(stats, true, u"classic"_s);
        QCOMPARE(ring.count()->text(), u"9"_s);
        QVERIFY(ring.count()->isSwitching());
        QTRY_VERIFY(!ring.count()->isSwitching());
        QVERIFY(ring.count()->isVisible());
    }

    void countersAndCardsOpenTheirViews()
    {
        Shell s(userOf(u"admin"_s));
        await(subscribersOf(*s.c).refreshResellerDashboard());
        auto* page = new ResellerTabPage(*s.c);
        s.navigator->setHome(page);
        s.root.show();
        click(page->findChild<QWidget*>(u"counter_online"_s));
        QTRY_COMPARE(s.navigator->depth(), 2);
        QCOMPARE(orvex::subscribersOf(s.c->registry()).state().listView, u"online"_s);
        QVERIFY(s.navigator->pop());
        QTRY_COMPARE(s.navigator->depth(), 1);
        // The empty recently-expired card still opens its list.
        click(page->findChild<QWidget*>(u"recentlyExpiredCard"_s));
        QTRY_COMPARE(s.navigator->depth(), 2);
        QCOMPARE(orvex::subscribersOf(s.c->registry()).state().listView, u"recently_expired"_s);
    }

    void pendingOperationsShowTheOutbox()
    {
        PendingOperation special;
        special.opId = u"op-s"_s;
        special.kind = u"addSpecialDebt"_s;
        special.username = u"ali"_s;
        special.replaySafe = false;
        PendingOperation paid;
        paid.opId = u"op-p"_s;
        paid.kind = u"applyPartialPayment"_s;
        paid.label = u"Zaid"_s;
        paid.args["amount_full"] = 25000;
        paid.attempts = 3;
        QCOMPARE(pendingOperationDetail(special), isolatedName(u"ali"));
        QCOMPARE(pendingOperationDetail(paid), isolatedName(u"Zaid") + u"  •  25,000"_s);
        // A name as sent stays on its line and turns nothing after it around.
        PendingOperation hostile = special;
        hostile.username = u"\u202Eal\ni"_s;
        QCOMPARE(withoutIsolates(pendingOperationDetail(hostile)), u"al i"_s);
        QVERIFY(pendingOperationTimeLine(paid, u"en"_s).endsWith(u"Attempts: 3"_s));
        // Each kind is shown as the area that queues it registered it; one nobody knows stays plain.
        SessionContext session(std::make_shared<ClientContext>());
        SessionRegistry registry;
        shellAreas().registerAll(registry, session, nullptr, {});
        const PendingOperationKindStyle specialStyle = pendingOperationKindStyle(registry, special.kind);
        QCOMPARE(specialStyle.labelKey, "op_kind_add_special");
        QVERIFY(specialStyle.icon == Icon::requestQuote);
        QCOMPARE(specialStyle.color, appColors().amber);
        QVERIFY(pendingOperationKindStyle(registry, paid.kind).icon == Icon::savings);
        QCOMPARE(pendingOperationKindStyle(registry, u"other"_s).labelKey, "pending_sync_label");
        QVERIFY(pendingOperationKindStyle(registry, u"other"_s).icon == Icon::sync);

        {
            Shell s(userOf(u"admin"_s));
            PendingOperationsScreen empty(*s.c);
            QVERIFY(!empty.syncAllButton());
            QVERIFY(empty.findChild<QWidget*>(u"pendingEmpty"_s));
        }
        Shell s(userOf(u"admin"_s), AppTab::reseller, {special, paid});
        s.f.backend.setDefault(u"orvex-api/debts/add_special.php"_s, FakeReply::failure(u"Bad amount"_s, 400));
        PendingOperationsScreen screen(*s.c);
        screen.resize(430, 800);
        screen.show();
        QCOMPARE(screen.cards().size(), 2);
        QVERIFY(screen.syncAllButton());
        // "Send now" refused for good: the card goes and the user reads why.
        PendingOperationCard* card = nullptr;
        for (PendingOperationCard* each : screen.cards())
            if (each->operationId() == u"op-s")
                card = each;
        QVERIFY(card);
        s.f.notices->clear();
        click(card->sendButton());
        QTRY_COMPARE(screen.cards().size(), 1);
        QCOMPARE(screen.cards().first()->operationId(), u"op-p"_s);
        QTRY_VERIFY(!s.f.postedNotices().isEmpty());
        QCOMPARE(s.f.postedNotices().first().text, std::make_optional(u"ali: Bad amount"_s));
    }
};

QTEST_MAIN(TestOwnShell)
#include "tst_own_shell.moc"
