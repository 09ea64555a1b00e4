// The SAS4 dashboard, lists and subscriber page over a controller signed in to the sample backend
// and its sample panel on 127.0.0.1: the dashboard's figures are the lengths of the lists its rows
// open, the lists sheet counts the same, a card's name opens its subscriber's page, the list's sort
// is kept under the SAS4 key for the next list, and the page shows the panel's overview (or its
// refusal with "Try again"), a plan narrows the list, and its Nano targets are SAS4's.
// ORVEX_SHOTS_DIR=<folder> saves the shell's dashboard (its top, its end and with a device on its
// card), the lists sheet, a list, the sort and plan sheets and a subscriber's page in Arabic and
// English, light and dark.

#include "app/base/clock.h"
#include "app/earthlink/ui/el_hero_device_card.h"
#include "app/earthlink/ui/el_subscriber_list_page.h"
#include "app/earthlink/ui/plan_filter_list.h"
#include "app/kit/panel_cards.h"
#include "app/kit/panel_rows.h"
#include "app/kit/shell_page_stack.h"
#include "app/kit/system_shell_frame.h"
#include "app/nano/nano_session.h"
#include "app/nano/ui/nano_providers.h"
#include "app/sas4/s4_classify.h"
#include "app/sas4/s4_enums.h"
#include "app/sas4/s4_list_prefs.h"
#include "app/sas4/ui/sas4_dashboard.h"
#include "app/sas4/ui/sas4_debts_sync_host.h"
#include "app/sas4/ui/sas4_routes.h"
#include "app/sas4/ui/sas4_shell.h"
#include "app/sas4/ui/sas4_subscriber_page.h"
#include "sample_backend/devices_world.h"
#include "sample_backend/sas4_world.h"
#include "tests/sas4/s4_window.h"

#include <QAbstractButton>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>

using namespace orvex;
using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

struct ShellWindow : S4Window
{
    Sas4Shell* shell = nullptr;
    bool open()
    {
        if (!signIn())
            return false;
        shell = qobject_cast<Sas4Shell*>(build(routes::sas4Shell));
        if (!shell)
            return false;
        showHome(shell);
        return true;
    }
    Sas4Dashboard* dashboard() const
    {
        return qobject_cast<Sas4Dashboard*>(shell->frame()->tabPage(QString(routes::sas4Dashboard)));
    }
    template <typename T> T* top() const { return qobject_cast<T*>(navigator->currentPage()); }
    bool popped()
    {
        navigator->pop();
        return QTest::qWaitFor([&] { return navigator->currentPage() == shell; }, 3000);
    }
};

} // namespace

class TestS4Screens : public QObject
{
    Q_OBJECT

private slots:
    void init() { applyLook({u"en"_s, true}); }

    // Each row of the dashboard opens a list as long as its figure; the sheet's tiles say the same.
    void dashboardRowsOpenTheirLists()
    {
        ShellWindow w;
        QVERIFY(w.open());
        Sas4Dashboard* dashboard = w.dashboard();
        QVERIFY(dashboard);
        QVERIFY(!dashboard->showsOnlySpinner());
        const Sas4DashboardStats& stats = dashboard->stats();
        QCOMPARE(stats.all, qint64(w.part->state().subscribers.size()));
        QVERIFY(stats.all > 0 && stats.online > 0 && stats.expired > 0 && !stats.expiringSoon.isEmpty());
        const QList<std::pair<QString, qint64>> expected = {{u"all"_s, stats.all}, {u"active"_s, stats.active},
            {u"online"_s, stats.online}, {u"offline"_s, stats.activeOffline}, {u"expired"_s, stats.expired}};
        const std::array<qint64, 8> counts
            = countSas4ByFilter(w.part->state().subscribers, w.part->state().online, appClock().now());
        for (const auto& [name, figure] : expected) {
            auto* row = dashboard->findChild<QAbstractButton*>(u"s4Stat_"_s + name);
            QVERIFY2(row, qPrintable(name));
            QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
            ElSubscriberListPage* list = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (list = w.top<ElSubscriberListPage>()) != nullptr; }, 3000));
            QCOMPARE(qint64(list->rowCount()), figure);
            QCOMPARE(counts[size_t(*enumFromName<S4UsersFilter>(name))], figure);
            QVERIFY(w.popped());
        }
        // The soon card's first name is the earliest due; its chip opens his page.
        NameListCard* soon = dashboard->soonCard();
        QVERIFY(!soon->chips().isEmpty());
        QCOMPARE(soon->chips().first()->text(), sas4DisplayName(stats.subscribers.at(stats.expiringSoon.first())));
        // Chips for the first names only; the rest are counted.
        QVERIFY(stats.expiringSoon.size() > NameListCard::kShown);
        QCOMPARE(soon->chips().size(), NameListCard::kShown);
        QCOMPARE(soon->moreText(), u"+%1 more..."_s.arg(stats.expiringSoon.size() - NameListCard::kShown));
        QTest::mouseClick(soon->chips().first(), Qt::LeftButton);
        Sas4SubscriberPage* page = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (page = w.top<Sas4SubscriberPage>()) != nullptr; }, 3000));
        QCOMPARE(page->subscriber().id, stats.subscribers.at(stats.expiringSoon.first()).id);
    }

    // A refresh with other lists shows their figures and names in the rows and cards the dashboard has.
    void aRefreshShowsItsFiguresInPlace()
    {
        ShellWindow w;
        QVERIFY(w.open());
        Sas4Dashboard* dashboard = w.dashboard();
        QVERIFY(dashboard);
        const QList<DashboardStatRow*> rows = dashboard->statRows();
        NameListCard* soon = dashboard->soonCard();
        NameListCard* recent = dashboard->recentCard();
        const qint64 all = dashboard->stats().all;
        // The panel's account drops its first 30 subscribers.
        QList<sample::S4SampleSubscriber>& held = w.f.sample.world().sas4Panel.accounts.first().subscribers;
        held.remove(0, 30);
        QCoro::waitFor(w.part->session().refresh());
        const Sas4DashboardStats& stats = dashboard->stats();
        QCOMPARE(stats.all, all - 30);
        QCOMPARE(dashboard->statRows(), rows);
        QCOMPARE(dashboard->soonCard(), soon);
        QCOMPARE(dashboard->recentCard(), recent);
        const QList<qint64> figures = {stats.all, stats.active, stats.online, stats.activeOffline, stats.expired};
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i]->count(), figures[i]);
        QCOMPARE(soon->chips().first()->text(), sas4DisplayName(stats.subscribers.at(stats.expiringSoon.first())));
        QCOMPARE(soon->moreText(), u"+%1 more..."_s.arg(stats.expiringSoon.size() - NameListCard::kShown));
        QCOMPARE(recent->chips().first()->text(), sas4DisplayName(stats.subscribers.at(stats.recentlyExpired.first())));
    }

    // The unpriced plans' banner over the tabs takes its own room: the pages end above it, and reach
    // the frame's bottom again when it goes.
    void theUnpricedBannerCoversNoPage()
    {
        ShellWindow w;
        QVERIFY(w.open());
        Sas4DebtsSyncHost* host = w.shell->syncHost();
        QWidget* banner = host->banner();
        QVERIFY(QTest::qWaitFor([&] { return banner->isVisible(); }, 20'000));
        QWidget* pages = w.shell->frame()->pages();
        // A page's end keeps the bottom bar's room: what it shows there ends above the banner, and no
        // more than the banner's gaps above it.
        const auto shownEnd
            = [&] { return pages->mapTo(host, QPoint(0, pages->height())).y() - listBottomInset(host); };
        QTRY_VERIFY(shownEnd() <= banner->geometry().top());
        QVERIFY(shownEnd() >= banner->geometry().top() - 20);
        QVERIFY(pages->height() > 0);
        // Hidden, it gives its room back at the next placing (here a resize).
        banner->hide();
        w.root.resize(w.root.width(), w.root.height() - 2);
        QTRY_COMPARE(host->overlayRoom(), 0);
        QTRY_COMPARE(pages->mapTo(w.shell->frame(), QPoint(0, pages->height())).y(), w.shell->frame()->height());
    }

    // The list's search narrows by username, name or phone; the sort chosen is kept for the next list.
    void listSearchAndKeptSort()
    {
        ShellWindow w;
        QVERIFY(w.open());
        openSas4List(w.scope, S4UsersFilter::all);
        ElSubscriberListPage* list = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (list = w.top<ElSubscriberListPage>()) != nullptr; }, 3000));
        const Sas4Subscriber& first = w.part->state().subscribers.first();
        list->setQuery(first.username.toUpper());
        QVERIFY(list->rowCount() >= 1);
        QCOMPARE(list->subscriberAt(0).userId, first.username);
        list->setQuery(QString());
        Sas4ListPrefs prefs;
        prefs.sort = Sas4ListPrefs::ExpirySort::desc;
        prefs.byPlan = true;
        list->applyPrefs(prefs);
        QCOMPARE(readSas4ListPrefs(w.f.store->text(s4keys::listPrefs).value_or(QString())), prefs);
        QVERIFY(w.popped());
        openSas4List(w.scope, S4UsersFilter::active);
        QVERIFY(QTest::qWaitFor([&] { return (list = w.top<ElSubscriberListPage>()) != nullptr; }, 3000));
        QCOMPARE(list->list().prefs(), prefs);
        // Grouped by plan, each plan's subscribers latest expiry first.
        for (int i = 1; i < list->rowCount(); ++i) {
            const ElSubscriber& a = list->subscriberAt(i - 1);
            const ElSubscriber& b = list->subscriberAt(i);
            QVERIFY(a.accountName.toLower() <= b.accountName.toLower());
            if (a.accountName == b.accountName)
                QVERIFY(a.expiresAt >= b.expiresAt);
        }
    }

    // The plans button narrows the list to the plan picked in its sheet and back to all plans; the
    // cards' Nano targets are the SAS4 scope's under the page's "s4-" router id.
    void listNarrowsToAPlanAndReadsNanoUnderItsOwnScope()
    {
        ShellWindow w;
        QVERIFY(w.open());
        openSas4List(w.scope, S4UsersFilter::all);
        ElSubscriberListPage* list = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (list = w.top<ElSubscriberListPage>()) != nullptr; }, 3000));
        const int all = list->rowCount();
        const QList<ElPlanCount> plans = elPlanCounts(list->list().subscribers());
        QVERIFY(plans.size() >= 2);
        QVERIFY(list->planButton());

        // No plan of the sample panel stands in EarthLink's tiers: the folded plans are open at once.
        QTest::mouseClick(list->planButton(), Qt::LeftButton);
        PlanFilterList* folded = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (folded = w.modal<PlanFilterList>()) != nullptr; }, 3000));
        QVERIFY(folded->otherPlansHeader());
        QVERIFY(folded->otherPlansOpen());
        w.closeModals();

        // Taps a plan in the plans sheet: the list is narrowed to it, or shows all again when it
        // was the chosen one.
        const auto tap = [&](const QString& plan, bool wasChosen) {
            QTest::mouseClick(list->planButton(), Qt::LeftButton);
            PlanFilterList* sheet = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (sheet = w.modal<PlanFilterList>()) != nullptr; }, 3000));
            PanelPlanChip* chip = nullptr;
            for (PanelPlanChip* c : sheet->findChildren<PanelPlanChip*>()) {
                QCOMPARE(c->isSelected(), c->name() == list->list().plan());
                if (c->name() == plan)
                    chip = c;
            }
            QVERIFY(chip);
            QCOMPARE(chip->isSelected(), wasChosen);
            if (!chip->isVisible())
                sheet->setOtherPlansOpen(true);
            QVERIFY(QTest::qWaitFor([&] { return chip->isVisible(); }, 3000));
            QTest::mouseClick(chip, Qt::LeftButton);
            const QString expected = wasChosen ? QString() : plan;
            QVERIFY(QTest::qWaitFor([&] { return list->list().plan() == expected; }, 3000));
            QVERIFY(QTest::qWaitFor([&] { return w.modal<PlanFilterList>() == nullptr; }, 3000));
        };
        const ElPlanCount least = plans.last();
        tap(least.plan, false);
        QCOMPARE(list->list().plan(), least.plan);
        QCOMPARE(qsizetype(list->rowCount()), least.count);
        for (int i = 0; i < list->rowCount(); ++i)
            QCOMPARE(list->subscriberAt(i).accountName, least.plan);
        tap(least.plan, true);
        QCOMPARE(list->list().plan(), QString());
        QCOMPARE(list->rowCount(), all);

        w.scope.read(nanoSettingsProvider).set(NanoSettings{u"ubnt"_s, u"pw"_s, u"nano"_s});
        std::optional<NanoTarget> target;
        for (int i = 0; i < list->rowCount() && !target; ++i)
            target = list->nanoTargetOf(list->subscriberAt(i));
        QVERIFY(target);
        QCOMPARE(target->scope, u"s4"_s);
        QVERIFY(target->routerId.startsWith(u"s4-"_s));
        QVERIFY(target->key().startsWith(u"s4|"_s));
    }

    // The page shows the panel's overview; an id the panel does not know shows its refusal and
    // "Try again".
    void pageShowsTheOverview()
    {
        ShellWindow w;
        QVERIFY(w.open());
        const Sas4Subscriber first = w.part->state().subscribers.first();
        openSas4SubscriberPage(first);
        Sas4SubscriberPage* page = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (page = w.top<Sas4SubscriberPage>()) != nullptr; }, 3000));
        QVERIFY(QTest::qWaitFor([&] { return page->overview().has_value(); }, 10'000));
        QCOMPARE(page->errorText(), QString());
        QCOMPARE(page->rowValue(u"Username"_s), first.username);
        QVERIFY(page->rowValue(u"Download"_s).endsWith(u" GB"_s));
        QCOMPARE(page->debtText(), u"No debt"_s);
        QVERIFY(w.popped());

        Sas4Subscriber unknown = first;
        unknown.id = 999'999;
        openSas4SubscriberPage(unknown);
        QVERIFY(QTest::qWaitFor([&] { return (page = w.top<Sas4SubscriberPage>()) != nullptr; }, 3000));
        QVERIFY(QTest::qWaitFor([&] { return !page->loading(); }, 10'000));
        QVERIFY(!page->errorText().isEmpty());
        QVERIFY(page->findChild<QAbstractButton*>(u"s4OverviewRetry"_s));
    }

    // Pictures of the dashboard, the lists sheet, a list with its sort sheet and a page.
    void pictures()
    {
        if (qEnvironmentVariable("ORVEX_SHOTS_DIR").isEmpty())
            QSKIP("ORVEX_SHOTS_DIR names no folder");
        for (const Look& look : kLooks) {
            applyLook(look);
            resetSas4TabRestoreForTests();
            ShellWindow w;
            QVERIFY(w.open());
            shoot(&w.root, u"s4_dashboard_"_s + look.suffix());
            // The dashboard's end, then its device card on a device of the sample monitor.
            Sas4Dashboard* board = w.dashboard();
            board->scrollArea()->verticalScrollBar()->setValue(board->scrollArea()->verticalScrollBar()->maximum());
            QTest::qWait(200);
            shoot(&w.root, u"s4_dashboard_end_"_s + look.suffix());
            board->scrollArea()->verticalScrollBar()->setValue(0);
            const qint64 owner = w.f.sample.world().userByUsername(u"manager"_s)->id;
            for (const sample::SampleDevice& d :
                w.f.sample.world().devices().networkOf(owner, w.f.sample.world().now().toSecsSinceEpoch()).devices)
                if (d.behaviour == u"online") {
                    board->deviceCard()->choose(d.id, d.name);
                    break;
                }
            QVERIFY(QTest::qWaitFor([&] { return board->deviceCard()->rxSeries().size() >= 2; }, 10'000));
            shoot(&w.root, u"s4_dashboard_device_"_s + look.suffix());
            auto sheet = openSas4ListsSheet(w.shell, w.scope);
            QTest::qWait(400);
            shoot(&w.root, u"s4_lists_sheet_"_s + look.suffix());
            w.closeModals();
            openSas4List(w.scope, S4UsersFilter::soon);
            ElSubscriberListPage* list = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (list = w.top<ElSubscriberListPage>()) != nullptr; }, 3000));
            shoot(&w.root, u"s4_list_"_s + look.suffix());
            auto sorting = list->openSortSheet();
            QTest::qWait(400);
            shoot(&w.root, u"s4_sort_sheet_"_s + look.suffix());
            w.closeModals();
            auto planning = list->openPlanSheet();
            QTest::qWait(400);
            shoot(&w.root, u"s4_plan_filter_"_s + look.suffix());
            w.closeModals();
            QVERIFY(w.popped());
            openSas4SubscriberPage(w.part->state().subscribers.at(3));
            Sas4SubscriberPage* page = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (page = w.top<Sas4SubscriberPage>()) != nullptr; }, 3000));
            QVERIFY(QTest::qWaitFor([&] { return page->overview().has_value(); }, 10'000));
            shoot(&w.root, u"s4_page_"_s + look.suffix());
        }
    }
};

QTEST_MAIN(TestS4Screens)
#include "tst_s4_screens.moc"
