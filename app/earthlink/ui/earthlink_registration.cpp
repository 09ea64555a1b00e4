/*
 * Registers the panel's pages, shell tabs, menu entries and services with the app's area registry.
 * registerEarthlink() is the entry and calls one function per group. Little happens at that
 * moment: most of what is stored are builders that later get a ProviderScope, look up the session
 * part and return a page, or null when there is no part. Pages reach the rest of the app through
 * hooks, small functions that read the controller, the debts or the session when called, so they
 * see the state of that moment.
 */
#include "app/earthlink/ui/earthlink_registration.h"

#include "app/base/deployment.h"
#include "app/base/detach.h"
#include "app/base/service_registry.h"
#include "app/data/local_notifier.h"
#include "app/data/panel_expiry_reminders.h"
#include "app/data/panel_navigation.h"
#include "app/debts/debts_notifier.h"
#include "app/debts/ui/debts_options_slot.h"
#include "app/devices/ui/devices_header_slot.h"
#include "app/earthlink/el_background_sync.h"
#include "app/earthlink/el_chat.h"
#include "app/earthlink/el_classify.h"
#include "app/earthlink/el_client.h"
#include "app/earthlink/el_collector_access.h"
#include "app/earthlink/el_demo_hook.h"
#include "app/earthlink/el_enums.h"
#include "app/earthlink/el_navigation.h"
#include "app/earthlink/el_router_id.h"
#include "app/earthlink/el_session_part.h"
#include "app/earthlink/ui/earthlink_gate.h"
#include "app/earthlink/ui/earthlink_routes.h"
#include "app/earthlink/ui/earthlink_shell.h"
#include "app/earthlink/ui/el_actions_sheet.h"
#include "app/earthlink/ui/el_business_registration.h"
#include "app/earthlink/ui/el_collector_access.h"
#include "app/earthlink/ui/el_dashboard.h"
#include "app/earthlink/ui/el_help_centre_page.h"
#include "app/earthlink/ui/el_language_provider.h"
#include "app/earthlink/ui/el_money_registration.h"
#include "app/earthlink/ui/el_new_subscriber_form.h"
#include "app/earthlink/ui/el_news_page.h"
#include "app/earthlink/ui/el_news_provider.h"
#include "app/earthlink/ui/el_plan_prices_page.h"
#include "app/earthlink/ui/el_profile_page.h"
#include "app/earthlink/ui/el_reports_page.h"
#include "app/earthlink/ui/el_sales_scope.h"
#include "app/earthlink/ui/el_subscriber_list_page.h"
#include "app/earthlink/ui/el_subscriber_page.h"
#include "app/earthlink/ui/el_tickets_registration.h"
#include "app/earthlink/ui/el_vpn_chip.h"
#include "app/earthlink/ui/el_vpn_provider.h"
#include "app/earthlink/ui/panel_registration.h"
#include "app/earthlink/ui/prepaid_refill_sheet.h"
#include "app/kit/app_navigator.h"
#include "app/kit/app_theme.h"
#include "app/kit/area_registry.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/page_openers.h"
#include "app/kit/page_table.h"
#include "app/kit/placeholder_page.h"
#include "app/kit/shell_pieces.h"
#include "app/kit/toast_center.h"
#include "app/maps/location_request.h"
#include "app/nano/ui/nano_login_prompt.h"
#include "app/nano/ui/nano_providers.h"
#include "app/net/session_user.h"
#include "app/routers/ui/screen_tours.h"
#include "app/session/app_controller.h"
#include "app/session/app_state_provider.h"
#include "app/session/local_store.h"
#include "app/session/system_providers.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// Null when the registry holds no such part. Callers must check it, and page builders pass the
// null on as "no page".
EarthlinkSessionPart* earthlinkPartOf(ProviderScope& scope)
{
    return scope.read(appStateProvider).registry().part<EarthlinkSessionPart>();
}

// The reminders' switch plans through the session of the run.
class SessionExpiryPlanner final : public EarthlinkExpiryPlanner
{
public:
    QCoro::Task<> plan(QString language, bool force) override
    {
        // The switch can ask when no scope is current; the request then ends quietly.
        if (!ProviderScope::hasCurrent())
            co_return;
        EarthlinkSessionPart* part = earthlinkPartOf(ProviderScope::current());
        // Both are needed: the part knows the subscribers' session and the notifier delivers on
        // this device. Without either one nothing is planned.
        if (LocalNotifier* notifier = currentLocalNotifier(); part && notifier)
            part->planReminders(*notifier, language, force);
    }
};

// The card refill of the actions sheet is the refill sheet.
class SheetCardRefill final : public ElCardRefill
{
public:
    QCoro::Task<bool> refill(QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber) override
    {
        return showPrepaidRefillSheet(context, std::move(hooks), std::move(subscriber));
    }
};

// With no user in the state the answer is yes; otherwise the permission decides.
bool mayAddSubscriber(ProviderScope& scope)
{
    const AppState& s = scope.read(appStateProvider).state();
    return !s.user || hasPermission(*s.user, u"add_subscriber"_s);
}

// The dashboard's app bar: the balance in the title, "New subscriber" for whoever may add one and
// "Subscriber lists".
TabEntry::AppBar dashboardAppBar()
{
    TabEntry::AppBar bar;
    bar.title = [](ProviderScope& scope) -> QWidget* {
        EarthlinkSessionPart* part = earthlinkPartOf(scope);
        return part ? new ElBalanceChip(*part) : nullptr;
    };
    // Names the two shapes of the bar, "add" with the button and "-" without it. It uses the same
    // test as the actions below, and the two must stay in step.
    bar.key = [](ProviderScope& scope) { return mayAddSubscriber(scope) ? u"add"_s : u"-"_s; };
    bar.actions = [](QWidget* context, ProviderScope& scope) {
        QList<ShellBarAction> actions;
        // The click comes long after the bar was built, so the handlers hold the context weakly.
        QPointer<QWidget> guard(context);
        if (mayAddSubscriber(scope))
            actions.append({.icon = Icon::personAdd,
                .tooltip = pickByLanguage(u"مشترك جديد"_s, u"New subscriber"_s),
                .color = appColors().success,
                .objectName = u"el.add"_s,
                .run = [guard] { detach(openAddSubscriberMenu(guard)); },
                .build = {}});
        actions.append({.icon = Icon::formatListBulleted,
            .tooltip = pickByLanguage(u"قوائم المشتركين"_s, u"Subscriber lists"_s),
            .color = appColors().accent,
            .objectName = u"el.lists"_s,
            .run = [guard, &scope] { detach(openSubscriberListsSheet(guard, scope)); },
            .build = {}});
        return actions;
    };
    return bar;
}

// The devices tab's bar is the device monitor's own, as the own system shows it; without it the
// balance stands in the title.
TabEntry::AppBar devicesAppBar(const AreaRegistry& registry)
{
    TabEntry::AppBar bar;
    // Read while registering, not when the bar is shown. The own system's devices bar must
    // therefore already be in the registry, or this bar gets the balance title for the whole run.
    if (const std::optional<TabEntry::AppBar> own = ownSystemDevicesBar(registry))
        bar = *own;
    else
        bar.title = dashboardAppBar().title;
    // The VPN link's chip stands before the monitor's own controls.
    bar.actions = [own = bar.actions](QWidget* context, ProviderScope& scope) {
        // "own" took its copy of the monitor's actions before this function replaced them, so
        // calling it below does not call itself.
        QList<ShellBarAction> actions;
        EarthlinkVpnNotifier* vpn = &scope.read(earthlinkVpnProvider);
        // The chip is a widget made by "build", so the tooltip, the colour and the click handler
        // stay empty.
        actions.append({.icon = Icon::vpnLock,
            .tooltip = {},
            .color = {},
            .objectName = u"el.vpn"_s,
            .run = {},
            .build = [vpn](QWidget* parent) -> QWidget* { return new EarthlinkVpnChip(vpn, parent); }});
        // Empty when the own system gave no bar or no actions; calling an empty std::function
        // would throw.
        if (own)
            actions.append(own(context, scope));
        return actions;
    };
    return bar;
}

// EarthLink's chat page in the browser, with the session's chat token when EarthLink gives one.
QCoro::Task<> openEarthlinkChat(ProviderScope& scope)
{
    // The scope is used only here, before the first wait, and the part is held weakly from then
    // on.
    QPointer<EarthlinkSessionPart> part(earthlinkPartOf(scope));
    if (!part)
        co_return;
    QString token;
    try {
        auto fetching = fetchChatToken(part->session().client());
        token = co_await fetching;
    } catch (const EarthlinkError&) {
        // The chat page opens without a token.
    }
    // Looked up after the token has come, because the window may have closed during the wait.
    QPointer<QWidget> context(rootNavigator());
    if (!context)
        co_return;
    auto opening = openExternalPage(context, earthlinkChatAddress(deploymentSettings().earthlinkChatHost, token));
    co_await opening;
}

// The collector access switch in the debts options sheet, for a manager in EarthLink.
class CollectorAccessOption final : public DebtsOptionsCard
{
public:
    QWidget* build(const QString& system, bool collector, QWidget* parent) override
    {
        // Null means no card in the sheet: for another system, for a collector, or with no current
        // scope.
        if (system != u"earthlink"_s || collector || !ProviderScope::hasCurrent())
            return nullptr;
        ProviderScope& scope = ProviderScope::current();
        // The card keeps these hooks while it is open, and a sign-out can take the objects away,
        // so each is held weakly and checked at every call.
        QPointer<AppController> controller(&scope.read(appStateProvider));
        QPointer<AccountSystemsNotifier> systems(&scope.read(accountSystemsProvider));
        QPointer<EarthlinkSessionPart> part(earthlinkPartOf(scope));
        EarthlinkCollectorAccessCard::Hooks hooks;
        // Reads false while the systems are not known, the same as when access is off.
        hooks.value = [systems] {
            return systems && systems->state()
                && systemRecordFor(*systems->state(), ManagementSystem::earthlink).collectorAccess;
        };
        // The connection belongs to the owner passed in and ends with it, so nothing has to be
        // disconnected by hand.
        hooks.watch = [systems](QObject* owner, std::function<void()> changed) {
            if (systems)
                QObject::connect(systems, &AccountSystemsNotifier::changed, owner, [changed] { changed(); });
        };
        hooks.account = [part] { return part ? part->state().username : QString(); };
        // The remembered user name and password as a pair; none when the part is gone or no login
        // was remembered.
        hooks.remembered = [part]() -> std::optional<std::pair<QString, QString>> {
            if (!part)
                return std::nullopt;
            const std::optional<RememberedElLogin> login = part->session().readRememberedLogin();
            if (!login)
                return std::nullopt;
            return std::make_pair(login->username, login->password);
        };
        hooks.send = [controller](bool enable, QString password) -> QCoro::Task<ApiResult<bool>> {
            // With no controller or no client nothing can be sent. It is answered as a transport
            // failure, so the card has one way to deal with both cases.
            if (!controller || !controller->client())
                co_return ApiResult<bool>(ApiFailure{ApiError::transportFailure()});
            // A local of the coroutine, so it lives until the request below has ended.
            ElCollectorAccessApi api(controller->client());
            auto sending = api.set(enable, password);
            co_return co_await sending;
        };
        hooks.refreshSystems = [systems]() -> QCoro::Task<> {
            if (systems)
                co_await systems->refresh();
        };
        return new EarthlinkCollectorAccessCard(std::move(hooks), parent);
    }
};

// The VPN link's notice over the device lists, while EarthLink is the current system.
class VpnHeaderNotice final : public DevicesHeaderNotice
{
public:
    QWidget* build(QWidget* parent) override
    {
        if (!ProviderScope::hasCurrent())
            return nullptr;
        ProviderScope& scope = ProviderScope::current();
        // Tested once, when the notice is built. Under another system no widget is made, and a
        // later switch does not add one to a header that already stands.
        if (scope.read(managementSystemProvider).state() != ManagementSystem::earthlink)
            return nullptr;
        return new EarthlinkVpnNotice(&scope.read(earthlinkVpnProvider), parent);
    }
};

// The debtors on the debts tab: EarthLink usernames whose debts (their "~n" rows summed) are above 0.
int elDebtorsCount(ProviderScope& scope)
{
    // Counts users, not debt rows. Sums of 5000, 0 and -2000 give 1, since a settled user and one
    // in credit are no debtors.
    const AppController& controller = scope.read(appStateProvider);
    const QHash<QString, qint64> debts
        = elDebtsByUser(debtsOf(controller.registry()).state().debts, controller.state().isPanelDebts());
    int count = 0;
    for (const qint64 amount : debts)
        count += amount > 0 ? 1 : 0;
    return count;
}

// Adds the tabs, the watch that keeps the debts badge fresh, and the shell and dashboard pages.
// The devices bar is worked out during this call, so what it is built from must be registered
// earlier.
void registerEarthlinkShell(AreaRegistry& registry)
{
    const QString system(kEarthlinkSystem);
    addPanelShellTabs(registry,
        {.system = system,
            .dashboardRoute = QString(routes::earthlinkDashboard),
            .debtsRoute = QString(routes::debtsTab),
            .devicesBar = devicesAppBar(registry),
            .dashboardBar = dashboardAppBar(),
            .debtsBadge = &elDebtorsCount});
    registry.addTabWatch(system, [](QObject* context, ProviderScope& scope, std::function<void()> refresh) {
        QObject::connect(&debtsOf(scope.read(appStateProvider).registry()), &DebtsNotifier::changed, context,
            [refresh = std::move(refresh)](const DebtsState& before, const DebtsState& now) {
                // Compares whether both lists share the same data, which is quick whatever their
                // length. A list that was written to no longer shares it and counts as changed,
                // even if its contents came out equal.
                if (!before.debts.isSharedWith(now.debts))
                    refresh();
            });
    });
    registry.addPage(QString(routes::earthlinkShell), [](ProviderScope& scope) -> QWidget* {
        EarthlinkSessionPart* part = earthlinkPartOf(scope);
        return part ? new EarthlinkShell(scope, *part) : nullptr;
    });
    registry.addPage(QString(routes::earthlinkDashboard), [](ProviderScope& scope) -> QWidget* {
        EarthlinkSessionPart* part = earthlinkPartOf(scope);
        return part ? new EarthlinkDashboard(scope, *part) : nullptr;
    });
}

// The link statistics page of EarthLink's admin portal (the deployment's address), after a word
// on where it leads.
QCoro::Task<> openLinkStatsPage(QWidget* context)
{
    // The page path is appended to this address, so a missing slash is added: "host/panel" becomes
    // "host/panel/", while "host/panel/" stays as it is.
    QString portal = deploymentSettings().earthlinkTicketsPortalUrl.trimmed();
    if (!portal.isEmpty() && !portal.endsWith(u'/'))
        portal += u'/';
    auto asking = confirmAndOpenPage(context,
        u"تفتح صفحة إحصاءات الخط في بوابة إدارة إيرثلنك. سجّل الدخول فيها بحساب الوكيل، وقد تحتاج البوابة إلى "
        u"VPN إيرثلنك."_s,
        u"Opens the link statistics page on Earthlink's admin portal. Sign in there with your reseller account; the "
        u"portal may need Earthlink's VPN."_s,
        Icon::signalCellularAlt, u"إحصاءات الخط"_s, u"Link statistics"_s, portal + u"Reports/LinkStats.aspx"_s);
    co_await asking;
}

// The account menu's entries, each opening its page by route (a placeholder until the page is built).
void registerEarthlinkMenu(AreaRegistry& registry)
{
    // One row of the table below. An empty route marks a heading, and "group" holds the key of the
    // heading an entry belongs under. The colour is a function, so it is asked for when needed and
    // not fixed while registering.
    struct Item
    {
        const char* key;
        Icon icon;
        std::function<QColor()> color;
        QString arabic;
        QString english;
        int position;
        std::function<bool(const MenuAudience&)> shown;
        QLatin1StringView route;
        const char* group = "";
    };
    const auto notCollector = [](const MenuAudience& a) { return !a.collector; };
    // A manager passes whatever the log permission says; a collector needs it.
    const auto viewsLogs = [](const MenuAudience& a) { return !a.collector || a.mayViewLogs; };
    const auto accent = [] { return appColors().accent; };
    const auto green = [] { return appColors().success; };
    const auto amber = [] { return appColors().amber; };
    const auto red = [] { return appColors().error; };
    // Positions place the entries, with those of a group right after their heading: "business" has
    // 50 and its entries 51 to 55. The prepaid cards stand twice with tests that exclude each
    // other, at 40 for a collector who may activate and at 52 for a manager, so no one gets both.
    const QList<Item> items = {
        {"profile", Icon::person, accent, u"الملف الشخصي"_s, u"My profile"_s, 10, notCollector,
            routes::earthlinkProfile},
        {"news", Icon::newReleases, amber, u"أخبار إيرثلنك"_s, u"Earthlink news"_s, 20, {}, routes::earthlinkNews},
        {"prepaid_collector", Icon::creditCard, green, u"الكروت المسبقة"_s, u"Prepaid cards"_s, 40,
            [](const MenuAudience& a) { return a.collector && a.mayActivate; }, routes::earthlinkPrepaidCards},
        {"business", Icon::store, accent, u"الأعمال"_s, u"Business"_s, 50, notCollector, {}},
        {"affiliates", Icon::accountBalance, accent, u"الوكلاء والرصيد"_s, u"Affiliates & balance"_s, 51, notCollector,
            routes::earthlinkAffiliates, "business"},
        {"prepaid", Icon::creditCard, green, u"الكروت المسبقة"_s, u"Prepaid cards"_s, 52, notCollector,
            routes::earthlinkPrepaidCards, "business"},
        {"orders", Icon::shoppingCart, accent, u"الطلبات"_s, u"Orders"_s, 53, notCollector, routes::earthlinkOrders,
            "business"},
        {"prepaid_needed", Icon::inventory, amber, u"الكروت المطلوبة"_s, u"Prepaid needed"_s, 54, notCollector,
            routes::earthlinkPrepaidNeeded, "business"},
        {"card_affiliate", Icon::swapHoriz, accent, u"تغيير وكيل الكارت"_s, u"Change card affiliate"_s, 55,
            notCollector, routes::earthlinkCardAffiliate, "business"},
        {"reports", Icon::barChart, accent, u"التقارير"_s, u"Reports"_s, 60, viewsLogs, routes::earthlinkReports},
        {"payments", Icon::payments, green, u"المدفوعات"_s, u"Payments"_s, 70, viewsLogs, routes::earthlinkPayments},
        {"activity", Icon::history, accent, u"سجل النشاط"_s, u"Activity log"_s, 80, notCollector,
            routes::earthlinkActivityLog},
        {"support", Icon::supportAgent, accent, u"الدعم"_s, u"Support"_s, 100, notCollector, {}},
        {"tickets", Icon::receipt, accent, u"التذاكر"_s, u"Tickets"_s, 101, notCollector, routes::earthlinkTickets,
            "support"},
        {"faq", Icon::helpOutline, accent, u"الأسئلة الشائعة"_s, u"FAQ"_s, 102, notCollector,
            routes::earthlinkHelpCentre, "support"},
        {"chat", Icon::chat, green, u"المحادثة"_s, u"Chat"_s, 103, notCollector, routes::earthlinkChat, "support"},
        {"phones", Icon::phone, accent, u"الهواتف"_s, u"Phones"_s, 104, notCollector, routes::earthlinkPhones,
            "support"},
        {"link_stats", Icon::signalCellularAlt, amber, u"فحص حالة الخط"_s, u"Link state check"_s, 105, notCollector,
            routes::earthlinkLinkStats, "support"},
        {"errors", Icon::reportProblem, red, u"الأخطاء"_s, u"Errors"_s, 110, viewsLogs, routes::earthlinkErrors},
    };
    for (const Item& item : items) {
        // Stays empty for the two headings, which have no route to open.
        std::function<void(ProviderScope&)> open;
        // These two cases come before the general one because both rows also have a route, which
        // would otherwise open a page inside the app. The key is compared as text, since comparing
        // the bare pointers would not compare the words.
        if (QLatin1StringView(item.key) == QLatin1StringView("link_stats"))
            open = [](ProviderScope&) { detach(openLinkStatsPage(rootNavigator())); };
        else if (item.route == routes::earthlinkChat)
            open = [](ProviderScope& scope) { detach(openEarthlinkChat(scope)); };
        else if (!item.route.isEmpty())
            open = [route = item.route, arabic = item.arabic, english = item.english](
                       ProviderScope&) { pushPageOrPlaceholder(route, arabic, english); };
        // The labels, the route and the tests are copied into the entry, because the table ends
        // with this function. The label is picked by the language passed at each call, so it
        // follows a change of language.
        registry.addMenuEntry({.system = QString(kEarthlinkSystem),
            .key = QString::fromLatin1(item.key),
            .icon = item.icon,
            .color = item.color,
            .label = [arabic = item.arabic, english = item.english](
                         const QString& language) { return pickByLanguage(language, arabic, english); },
            .position = item.position,
            .dividerBefore = false,
            .shown = item.shown,
            .open = std::move(open),
            .group = QString::fromLatin1(item.group)});
    }
}

void registerEarthlinkGate(AreaRegistry& registry)
{
    // The gate takes the part by reference, so without a part no gate is made.
    registry.addPage(QString(routes::earthlinkGate), [](ProviderScope& scope) -> QWidget* {
        EarthlinkSessionPart* part = earthlinkPartOf(scope);
        return part ? new EarthlinkGate(scope, *part) : nullptr;
    });
}

// The argument says whether it is a 24-hour test user; none: a subscriber sold from the balance.
void registerNewSubscriberPages(AreaRegistry& registry)
{
    registry.addPage(
        QString(routes::earthlinkNewSubscriber), [](ProviderScope& scope, const std::any& argument) -> QWidget* {
            EarthlinkSessionPart* part = earthlinkPartOf(scope);
            // The pointer form of any_cast gives null for an empty argument or another type, where
            // the value form would throw. Such a call opens the ordinary form, as does an explicit
            // false.
            const bool* test = std::any_cast<bool>(&argument);
            return part ? new ElNewSubscriberPage(*part, elSalesHooksOf(scope), test && *test, elControllerOf(scope))
                        : nullptr;
        });
}

// Adds up the debts anew at each call and keeps nothing, so the result fits the debts and the
// controller's state of that moment. Callers that show it must ask again when
// watchEarthlinkDebts() reports a change.
QHash<QString, qint64> earthlinkDebtsByUser(AppController& controller)
{
    return elDebtsByUser(debtsOf(controller.registry()).state().debts, controller.state().isPanelDebts());
}

// Watches both sources of the sums above: the debts themselves and the controller's state, of
// which only a change of the active router is passed on. Both connections end with the owner.
void watchEarthlinkDebts(AppController& controller, QObject* owner, std::function<void()> changed)
{
    // Busy marks, the search and the sort leave the list's data shared: they change no debt here.
    QObject::connect(&debtsOf(controller.registry()), &DebtsNotifier::changed, owner,
        [changed](const DebtsState& previous, const DebtsState& next) {
            if (!previous.debts.isSharedWith(next.debts))
                changed();
        });
    QObject::connect(
        &controller, &AppController::changed, owner, [changed](const AppState& previous, const AppState& next) {
            if (previous.activeRouterId != next.activeRouterId)
                changed();
        });
}

// Used for both reading and writing the list's settings. With another key the settings already
// stored would no longer be found.
const QString kElListPrefsKey = u"el_users_prefs_v1"_s;

// The page's header buttons and "More"; true when his detail should be read again.
QCoro::Task<bool> runSubscriberPageAction(QWidget* context, ElSalesHooks hooks, QPointer<AppController> controller,
    QString action, ElSubscriber subscriber, std::optional<JsonObject> raw, QString currentMac)
{
    // The arguments are taken by value because the coroutine goes on after the caller's own have
    // gone. Refill and extend pass on their own answer, so a cancelled sale causes no new read.
    if (action == u"refill"_s) {
        auto refilling = refillSubscriber(context, hooks, subscriber, raw, controller);
        co_return co_await refilling;
    }
    if (action == u"extend"_s) {
        auto extending = confirmExtend24h(context, hooks, subscriber);
        co_return co_await extending;
    }
    // This sheet's result does not matter to the page, so the answer is false.
    if (action == u"password"_s) {
        auto showing = showPasswordsSheet(context, hooks, subscriber);
        co_await showing;
        co_return false;
    }
    // Any other action name ends up here and opens the full actions sheet. What was done in it is
    // not known, so the answer is true, at the price of one read that may not have been needed.
    ElActionsOptions options;
    options.detail = std::move(raw);
    options.currentMac = std::move(currentMac);
    options.controller = controller;
    auto acting = openElSubscriberActions(context, hooks, subscriber, std::move(options));
    co_await acting;
    co_return true;
}

void registerEarthlinkSubscriberScreens(AreaRegistry& registry)
{
    registry.addPage(QString(routes::earthlinkSubscribers), [](ProviderScope& scope) -> QWidget* {
        EarthlinkSessionPart* part = earthlinkPartOf(scope);
        if (!part)
            return nullptr;
        // The hooks below hold the controller and the scope by reference, so both must outlive the
        // page. The session part is held weakly where it is read later.
        AppController& controller = scope.read(appStateProvider);
        ElSubscriberListHooks hooks;
        hooks.debts = [&controller] { return earthlinkDebtsByUser(controller); };
        hooks.watchDebts = [&controller](QObject* owner, std::function<void()> changed) {
            watchEarthlinkDebts(controller, owner, std::move(changed));
        };
        hooks.readPrefs = [&controller] { return controller.store().text(kElListPrefsKey); };
        hooks.writePrefs = [&controller](const QString& text) { controller.store().setText(kElListPrefsKey, text); };
        // The row travels as the page's argument. The builder of that page takes it out as an
        // ElSubscriber, so another type here would give no page.
        hooks.openPage = [](const ElSubscriber& s) { pushRegisteredPage(QString(routes::earthlinkSubscriberPage), s); };
        // The list adds a way to open the subscriber's page from the sheet. The same sheet opened
        // from that page, in runSubscriberPageAction(), goes without it.
        hooks.openActions = [&scope](QWidget* context, const ElSubscriber& s) {
            ElActionsOptions options;
            options.openPage = [s] { pushRegisteredPage(QString(routes::earthlinkSubscriberPage), s); };
            detach(openElSubscriberActions(context, scope, s, std::move(options)));
        };
        hooks.filter = &scope.read(elUsersFilterProvider);
        hooks.nanoReadings = &scope.read(nanoReadingsProvider);
        hooks.nanoSettings = &scope.read(nanoSettingsProvider);
        // Empty while signed out, because the id is made from the session's user name. The
        // readings are then not asked for under a wrong id.
        hooks.routerId = [&controller, part = QPointer<EarthlinkSessionPart>(part)]() -> QString {
            if (!part || part->state().token.isEmpty())
                return {};
            // The user is passed as a pointer into the optional, or null when there is none. The
            // pointer holds only for this call and must not be kept.
            return earthlinkRouterIdOf(
                controller.state().user ? &*controller.state().user : nullptr, part->state().username);
        };
        hooks.loadNanoSettings = [&scope](QWidget* context) { detach(loadNanoSettings(context, scope)); };
        hooks.installTour
            = [&controller](QWidget* page, const GuideTour& tour) { installScreenTours(page, &controller, {tour}); };
        return new ElSubscriberListPage(part->session(), std::move(hooks));
    });
    registry.addPage(
        QString(routes::earthlinkSubscriberPage), [](ProviderScope& scope, const std::any& argument) -> QWidget* {
            // The page cannot be built without its row, so a missing argument or one of another
            // type gives null, as a missing session part does.
            const auto* row = std::any_cast<ElSubscriber>(&argument);
            EarthlinkSessionPart* part = earthlinkPartOf(scope);
            if (!row || !part)
                return nullptr;
            AppController& controller = scope.read(appStateProvider);
            NavigationChoice<ElTab>* tab = &scope.read(elTabProvider);
            ElSubscriberPageHooks hooks;
            // A user without debts is not in the map, and value() then gives 0.
            hooks.debtOf
                = [&controller](const QString& userId) { return earthlinkDebtsByUser(controller).value(userId); };
            hooks.watchDebts = [&controller](QObject* owner, std::function<void()> changed) {
                watchEarthlinkDebts(controller, owner, std::move(changed));
            };
            // The debts tab of the shell, searching for him.
            hooks.manageDebt = [&controller, tab](const QString& userId) {
                // The search and the tab are set before the pages above the shell are closed, so
                // the shell comes into view with the debts tab already chosen and filtered.
                debtsOf(controller.registry()).setSearchText(userId);
                tab->set(ElTab::debts);
                if (AppNavigator* navigator = rootNavigator())
                    navigator->popToFirst();
            };
            hooks.openLocation = [&controller, part](const ElSubscriber& s, qint64 debt) {
                SubscriberLocationRequest request;
                request.routerId = earthlinkRouterIdOf(
                    controller.state().user ? &*controller.state().user : nullptr, part->state().username);
                request.username = s.userId;
                // A subscriber without a display name is titled by the user id: an empty name with
                // the id "user12" gives "user12".
                request.title = s.displayName.isEmpty() ? s.userId : s.displayName;
                request.phone = s.mobile;
                // A debt of 0 or less is left unset, so the map page gets an amount only when
                // something is owed.
                if (debt > 0)
                    request.debt = debt;
                pushPageOrPlaceholder(
                    QString(routes::subscriberLocation), u"موقع المشترك"_s, u"Subscriber's location"_s, request);
            };
            // The sales hooks and the controller are looked up at each action, not when the page
            // opens, so an action uses those of its own moment.
            hooks.runAction = [&scope](QWidget* context, QString action, ElSubscriber s, std::optional<JsonObject> raw,
                                  QString mac) {
                return runSubscriberPageAction(context, elSalesHooksOf(scope), elControllerOf(scope), std::move(action),
                    std::move(s), std::move(raw), std::move(mac));
            };
            return new ElSubscriberPage(part->session(), *row, std::move(hooks));
        });
}

// The debts' price of each plan, under the reseller's EarthLink router id. The page holds the
// controller only through its hooks, so a page left open after a sign-out asks for nothing.
void registerEarthlinkDebtPrices(AreaRegistry& registry)
{
    registry.addPage(QString(routes::earthlinkDebtPrices), [](ProviderScope& scope) -> QWidget* {
        QPointer<AppController> controller(&scope.read(appStateProvider));
        // The router id is passed as a function because the session can end while the page is
        // open. It gives an empty id once the controller or the part is gone or the token is
        // empty.
        return new ElPlanPricesPage(panelPlanPricesHooks(controller, [controller]() -> QString {
            if (!controller)
                return {};
            const EarthlinkSessionPart* part = controller->registry().part<EarthlinkSessionPart>();
            if (!part || part->state().token.isEmpty())
                return {};
            const auto& user = controller->state().user;
            return earthlinkRouterIdOf(user ? &*user : nullptr, part->state().username);
        }));
    });
}

// EarthLink's news over the session's client; its loads raise the mark the menu's dot counts from.
void registerEarthlinkNews(AreaRegistry& registry)
{
    registry.addPage(QString(routes::earthlinkNews), [](ProviderScope& scope) -> QWidget* {
        AppController& controller = scope.read(appStateProvider);
        QPointer<EarthlinkSessionPart> part(earthlinkPartOf(scope));
        if (!part)
            return nullptr;
        // Held weakly, since the page's load may end after the counter has gone.
        QPointer<ElNewsUnseen> unseen(&scope.read(elNewsUnseenProvider));
        NewsPage::Hooks hooks;
        // Asked for at each load, so the page does not hold on to a client of its own; null once
        // the part is gone.
        hooks.client
            = [part]() -> std::shared_ptr<EarthlinkClient> { return part ? part->session().client() : nullptr; };
        hooks.mark = elNewsMarkOf(controller);
        // Runs after the page has raised the mark and counts the unseen news again, so the menu's
        // dot follows what was just read.
        hooks.markRaised = [unseen] {
            if (unseen)
                detach(unseen->recount());
        };
        return new NewsPage(std::move(hooks));
    });
}

void registerEarthlinkReports(AreaRegistry& registry)
{
    registry.addPage(QString(routes::earthlinkReports), [](ProviderScope& scope) -> QWidget* {
        EarthlinkSessionPart* part = earthlinkPartOf(scope);
        return part ? new EarthlinkReportsScreen(*part) : nullptr;
    });
}

// "My profile": the panel language, the account and its unlink (confirmed as on the sign-in screen).
void registerEarthlinkProfile(AreaRegistry& registry)
{
    registry.addPage(QString(routes::earthlinkProfile), [](ProviderScope& scope) -> QWidget* {
        QPointer<EarthlinkSessionPart> part(earthlinkPartOf(scope));
        if (!part)
            return nullptr;
        QPointer<AccountSystemsNotifier> systems(&scope.read(accountSystemsProvider));
        QPointer<EarthlinkLanguage> language(&scope.read(earthlinkLanguageProvider));
        EarthlinkProfilePage::Hooks hooks;
        // Like the hooks after it, this gives an empty value once the part is gone, so an open
        // page can still draw itself.
        hooks.username = [part] { return part ? part->state().username : QString(); };
        hooks.plansCount = [part] { return part ? int(part->state().accountTypes.size()) : 0; };
        hooks.watch = [part](QObject* owner, std::function<void()> changed) {
            if (part)
                QObject::connect(part, &EarthlinkSessionPart::changed, owner,
                    [changed](const EarthlinkSessionState& before, const EarthlinkSessionState& now) {
                        // The session's change signal comes for other reasons too. Only the two
                        // values the page reads from the state count, and for the plans that is
                        // their number: one plan swapped for another reports nothing.
                        if (before.username != now.username || before.accountTypes.size() != now.accountTypes.size())
                            changed();
                    });
        };
        hooks.client
            = [part]() -> std::shared_ptr<EarthlinkClient> { return part ? part->session().client() : nullptr; };
        // The two refreshes are separate: this one reads the account's systems record again, the
        // next one the session's own data.
        hooks.refreshSystems = [systems]() -> QCoro::Task<> {
            if (systems)
                co_await systems->refresh();
        };
        hooks.refreshSession = [part]() -> QCoro::Task<> {
            if (part)
                co_await part->session().refresh();
        };
        hooks.unlink = [part](QWidget* context, QString account) -> QCoro::Task<bool> {
            QPointer<QWidget> guard(context);
            auto asking = showConfirmDialog(context, appColors().error, Icon::linkOff,
                pickByLanguage(u"سيُفصل الحساب %1 عن حسابك في Orvex PRO."_s,
                    u"The account %1 will be unlinked from your Orvex PRO account."_s)
                    .arg(account),
                pickByLanguage(u"فك ارتباط حساب إيرثلنك"_s, u"Unlink the Earthlink account"_s),
                pickByLanguage(u"فك الارتباط"_s, u"Unlink"_s));
            const bool confirmed = co_await asking;
            // The dialog can stay open for long, so the part and the page are checked again after
            // it. If either is gone nothing is sent, even when the user agreed.
            if (!confirmed || !part || !guard)
                co_return false;
            auto unlinking = part->unlink(account);
            const CommandResult result = co_await unlinking;
            // A refused unlink shows the backend's message and gives false, so the caller does not
            // act as if the account were gone.
            if (!result.isSuccess()) {
                showToast(result.error().message, ToastType::error);
                co_return false;
            }
            co_return true;
        };
        // The choice goes to the panel's language provider, not to the page, so it outlasts the
        // page.
        hooks.setLanguage = [language](const QString& code) {
            if (language)
                language->set(code);
        };
        return new EarthlinkProfilePage(std::move(hooks));
    });
}

// The help centre needs no EarthLink session: it is public.
void registerEarthlinkHelpCentre(AreaRegistry& registry)
{
    // The scope is ignored and no part is looked up, so this page opens while signed out too.
    registry.addPage(
        QString(routes::earthlinkHelpCentre), [](ProviderScope&) -> QWidget* { return new HelpCenterPage; });
}

} // namespace

// Called with the registry the whole app is built from. The own system's devices bar must be
// registered before this, because registerEarthlinkShell() copies it during the call. The page
// builders only run later, so a page may name a route that is registered further down.
void registerEarthlink(AreaRegistry& registry)
{
    registerNewSubscriberPages(registry);
    registerEarthlinkSubscriberScreens(registry);
    registerEarthlinkGate(registry);
    registerEarthlinkShell(registry);
    registerEarthlinkMenu(registry);
    registerEarthlinkDebtPrices(registry);
    registerEarthlinkHelpCentre(registry);
    registerEarthlinkNews(registry);
    registerEarthlinkReports(registry);
    registerEarthlinkProfile(registry);
    addDevicesHeaderNotice(registry.services(), std::make_shared<VpnHeaderNotice>());
    // The type in the angle brackets is the interface other areas ask for; the class behind it
    // stays private to this place. The registry shares ownership of the object, so it needs no
    // owner here.
    registry.provide<DebtsOptionsCard>(std::make_shared<CollectorAccessOption>());
    registerEarthlinkMoneyPages(registry);
    registerEarthlinkBusinessPages(registry);
    registerEarthlinkTickets(registry);
    // Registered even before anyone signs in. The planner looks for the current scope and the
    // session part at each call, so one object serves the whole run.
    registry.provide<EarthlinkExpiryPlanner>(std::make_shared<SessionExpiryPlanner>());
    registry.provide<EarthlinkDemoStart>(std::make_shared<ReviewDemoStart>());
    registry.provide<ElCardRefill>(std::make_shared<SheetCardRefill>());
    registry.provide<EarthlinkBackgroundSync>(std::make_shared<ElBackgroundSync>());
}

} // namespace orvex
