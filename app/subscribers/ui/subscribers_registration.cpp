/*
 * Registers the subscribers' area with the shell: the dashboard tab with its app bar, and the
 * factories of the pages opened by route. All the callbacks here run after registration and look
 * up the controller then, through the ProviderScope. The subscribers' own state, such as the list
 * view, is reached through the controller's registry of parts. Buttons and form callbacks can
 * outlive what they act on, so they hold guarded pointers.
 */
#include "app/subscribers/ui/subscribers_registration.h"

#include "app/nano/ui/nano_providers.h"

#include "app/base/detach.h"
#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/area_registry.h"
#include "app/maps/located_subscribers.h"
#include "app/net/session_user.h"
#include "app/session/app_state_provider.h"
#include "app/subscribers/subscribers_notifier.h"
#include "app/subscribers/ui/add_pppoe_user_screen.h"
#include "app/subscribers/ui/dashboard_actions.h"
#include "app/subscribers/ui/reseller_tab_page.h"
#include "app/subscribers/ui/router_header_title.h"
#include "app/subscribers/ui/subscribers_list_screen.h"
#include "app/subscribers/ui/subscribers_routes.h"

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

PageTable::Factory addUserPage(const QString& userType)
{
    return [userType](ProviderScope& scope) -> QWidget* {
        AppController& controller = scope.read(appStateProvider);
        const QString routerId = controller.state().routerId;
        if (routerId.isEmpty())
            return nullptr;
        auto* form = new AddPppoeUserScreen(routerId, userType, controller.client());
        QPointer<AppController> guard(&controller);
        form->setOnLocated([guard](const QString& router, const QString& username) {
            // A controller already gone and a registry without this part both end as nullptr here,
            // and the new location is then simply not reported.
            if (LocatedSubscribers* located = guard ? guard->registry().part<LocatedSubscribers>() : nullptr)
                located->onSubscriberLocatedChanged(router, username, true);
        });
        return form;
    };
}

bool mayAddSubscribers(const AppState& state)
{
    // Only a signed-in collector is held to the add_subscriber permission; other users pass, and
    // so does a state without a user. The order matters: the first test keeps the two dereferences
    // after it away from an empty user.
    return !state.user || !state.user->isCollector() || hasPermission(*state.user, u"add_subscriber"_s);
}

// The dashboard's app bar: the current router as its title, adding a subscriber (when allowed) and
// the subscriber views.
TabEntry::AppBar dashboardAppBar()
{
    TabEntry::AppBar bar;
    bar.title = [](ProviderScope& scope) -> QWidget* {
        return new RouterHeaderTitle(subscribersOf(scope.read(appStateProvider).registry()));
    };
    // Takes the value "add" or an empty string by the same test that decides on the add button
    // below. Keep the two tests alike, so that the key tells apart the two sets of actions.
    bar.key = [](ProviderScope& scope) {
        return mayAddSubscribers(scope.read(appStateProvider).state()) ? u"add"_s : QString();
    };
    bar.actions = [](QWidget* context, ProviderScope& scope) {
        AppController& controller = scope.read(appStateProvider);
        // The lambdas below run on a later click, when the widget or the controller may be
        // destroyed; each checks both pointers before it starts its sheet or form.
        const QPointer<QWidget> contextGuard(context);
        const QPointer<AppController> controllerGuard(&controller);
        QList<ShellBarAction> actions;
        if (mayAddSubscribers(controller.state())) {
            // The green is chosen as the list is built, so a change between light and dark shows
            // only after the actions are asked for again.
            actions.append({Icon::personAdd, translate("add_user"),
                appColors().light ? QColor(0x22, 0xC5, 0x5E) : QColor(0x34, 0xD3, 0x99), u"shell.add"_s,
                [contextGuard, controllerGuard] {
                    if (contextGuard && controllerGuard)
                        detach(openAddSubscriber(contextGuard, *controllerGuard));
                },
                {}});
        }
        actions.append({Icon::tune, translate("view_options"), appColors().accent, u"shell.views"_s,
            [contextGuard, controllerGuard] {
                if (contextGuard && controllerGuard)
                    detach(openViewOptionsSheet(contextGuard, *controllerGuard));
            },
            {}});
        return actions;
    };
    return bar;
}

} // namespace

void registerSubscribers(AreaRegistry& registry)
{
    // The dashboard's route is registered twice: here as a tab with its icon, label and bar, and
    // below as the page that builds the widget. Both must use the same route name.
    registry.addTab({.system = QString(kOwnSystem),
        .route = QString(routes::resellerTab),
        .icon = Icon::spaceDashboard,
        .labelKey = "reseller",
        .placeholderArabic = u"لوحة التحكم"_s,
        .placeholderEnglish = u"Dashboard"_s,
        .position = 1,
        .shown = {},
        .badge = {},
        .appBar = dashboardAppBar()});
    registry.addPage(subscribers_routes::addTestPppoeUser, addUserPage(u"test"_s));
    registry.addPage(subscribers_routes::addMonthlyPppoeUser, addUserPage(u"monthly"_s));
    registry.addPage(routes::resellerTab,
        [](ProviderScope& scope) -> QWidget* { return new ResellerTabPage(scope.read(appStateProvider)); });
    registry.addPage(routes::subscribersList, [](ProviderScope& scope) -> QWidget* {
        AppController& controller = scope.read(appStateProvider);
        auto* screen = new SubscribersListScreen(controller, subscribersOf(controller.registry()).state().listView);
        screen->setNano(&scope.read(nanoReadingsProvider), &scope.read(nanoSettingsProvider));
        return screen;
    });
}

} // namespace orvex
