// The EarthLink shell over a controller signed in to the sample backend on 127.0.0.1 and its
// EarthLink API: the tabs and app bars by tab and role, the account menu by rights, the dashboard's
// figures and the lists sheet's counts against the session, the lists they open, and the debts tab
// holding the account's EarthLink debts after the shell's sync.
// ORVEX_SHOTS_DIR=<folder> saves the dashboard, the menu of a manager and of a collector, the lists
// sheet and the add menu in Arabic and English, light and dark.

#include "app/base/bidi_text.h"
#include "app/base/seen_tours.h"
#include "app/base/texts.h"
#include "app/data/panel_navigation.h"
#include "app/earthlink/el_classify.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_gate.h"
#include "app/earthlink/el_navigation.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/el_texts.h"
#include "app/earthlink/ui/earthlink_gate.h"
#include "app/earthlink/ui/earthlink_routes.h"
#include "app/earthlink/ui/earthlink_shell.h"
#include "app/earthlink/ui/el_account_menu.h"
#include "app/earthlink/ui/el_actions_sheet.h"
#include "app/earthlink/ui/el_dashboard.h"
#include "app/earthlink/ui/el_subscriber_card.h"
#include "app/earthlink/ui/el_subscriber_list_page.h"
#include "app/earthlink/ui/el_subscriber_page.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/bottom_sheet_frame.h"
#include "app/kit/elided_label.h"
#include "app/kit/modal_route.h"
#include "app/kit/overlay_host.h"
#include "app/kit/page_table.h"
#include "app/kit/painters/online_count_ring.h"
#include "app/kit/panel_cards.h"
#include "app/kit/placeholder_page.h"
#include "app/kit/shell_nav_controls.h"
#include "app/kit/shell_pieces.h"
#include "app/kit/system_shell_frame.h"
#include "app/net/session_user.h"
#include "app/net/system_membership.h"
#include "app/session/app_state_provider.h"
#include "app/session/local_store.h"
#include "app/session/management_system.h"
#include "app/session/startup_providers.h"
#include "app/session/system_providers.h"
#include "app/shell/area_registration.h"
#include "tests/support/navigator_root.h"
#include "tests/support/sample_controller_fixture.h"

#include <QAbstractButton>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

struct ElWindow
{
    // The look's language, which the controller's start would set back to its stored one.
    QString language = languageCodeOf();
    SampleControllerFixture f;
    ProviderScope scope;
    QWidget root;
    AppNavigator* navigator = nullptr;
    EarthlinkSessionPart* part = nullptr;
    EarthlinkShell* shell = nullptr;

    explicit ElWindow(const QString& user = u"manager"_s) : f(user)
    {
        // The screens speak the signed-in user's language, as the backend gives it.
        f.sample.world().userByUsername(user)->lang = language;
        LanguageScope::current().setCode(language);
        scope.overrideWithValue(localStoreProvider, f.store);
        scope.overrideWithValue(
            appStateProvider, std::shared_ptr<AppController>(std::shared_ptr<AppController>(), f.controller.get()));
        registerAreas(scope.read(areaRegistryProvider));
        part = f.controller->registry().part<EarthlinkSessionPart>();
        part->setLanguage(language);
        navigator = fillRootWithNavigator(root);
    }
    ~ElWindow()
    {
        setRootNavigator(nullptr);
        delete navigator;
    }
    void signIn()
    {
        QCOMPARE(QCoro::waitFor(part->session().signInWithPassword(u"elreseller"_s, u"el123"_s)), std::nullopt);
    }
    void waitForLists()
    {
        QVERIFY(QTest::qWaitFor([&] { return part->state().lastRefresh.has_value() && !part->state().busy; }, 20'000));
    }
    void show()
    {
        shell = qobject_cast<EarthlinkShell*>(
            scope.read(pageTableProvider).build(QString(routes::earthlinkShell), scope));
        QVERIFY(shell);
        navigator->setHome(shell);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
    }
    EarthlinkDashboard* dashboard() const
    {
        return qobject_cast<EarthlinkDashboard*>(shell->frame()->tabPage(QString(routes::earthlinkDashboard)));
    }
    template <typename T> T* modal() const
    {
        for (OverlayEntry* entry : OverlayHost::of(&root)->entries(OverlayLayer::modal))
            if (auto* route = qobject_cast<ModalRoute*>(entry); route && !route->isClosing())
                if (auto* content = route->content()->findChild<T*>())
                    return content;
        return nullptr;
    }
    QWidget* modalNamed(const QString& name) const
    {
        for (OverlayEntry* entry : OverlayHost::of(&root)->entries(OverlayLayer::modal))
            if (auto* route = qobject_cast<ModalRoute*>(entry); route && !route->isClosing())
                if (QWidget* w = route->content()->findChild<QWidget*>(name))
                    return w;
        return nullptr;
    }
    void closeModals()
    {
        // A sheet or dialog closes without an answer; the dashboard's tour leaves as a pop does.
        for (OverlayEntry* entry : OverlayHost::of(&root)->entries(OverlayLayer::modal))
            if (auto* route = qobject_cast<ModalRoute*>(entry))
                route->closeWith(std::nullopt);
            else
                entry->close();
        QVERIFY(QTest::qWaitFor([&] { return OverlayHost::of(&root)->entries(OverlayLayer::modal).isEmpty(); }, 3000));
    }
};

void click(QWidget* w)
{
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

SessionUser collectorWith(QMap<QString, bool> permissions)
{
    SessionUser u;
    u.id = u"7"_s;
    u.role = u"collector"_s;
    u.permissions = std::move(permissions);
    return u;
}

} // namespace

class TestElShell : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installAppFonts();
        applyLook({u"en"_s, true});
    }

    void tabsAndBarsFollowTheTabAndTheRole()
    {
        ElWindow w;
        w.signIn();
        w.show();
        NavigationChoice<ElTab>& tab = w.scope.read(elTabProvider);
        tab.set(ElTab::dashboard);
        QCOMPARE(w.shell->shownTab(), ElTab::dashboard);
        QVERIFY(w.shell->frame()->appBar());
        QVERIFY(w.shell->frame()->appBar()->findChild<QWidget*>(u"el.add"_s));
        QVERIFY(w.shell->frame()->appBar()->findChild<QWidget*>(u"el.lists"_s));
        QVERIFY(w.shell->frame()->appBar()->findChild<ElBalanceChip*>());
        QCOMPARE(w.shell->frame()->tabBar()->tabs(),
            (QStringList{QString(routes::devicesTab), QString(routes::earthlinkDashboard), QString(routes::debtsTab)}));

        tab.set(ElTab::debts);
        QCOMPARE(w.shell->frame()->shownRoute(), QString(routes::debtsTab));
        // A slide's bar changes at its second frame.
        QTRY_VERIFY(!w.shell->frame()->appBar());
        QCOMPARE(w.f.store->text(QString::fromLatin1(kElLastTabKey)), std::optional<QString>(u"debts"_s));

        tab.set(ElTab::devices);
        QTRY_VERIFY(w.shell->frame()->appBar());
        QVERIFY(!w.shell->frame()->appBar()->findChild<QWidget*>(u"el.lists"_s));
        // At the program's own width the monitor's title reads whole beside the VPN chip and the
        // monitor's controls.
        w.root.resize(480, 900);
        QVERIFY(w.shell->frame()->appBar()->findChild<QWidget*>(u"el.vpn"_s));
        QTRY_VERIFY(w.shell->frame()->appBar()->findChild<ElidedLabel*>());
        const ElidedLabel* title = w.shell->frame()->appBar()->findChild<ElidedLabel*>();
        QTRY_COMPARE(title->shownLines(), QStringList{title->text()});

        // Only a super admin sees his tab; anyone else sees the dashboard for it.
        tab.set(ElTab::admin);
        QCOMPARE(w.shell->shownTab(), ElTab::dashboard);
        QVERIFY(w.shell->frame()->appBar()->findChild<QWidget*>(u"el.lists"_s));
        tab.set(ElTab::dashboard);
    }

    // The device monitor's title reads whole beside the VPN chip and the monitor's controls, at the
    // program's width as before and at a narrow window; nothing overlaps.
    void theDevicesTitleReadsWholeBesideItsControls_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        for (const QString& language : {u"ar"_s, u"en"_s})
            for (const int width : {480, 360})
                QTest::addRow("%s at %d", qPrintable(language), width) << language << width;
    }
    void theDevicesTitleReadsWholeBesideItsControls()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        applyLook({language, true});
        ElWindow w;
        w.signIn();
        w.show();
        w.root.resize(width, 900);
        w.scope.read(elTabProvider).set(ElTab::devices);
        const QStringList controls{u"shell.menu"_s, u"shell.theme"_s, u"el.vpn"_s, u"dev.search"_s, u"dev.sectorfix"_s,
            u"dev.towers"_s, u"dev.bell"_s};
        // The bar is built again as the tab sets its towers action: each try reads the current one.
        const auto fits = [&] {
            QWidget* bar = w.shell->frame()->appBar();
            auto* title = bar ? bar->findChild<ElidedLabel*>() : nullptr;
            if (!title || bar->width() != width || title->shownLines() != QStringList{title->text()})
                return false;
            QList<QRect> boxes{title->geometry()};
            for (const QString& name : controls) {
                QWidget* control = bar->findChild<QWidget*>(name);
                if (!control)
                    return false;
                const QRect box(control->mapTo(bar, QPoint(0, 0)), control->size());
                if (!bar->rect().contains(box))
                    return false;
                for (const QRect& other : std::as_const(boxes))
                    if (box.intersects(other))
                        return false;
                boxes.append(box);
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(fits(), 10'000);
        // At the program's width the bar keeps its roomy form.
        if (width == 480) {
            QWidget* bar = w.shell->frame()->appBar();
            QCOMPARE(bar->findChild<ElidedLabel*>()->font().pixelSize(), 16);
            QCOMPARE(bar->findChild<QWidget*>(u"dev.search"_s)->parentWidget()->layout()->spacing(), 6);
        }
        applyLook({u"en"_s, true});
    }

    // A collector whose proxy session signs in at once, inside the gate's first decision, sees the
    // shell: the older "waiting" decision of that same rebuild does not cover it.
    void aCollectorsProxySessionThatSignsInAtOnceShowsTheShell()
    {
        ElWindow w(u"collector"_s);
        const qint64 manager = w.f.sample.world().userByUsername(u"manager"_s)->id;
        w.f.sample.world().earthlinkPanel.links.insert(manager, u"elreseller"_s);
        AccountSystemsNotifier& systems = w.scope.read(accountSystemsProvider);
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (systems.state() && systems.state()->systems.contains(ManagementSystem::earthlink))
                    return true;
                QCoro::waitFor(systems.refresh());
                return false;
            },
            20'000));
        QCoro::waitFor(w.part->session().ready());
        QVERIFY(w.part->state().token.isEmpty());
        EarthlinkGate gate(w.scope, *w.part);
        QCOMPARE(gate.lastProxyAccount(), u"elreseller"_s);
        QVERIFY(!w.part->state().token.isEmpty());
        QCOMPARE(gate.face(), ElGateFace::shell);
        QVERIFY(qobject_cast<EarthlinkShell*>(gate.current()));
    }

    void theMenuShowsWhatTheUserMayUse_data()
    {
        QTest::addColumn<QString>("role"); // "" for no user loaded
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QStringList>("top");
        const QStringList all = {u"profile"_s, u"news"_s, u"whatsapp"_s, u"business"_s, u"reports"_s, u"payments"_s,
            u"activity"_s, u"notifications"_s, u"support"_s, u"errors"_s};
        QTest::newRow("manager") << u"admin"_s << QStringList() << all;
        QTest::newRow("no user loaded") << QString() << QStringList() << all;
        QTest::newRow("collector without rights") << u"collector"_s << QStringList() << QStringList{u"news"_s};
        QTest::newRow("collector who activates")
            << u"collector"_s << QStringList{u"activate"_s} << QStringList{u"news"_s, u"prepaid_collector"_s};
        QTest::newRow("collector who reads the logs")
            << u"collector"_s << QStringList{u"view_logs"_s}
            << QStringList{u"news"_s, u"reports"_s, u"payments"_s, u"errors"_s};
    }
    void theMenuShowsWhatTheUserMayUse()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, rights);
        QFETCH(QStringList, top);
        QMap<QString, bool> granted;
        for (const QString& right : rights)
            granted.insert(right, true);
        SessionUser user = collectorWith(granted);
        user.role = role;
        ProviderScope scope;
        AreaRegistry& registry = scope.read(areaRegistryProvider);
        registerAreas(registry);
        const QList<MenuEntry> entries
            = registry.menuOf(u"earthlink"_s, elMenuAudienceOf(role.isEmpty() ? std::nullopt : std::optional(user)));
        EarthlinkAccountMenu menu(u"en"_s, u"elreseller"_s, 1234567, entries, u"v2.4.0"_s);
        QCOMPARE(menu.topKeys(), top);
        if (top.contains(u"business"_s)) {
            QCOMPARE(menu.groupKeys(u"business"_s),
                (QStringList{u"affiliates"_s, u"prepaid"_s, u"orders"_s, u"prepaid_needed"_s, u"card_affiliate"_s}));
            QCOMPARE(menu.groupKeys(u"support"_s),
                (QStringList{u"tickets"_s, u"faq"_s, u"chat"_s, u"phones"_s, u"link_stats"_s}));
        }
        QCOMPARE(menu.balanceText(), u"1,234,567 IQD"_s);
        QVERIFY(menu.hasVersionLine());
        QVERIFY(menu.findChild<QWidget*>(u"elMenu_change_system"_s));
    }

    void theMenuReadsAnUnknownBalanceAndVersion()
    {
        QCOMPARE(elMenuBalanceText(std::nullopt, u"en"_s), u"—"_s);
        QCOMPARE(elMenuBalanceText(2500.0, u"ar"_s), u"2,500 د.ع"_s);
        QCOMPARE(elVersionLabel(u"2.4.0"_s, u"31"_s), u"v2.4.0 (31)"_s);
        QCOMPARE(elVersionLabel(u"2.4.0"_s, QString()), u"v2.4.0"_s);
        QCOMPARE(elVersionLabel(QString(), u"31"_s), QString());
    }

    // While the first lists load only the spinner shows; then every figure is the session's, counted
    // once per new list, and each row and card opens its list.
    void theDashboardCountsTheSessionAndOpensItsLists()
    {
        ElWindow w;
        w.signIn();
        w.show();
        EarthlinkDashboard* board = w.dashboard();
        QVERIFY(board);
        if (w.part->state().busy && w.part->state().subscribers.isEmpty())
            QVERIFY(board->showsOnlySpinner());
        w.waitForLists();
        QVERIFY(!board->showsOnlySpinner());
        const EarthlinkSessionState& s = w.part->state();
        QCOMPARE(s.subscribers.size(), 620);
        const EarthlinkDashboardStats expected
            = computeDashboardStats(s.subscribers, s.activeSessions, QDateTime::currentDateTime());
        QCOMPARE(board->stats().all, expected.all);
        QCOMPARE(board->stats().active, expected.active);
        QCOMPARE(board->stats().online, expected.online);
        QCOMPARE(board->stats().activeOffline, expected.activeOffline);
        QCOMPARE(board->stats().expired, expected.expired);
        QCOMPARE(board->stats().expiringSoon.size(), expected.expiringSoon.size());
        QVERIFY(expected.active > 0 && expected.online > 0 && expected.expired > 0);
        QCOMPARE(board->ring()->countsLine(), u"%1 / %2"_s.arg(expected.online).arg(expected.active));
        QVERIFY(board->updatedText().endsWith(leftToRightIsolated(formatElDate(*s.lastRefresh, true))));
        QVERIFY(board->messageText().isEmpty());

        // A change of the session that leaves the lists alone counts nothing again.
        const int computed = board->statsComputed();
        w.part->session().setSavedPasswordRefused(false);
        QCOMPARE(board->statsComputed(), computed);

        // A change of theme paints the rows in its colours, with the same figures, counted once.
        const bool light = appColors().light;
        AppTheme::instance().setLight(!light);
        QCOMPARE(board->statRows().size(), 5);
        QCOMPARE(board->statRows().first()->emphasisColor(), appColors().accent);
        QCOMPARE(board->statsComputed(), computed);
        AppTheme::instance().setLight(light);

        // A row opens its list (a placeholder while the list is not registered).
        click(board->findChild<QWidget*>(u"elStat_expired"_s));
        QCOMPARE(w.scope.read(elUsersFilterProvider).state(), ElUsersFilter::expired);
        QVERIFY(QTest::qWaitFor([&] { return w.navigator->currentPage() != w.shell; }));
        w.navigator->pop();
        QVERIFY(QTest::qWaitFor([&] { return w.navigator->currentPage() == w.shell && !w.navigator->isSliding(); }));
    }

    // The lists sheet shows the counts the list would hold, every tile opens its list, and the
    // seventh tile takes the whole width.
    void theListsSheetCountsAndOpens()
    {
        ElWindow w;
        w.signIn();
        w.waitForLists();
        w.show();
        click(w.shell->frame()->appBar()->findChild<QWidget*>(u"el.lists"_s));
        QWidget* soon = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (soon = w.modalNamed(u"elList_soon"_s)) != nullptr; }));
        const EarthlinkSessionState& s = w.part->state();
        const std::array<qint64, 8> counts
            = countSubscribersByFilter(s.subscribers, s.activeSessions, QDateTime::currentDateTime());
        QCOMPARE(counts[std::size_t(ElUsersFilter::all)], 620);
        QWidget* all = w.modalNamed(u"elList_all"_s);
        QWidget* disabled = w.modalNamed(u"elList_disabled"_s);
        QWidget* online = w.modalNamed(u"elList_online"_s);
        QVERIFY(all && disabled && online);
        QCOMPARE(disabled->width(), all->width());
        QVERIFY(online->width() < all->width());
        click(soon);
        QVERIFY(QTest::qWaitFor([&] { return w.navigator->currentPage() != w.shell; }));
        QCOMPARE(w.scope.read(elUsersFilterProvider).state(), ElUsersFilter::soon);
    }

    // The list's card and the page's "More" open the actions sheet itself: from the list with the
    // page's entry and without the entries only a detail gives, from the page with the suspension.
    void theListAndThePageOpenTheActionsSheet()
    {
        ElWindow w;
        w.signIn();
        w.waitForLists();
        w.show();
        // The screens speak the user's language.
        const QString card = pickByLanguage(u"تجديد بكارت"_s, u"Refill with a prepaid card"_s);
        const QString pageEntry = pickByLanguage(u"صفحة المشترك"_s, u"Subscriber page"_s);
        const QString suspend = pickByLanguage(u"إيقاف يدوي"_s, u"Suspend manually"_s);
        const QString reactivate = pickByLanguage(u"إعادة التفعيل"_s, u"Reactivate"_s);
        const auto labels = [](ElSubscriberActionsSheet* sheet) {
            QStringList out;
            for (QAbstractButton* b : sheet->entryButtons())
                out.append(b->text());
            return out;
        };
        QVERIFY(pushRegisteredPage(QString(routes::earthlinkSubscribers)));
        ElSubscriberListPage* list = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            list = qobject_cast<ElSubscriberListPage*>(w.navigator->currentPage());
            return list && !w.navigator->isSliding() && list->rowCount() > 0;
        }));
        const QRect row = list->view()->visualRect(list->view()->model()->index(0, 0));
        const QRect options = elcard::optionsRect(elcard::cardRect(row), list->layoutDirection() == Qt::RightToLeft);
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, options.center());
        ElSubscriberActionsSheet* sheet = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (sheet = w.modal<ElSubscriberActionsSheet>()) != nullptr; }));
        const QStringList fromList = labels(sheet);
        QVERIFY2(fromList.contains(card), qPrintable(fromList.join(u", ")));
        QCOMPARE(fromList.last(), pageEntry);
        QVERIFY(!fromList.contains(suspend) && !fromList.contains(reactivate));
        QCOMPARE(w.navigator->findChildren<PlaceholderPage*>().size(), 0);

        // Its last entry opens his page, whose "More" offers the suspension and no page entry.
        click(sheet->entryButtons().last());
        ElSubscriberPage* page = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                page = qobject_cast<ElSubscriberPage*>(w.navigator->currentPage());
                return page && !w.navigator->isSliding() && page->detail().has_value();
            },
            10'000));
        click(page->findChild<QAbstractButton*>(u"elTile_more"_s));
        QVERIFY(QTest::qWaitFor([&] {
            sheet = w.modal<ElSubscriberActionsSheet>();
            return sheet && sheet->isVisible();
        }));
        const QStringList fromPage = labels(sheet);
        QVERIFY2(fromPage.contains(suspend) || fromPage.contains(reactivate), qPrintable(fromPage.join(u", ")));
        QVERIFY(!fromPage.contains(pageEntry));
        QCOMPARE(w.navigator->findChildren<PlaceholderPage*>().size(), 0);
        w.closeModals();
    }

    // The shell hands the debts over to the account's "el-" id and installs its sync: the debts
    // tab then lists the EarthLink subscribers' monthly debts the sync made, and its badge counts them.
    void theDebtsTabHoldsTheAccountsDebts()
    {
        ElWindow w;
        w.signIn();
        w.waitForLists();
        w.show();
        const QString routerId = w.part->routerId();
        QVERIFY(routerId.startsWith(u"el-"_s));
        QVERIFY(QTest::qWaitFor([&] { return w.f.controller->state().activeRouterId == routerId; }, 10'000));
        QVERIFY(debtsOf(w.f.controller->registry()).panelDebtsSync());
        QVERIFY(QTest::qWaitFor(
            [&] {
                const DebtsState& d = debtsOf(w.f.controller->registry()).state();
                return !d.loading && !d.debts.isEmpty();
            },
            20'000));
        const QList<Debtor>& debts = debtsOf(w.f.controller->registry()).state().debts;
        QVERIFY(
            std::all_of(debts.begin(), debts.end(), [](const Debtor& d) { return d.username.startsWith(u"el"_s); }));
        const QHash<QString, qint64> byUser = elDebtsByUser(debts, true);
        QVERIFY(QTest::qWaitFor([&] {
            BottomTabItem* item = w.shell->frame()->tabBar()->item(QString(routes::debtsTab));
            return item && item->count() == int(byUser.size());
        }));

        // The subscriber list (debtors only) takes the debts again only when they change: a search on
        // the debts tab leaves its rows as they are; an emptied list reaches it.
        w.f.controller->store().setText(u"el_users_prefs_v1"_s, u"{\"debtors\":true}"_s);
        QVERIFY(pushRegisteredPage(QString(routes::earthlinkSubscribers)));
        ElSubscriberListPage* list = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            list = qobject_cast<ElSubscriberListPage*>(w.navigator->currentPage());
            return list && !w.navigator->isSliding() && list->rowCount() > 0;
        }));
        QVERIFY(list->list().prefs().debtorsOnly);
        const QString searched = debts.first().username;
        const int builds = list->list().builds();
        debtsOf(w.f.controller->registry()).setSearchText(searched);
        QCOMPARE(list->list().builds(), builds);
        debtsOf(w.f.controller->registry()).clearList();
        QTRY_COMPARE(list->rowCount(), 0);
    }

    void pictures()
    {
        if (qEnvironmentVariable("ORVEX_SHOTS_DIR").isEmpty())
            QSKIP("ORVEX_SHOTS_DIR names no folder");
        for (const Look& look : kLooks) {
            applyLook(look);
            ElWindow w;
            w.signIn();
            w.waitForLists();
            // The dashboard as its user sees it after its tour: the tour's first message would
            // stand over the cards.
            markTourSeenThisRun(w.f.controller->state().user->id, elDashboardTour().id);
            w.show();
            w.scope.read(elTabProvider).set(ElTab::dashboard);
            QTest::qWait(900);
            shoot(&w.root, u"el_dashboard_"_s + look.suffix());
            w.dashboard()->scrollArea()->verticalScrollBar()->setValue(10'000);
            shoot(&w.root, u"el_dashboard_cards_"_s + look.suffix());
            click(w.shell->frame()->appBar()->findChild<QWidget*>(u"shell.menu"_s));
            QVERIFY(QTest::qWaitFor([&] { return w.modal<EarthlinkAccountMenu>() != nullptr; }));
            if (QAbstractButton* business
                = w.modal<EarthlinkAccountMenu>()->findChild<QAbstractButton*>(u"elMenu_business"_s))
                business->click();
            shoot(&w.root, u"el_menu_manager_"_s + look.suffix());
            w.closeModals();
            click(w.shell->frame()->appBar()->findChild<QWidget*>(u"el.lists"_s));
            QVERIFY(QTest::qWaitFor([&] { return w.modalNamed(u"elListsSheet"_s) != nullptr; }));
            shoot(&w.root, u"el_lists_sheet_"_s + look.suffix());
            w.closeModals();
            click(w.shell->frame()->appBar()->findChild<QWidget*>(u"el.add"_s));
            QVERIFY(QTest::qWaitFor([&] { return w.modalNamed(u"elAddMenu"_s) != nullptr; }));
            shoot(&w.root, u"el_add_menu_"_s + look.suffix());
            w.closeModals();
            // The device monitor's bar at the program's width and a narrow one.
            w.scope.read(elTabProvider).set(ElTab::devices);
            for (const int width : {480, 360}) {
                w.root.resize(width, 900);
                QTest::qWait(300);
                shoot(&w.root, u"el_devices_"_s + QString::number(width) + u'_' + look.suffix());
            }
            w.root.resize(430, 900);
            w.scope.read(elTabProvider).set(ElTab::dashboard);

            // A collector with the right to activate and to read the logs.
            ProviderScope scope;
            registerAreas(scope.read(areaRegistryProvider));
            auto* menu = new EarthlinkAccountMenu(look.language, u"elreseller"_s, std::nullopt,
                scope.read(areaRegistryProvider)
                    .menuOf(u"earthlink"_s,
                        elMenuAudienceOf(collectorWith({{u"activate"_s, true}, {u"view_logs"_s, true}}))),
                u"v2.4.0"_s);
            auto* frame = new BottomSheetFrame(appColors().light ? QColor(Qt::white) : appColors().card, 18);
            frame->setContent(menu);
            auto shown = showModalBottomSheet(w.shell, frame);
            QTest::qWait(400);
            shoot(&w.root, u"el_menu_collector_"_s + look.suffix());
            w.closeModals();
        }
        applyLook({u"en"_s, true});
    }
};

QTEST_MAIN(TestElShell)
#include "tst_el_shell.moc"
