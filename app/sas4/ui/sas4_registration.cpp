/*
 * Hooks the SAS4 area into the app: it hands the registry page factories, shell tabs, menu entries
 * and a few providers under the SAS4 routes. The factories run when a page is opened; they look up
 * the session part or the controller through the scope, and those that need the part give no page
 * when it is absent. Callbacks that outlive the factory hold the controller in a QPointer and test
 * it on use. Debts, router id and backend client are read at the moment of each call, so an open
 * page follows the current session.
 */
#include "app/sas4/ui/sas4_registration.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/data/local_notifier.h"
#include "app/data/panel_expiry_reminders.h"
#include "app/data/panel_navigation.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/ui/debts_options_slot.h"
#include "app/earthlink/ui/panel_registration.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/area_registry.h"
#include "app/kit/page_table.h"
#include "app/kit/shell_pieces.h"
#include "app/maps/location_request.h"
#include "app/sas4/s4_background_sync.h"
#include "app/sas4/s4_classify.h"
#include "app/sas4/s4_debts_part.h"
#include "app/sas4/s4_enums.h"
#include "app/sas4/s4_navigation.h"
#include "app/sas4/s4_reminders.h"
#include "app/sas4/s4_session_part.h"
#include "app/sas4/s4_texts.h"
#include "app/sas4/ui/sas4_collector_access.h"
#include "app/sas4/ui/sas4_dashboard.h"
#include "app/sas4/ui/sas4_debt_prices.h"
#include "app/sas4/ui/sas4_debts_sync_host.h"
#include "app/sas4/ui/sas4_debts_tab.h"
#include "app/sas4/ui/sas4_gate.h"
#include "app/sas4/ui/sas4_list_page.h"
#include "app/sas4/ui/sas4_new_subscriber_form.h"
#include "app/sas4/ui/sas4_other_page_sign_in.h"
#include "app/sas4/ui/sas4_restore_page.h"
#include "app/sas4/ui/sas4_routes.h"
#include "app/sas4/ui/sas4_shell.h"
#include "app/sas4/ui/sas4_subscriber_page.h"
#include "app/sas4/ui/sas4_vpn_registration.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"

#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// The SAS4 page's router id while a page is signed in; empty otherwise.
QString currentSas4RouterId(const QPointer<AppController>& controller)
{
    if (!controller)
        return {};
    // The debts part supplies the id, but its session must be signed in first; a router id it may
    // still hold after a sign-out is not given out. Callers take the empty string as "sign in
    // first".
    const Sas4DebtsPart* part = controller->registry().part<Sas4DebtsPart>();
    if (!part || !part->sessionPart().state().signedIn())
        return {};
    return part->routerId();
}

// The client is asked from the controller on each call instead of being captured, so a page left
// open gets the current one, or null once the controller is gone.
std::function<std::shared_ptr<BackendClient>()> backendOf(QPointer<AppController> controller)
{
    return [controller]() -> std::shared_ptr<BackendClient> { return controller ? controller->client() : nullptr; };
}

// The page's forced debts sync (when installed, its failure left to the debts),
// then the debts reload without the busy display.
std::function<QCoro::Task<>()> refreshAfterRestoreOf(QPointer<AppController> controller)
{
    return [controller]() -> QCoro::Task<> {
        if (!controller)
            co_return;
        // The sync is an optional function and is skipped when empty. It is awaited to its end so
        // that the reload below reads the debts it left behind.
        if (const DebtsNotifier::PanelDebtsSync sync = debtsOf(controller->registry()).panelDebtsSync()) {
            auto syncing = sync(true);
            co_await syncing;
        }
        // The controller may have gone during the sync, so it is tested again.
        if (controller)
            co_await debtsOf(controller->registry()).refreshDebts(false);
    };
}

void registerSas4Debts(AreaRegistry& registry)
{
    registry.addPage(QString(routes::sas4DebtPrices), [](ProviderScope& scope) -> QWidget* {
        QPointer<AppController> controller(&scope.read(appStateProvider));
        // The price page is shared with another panel: the common hooks come first, then the path,
        // the sign-in message and the look are replaced with those of SAS4. Setting them before
        // the move matters, as hooks is spent afterwards.
        ElPlanPricesState::Hooks hooks
            = panelPlanPricesHooks(controller, [controller] { return currentSas4RouterId(controller); });
        hooks.path = kSas4PlanPricesPath;
        hooks.signInFirst
            = {QStringLiteral("سجّل الدخول إلى صفحة SAS أولاً."), QStringLiteral("Sign in to the SAS page first.")};
        return new ElPlanPricesPage(std::move(hooks), sas4PlanPricesLook());
    });
    registry.addPage(QString(routes::sas4DebtsRestore), [](ProviderScope& scope) -> QWidget* {
        QPointer<AppController> controller(&scope.read(appStateProvider));
        Sas4RestoreHooks hooks;
        hooks.client = backendOf(controller);
        hooks.routerId = [controller] { return currentSas4RouterId(controller); };
        hooks.refreshDebts = refreshAfterRestoreOf(controller);
        // Opens the other page's sign-in and waits until its route closes. A proven page closes
        // with its account key, which comes back as the string; no navigator or no result gives an
        // empty string, so the caller must treat empty as "nothing proven".
        hooks.signInToOtherPage = [controller]() -> QCoro::Task<QString> {
            AppNavigator* navigator = rootNavigator();
            if (!navigator)
                co_return QString();
            // The new page gets the same two lookups as the restore page, so the proof is made for
            // the router signed in at that moment.
            auto* page = new OtherSas4PageSignIn(
                {backendOf(controller), [controller] { return currentSas4RouterId(controller); }});
            auto pushing = navigator->push(page, QString(routes::sas4OtherPageSignIn));
            const std::optional<QVariant> result = co_await pushing;
            co_return result ? result->toString() : QString();
        };
        return new Sas4RestoreSourcesScreen(std::move(hooks));
    });
}

// Gives a pointer the registry keeps, or null when no session part is registered; callers test it
// and must not delete it.
Sas4SessionPart* sas4PartOf(ProviderScope& scope)
{
    return scope.read(appStateProvider).registry().part<Sas4SessionPart>();
}

// The devices tab's bar is the device monitor's own, as the own system shows it, with the company
// VPN's status button before its controls.
std::optional<TabEntry::AppBar> sas4DevicesAppBar(const AreaRegistry& registry)
{
    // This runs once, during registration, so the own system's bar has to be found by then;
    // otherwise the devices tab gets no bar from here.
    const std::optional<TabEntry::AppBar> own = ownSystemDevicesBar(registry);
    if (!own)
        return std::nullopt;
    return withCompanyVpnButton(*own);
}

// Falls back to "SAS4" both without a session part and while the site name is still empty, so the
// title is never blank.
QString sas4TitleText(ProviderScope& scope)
{
    const Sas4SessionPart* part = sas4PartOf(scope);
    if (!part)
        return u"SAS4"_s;
    return part->state().site.isEmpty() ? u"SAS4"_s : part->state().site;
}

// The dashboard's app bar: the panel's company name in the title.
TabEntry::AppBar sas4DashboardAppBar()
{
    TabEntry::AppBar bar;
    bar.title = [](ProviderScope& scope) -> QWidget* {
        auto* title = new QLabel(sas4TitleText(scope));
        // The name comes from the panel; as plain text, any markup in it is shown as typed and not
        // rendered.
        title->setTextFormat(Qt::PlainText);
        title->setObjectName(u"s4Title"_s);
        title->setAlignment(Qt::AlignCenter);
        title->setFont(appFont(16, 800));
        return title;
    };
    // Built by the same function as the label, so key and visible title cannot differ.
    bar.key = [](ProviderScope& scope) { return sas4TitleText(scope); };
    bar.actions = [](QWidget* context, ProviderScope& scope) {
        QList<ShellBarAction> actions;
        // The sheet opens on a later tap, when the bar's widget may be gone, so the action holds
        // it through a guarded pointer. The scope is captured by reference and must outlive the
        // actions.
        QPointer<QWidget> guard(context);
        actions.append({.icon = Icon::personAdd,
            .tooltip = pickByLanguage(u"مشترك جديد"_s, u"New subscriber"_s),
            .color = appColors().success,
            .objectName = u"s4.add"_s,
            .run = [] { pushPageOrPlaceholder(routes::sas4NewSubscriber, u"مشترك جديد"_s, u"New subscriber"_s); },
            .build = {}});
        actions.append({.icon = Icon::formatListBulleted,
            .tooltip = pickByLanguage(u"قوائم المشتركين"_s, u"Subscriber lists"_s),
            .color = appColors().accent,
            .objectName = u"s4.lists"_s,
            .run = [guard, &scope] { detach(openSas4ListsSheet(guard, scope)); },
            .build = {}});
        return actions;
    };
    bar.watch = [](QObject* context, ProviderScope& scope, std::function<void()> refresh) {
        // The connection is tied to context and ends with it. Without a session part at this
        // moment nothing is connected.
        if (Sas4SessionPart* part = sas4PartOf(scope))
            QObject::connect(part, &Sas4SessionPart::changed, context,
                [refresh = std::move(refresh)](const Sas4SessionState& previous, const Sas4SessionState& next) {
                    // The session part reports other changes as well; only a new site name touches
                    // the title. Going from an empty site to "Net" refreshes the bar, while a
                    // change that keeps "Net" does not.
                    if (previous.site != next.site)
                        refresh();
                });
    };
    return bar;
}

void registerSas4Shell(AreaRegistry& registry)
{
    const QString system(kSas4System);
    // The dashboard and debts routes named here need their pages, which are added further down in
    // this function. The two bars are built now, but their callbacks read the session only when
    // called.
    addPanelShellTabs(registry,
        {.system = system,
            .dashboardRoute = QString(routes::sas4Dashboard),
            .debtsRoute = QString(routes::sas4DebtsTab),
            .devicesBar = sas4DevicesAppBar(registry),
            .dashboardBar = sas4DashboardAppBar(),
            .debtsBadge = {}});
    registry.addPage(QString(routes::sas4Shell), [](ProviderScope& scope) -> QWidget* {
        Sas4SessionPart* part = sas4PartOf(scope);
        if (!part)
            return nullptr;
        auto* shell = new Sas4Shell(scope, *part);
        // After each new refresh, the reminders of the subscribers it read (when they are on).
        shell->onRefreshed = [&scope, guard = QPointer<Sas4SessionPart>(part)](const Sas4SessionState& state) {
            PanelExpiryReminders* switches = scope.read(appStateProvider).registry().part<PanelExpiryReminders>();
            LocalNotifier* notifier = currentLocalNotifier();
            // The part may be gone when a refresh ends, and the switch or the notifier may be
            // absent; in each case nothing is planned. No force is passed here, unlike in the
            // planner class below, which hands on its caller's choice.
            if (guard && switches && switches->sas4().state() && notifier)
                planSas4ExpiryReminders(*notifier, *guard->host(), state.subscribers, sas4Language());
        };
        return shell;
    });
    registry.addPage(QString(routes::sas4DebtsTab), [](ProviderScope& scope) { return buildSas4DebtsTab(scope); });
    registry.addPage(QString(routes::sas4Dashboard), [](ProviderScope& scope) -> QWidget* {
        Sas4SessionPart* part = sas4PartOf(scope);
        return part ? new Sas4Dashboard(scope, *part) : nullptr;
    });
}

// Groups the held debts by username. The flag tells the grouping whether those debts belong to a
// panel, so both values must come from the same controller.
QHash<QString, qint64> sas4PageDebts(const AppController& controller)
{
    return sas4DebtsByUser(debtsOf(controller.registry()).state().debts, controller.state().isPanelDebts());
}

void registerSas4SubscriberScreens(AreaRegistry& registry)
{
    registry.addPage(
        QString(routes::sas4Subscribers), [](ProviderScope& scope) { return buildSas4SubscriberList(scope); });
    registry.addPage(
        QString(routes::sas4SubscriberPage), [](ProviderScope& scope, const std::any& argument) -> QWidget* {
            // The pointer form of any_cast gives null for a wrong type instead of throwing. The
            // caller has to push exactly a Sas4Subscriber, or no page opens.
            const auto* subscriber = std::any_cast<Sas4Subscriber>(&argument);
            Sas4SessionPart* part = sas4PartOf(scope);
            if (!subscriber || !part)
                return nullptr;
            QPointer<AppController> controller(&scope.read(appStateProvider));
            // The hooks get no scope when they run, so the tab choice is looked up here and its
            // address kept.
            NavigationChoice<S4Tab>* tab = &scope.read(s4TabProvider);
            Sas4SubscriberPageHooks hooks;
            hooks.debtOf = [controller](const QString& username) {
                // The whole map is rebuilt on each call, which keeps the figure current but makes
                // the call costly in a loop. A username without debts gives 0, the default of
                // value().
                return controller ? sas4PageDebts(*controller).value(username) : 0;
            };
            hooks.watchDebts = [controller](QObject* owner, std::function<void()> changed) {
                if (controller)
                    QObject::connect(
                        &debtsOf(controller->registry()), &DebtsNotifier::changed, owner, [changed] { changed(); });
            };
            hooks.manageDebt = [controller, tab](const QString& username) {
                if (!controller)
                    return;
                // The search text and the tab are set before the routes are popped, so the shell
                // comes into view already on the debts tab and narrowed to this subscriber.
                debtsOf(controller->registry()).setSearchText(username);
                tab->set(S4Tab::debts);
                if (AppNavigator* navigator = rootNavigator())
                    navigator->popToFirst();
            };
            hooks.openLocation = [controller](const Sas4Subscriber& s, qint64 debt) {
                SubscriberLocationRequest request;
                // The SAS4 page's router, once its debts are the ones held.
                if (controller && controller->state().isPanelDebts())
                    request.routerId = controller->state().activeRouterId;
                request.username = s.username;
                request.title = sas4DisplayName(s);
                request.phone = s.phone;
                // Only a positive debt is passed on: 25000 is set, while 0 or a negative balance
                // leaves the request's field at its default.
                if (debt > 0)
                    request.debt = debt;
                pushPageOrPlaceholder(
                    QString(routes::subscriberLocation), u"موقع المشترك"_s, u"Subscriber's location"_s, request);
            };
            return new Sas4SubscriberPage(*part, *subscriber, std::move(hooks));
        });
    // The sign-in is tested when the row is built; a signed-out session gives no row.
    registry.addPage(QString(routes::sas4CollectorAccessRow), [](ProviderScope& scope) -> QWidget* {
        Sas4SessionPart* part = sas4PartOf(scope);
        return part && part->state().signedIn() ? new Sas4CollectorAccessRow(scope, *part) : nullptr;
    });
    registry.addPage(QString(routes::sas4NewSubscriber), [](ProviderScope& scope) -> QWidget* {
        Sas4SessionPart* part = sas4PartOf(scope);
        return part ? new Sas4NewSubscriberForm(*part) : nullptr;
    });
}

// The shell's own menu entries: leaving the panel and, for the account's owner, the unlink.
void registerSas4Menu(AreaRegistry& registry)
{
    // Both entries below use this test, so a collector sees neither of them.
    const auto notCollector = [](const MenuAudience& a) { return !a.collector; };
    registry.addMenuEntry({.system = QString(kSas4System),
        .key = u"unlink"_s,
        .icon = Icon::linkOff,
        .color = [] { return appColors().amber; },
        .label =
            [](const QString& language) {
                return pickByLanguage(language, u"فك ارتباط حساب SAS4"_s, u"Unlink the SAS4 account"_s);
            },
        .position = 900,
        .dividerBefore = true,
        .shown = notCollector,
        .open =
            [](ProviderScope& scope) {
                // The flow is a coroutine and the menu's callback is not, so it runs detached,
                // with the root navigator for what it has to show.
                if (Sas4SessionPart* part = sas4PartOf(scope))
                    detach(unlinkSas4AccountFlow(rootNavigator(), part));
            },
        .group = {}});
    registry.addMenuEntry({.system = QString(kSas4System),
        .key = u"leave"_s,
        .icon = Icon::logout,
        .color = [] { return appColors().error; },
        .label
        = [](const QString& language) { return pickByLanguage(language, u"الخروج من اللوحة"_s, u"Leave the panel"_s); },
        .position = 910,
        .dividerBefore = false,
        .shown = notCollector,
        .open =
            [](ProviderScope& scope) {
                if (Sas4SessionPart* part = sas4PartOf(scope))
                    part->session().signOut();
            },
        .group = {}});
}

// The reminders' switch plans at once (forced) through the session of the run.
class Sas4SessionExpiryPlanner final : public Sas4ExpiryPlanner
{
public:
    QCoro::Task<> plan(QString language, bool force) override
    {
        // No scope is passed in, so the current one is used; without one there is no session to
        // read and the call ends quietly.
        if (!ProviderScope::hasCurrent())
            co_return;
        Sas4SessionPart* part = sas4PartOf(ProviderScope::current());
        // The notifier is fetched in the if's first clause so that both pointers are tested
        // together. The plan uses the subscribers the part already holds; nothing is read from the
        // panel here.
        if (LocalNotifier* notifier = currentLocalNotifier(); part && notifier)
            planSas4ExpiryReminders(*notifier, *part->host(), part->state().subscribers, language, force);
    }
};

// The debts options sheet's start entry, while the page's debts wait for their start.
class Sas4StartQuestion final : public DebtsStartQuestion
{
public:
    // Without a debts part there is nothing to start, so the answer is false and not an error.
    bool pending(const AppController& controller) const override
    {
        const Sas4DebtsPart* part = controller.registry().part<Sas4DebtsPart>();
        return part && part->sync().startPending();
    }
    void ask(QWidget* context, AppController& controller) override
    {
        // ask() returns before the question is answered, because the coroutine goes on detached;
        // callers cannot take the start as done when it returns.
        detach(answerSas4DebtsStart(context, controller));
    }
};

} // namespace

// The area's single entry point. The registry must already hold the own system's devices bar,
// since the shell's tabs take it over during this call. No session is needed yet: the factories
// and providers look it up when used.
void registerSas4(AreaRegistry& registry)
{
    registry.addPage(QString(routes::sas4Gate), [](ProviderScope& scope) -> QWidget* {
        Sas4SessionPart* part = sas4PartOf(scope);
        return part ? new Sas4Gate(scope, *part) : nullptr;
    });
    registerSas4Debts(registry);
    registry.provide<Sas4BackgroundSync>(std::make_shared<Sas4BackgroundDebtsSync>());
    registerSas4Shell(registry);
    registerSas4Menu(registry);
    registerSas4SubscriberScreens(registry);
    // The planner and the start question keep no state of their own and find the session on each
    // call, so one shared instance of each serves sign-ins and sign-outs alike.
    registry.provide<Sas4ExpiryPlanner>(std::make_shared<Sas4SessionExpiryPlanner>());
    registry.provide<DebtsStartQuestion>(std::make_shared<Sas4StartQuestion>());
    registerSas4CompanyVpn(registry);
}

} // namespace orvex
