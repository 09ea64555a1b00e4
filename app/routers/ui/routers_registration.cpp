/*
 * Registers the routers area: two menu entries and the two pages they open. An entry and its page
 * meet only through the route name, so both have to use the same constant. Colour, label,
 * visibility and opening are callbacks, worked out when they are called and not at registration,
 * so they go by the theme, language and state of that moment.
 */
#include "app/routers/ui/routers_registration.h"

#include "app/base/texts.h"
#include "app/kit/app_theme.h"
#include "app/kit/area_registry.h"
#include "app/routers/ui/router_choice_screen.h"
#include "app/routers/ui/router_validation_screen.h"
#include "app/routers/ui/routers_routes.h"
#include "app/session/app_state_provider.h"
#include "app/session/system_providers.h"

using namespace Qt::StringLiterals;

namespace orvex {

void registerRouters(AreaRegistry& registry)
{
    registry.addMenuEntry({.system = QString(kOwnSystem),
        .key = u"router_logs"_s,
        .icon = Icon::reportProblem,
        .color = [] { return appColors().error; },
        .label = [](const QString& language) { return appText(language, "system_errors"); },
        .position = 30,
        .dividerBefore = false,
        .shown = [](const MenuAudience& audience) { return !audience.collector; },
        .open =
            [](ProviderScope& scope) {
                // Without a current router there is nothing to read.
                if (scope.read(appStateProvider).state().routerId.isEmpty())
                    return;
                pushPageOrPlaceholder(
                    routers_routes::routerLogs, appText(u"ar", "system_errors"), appText(u"en", "system_errors"));
            }});
    // Collectors see this entry only when there is a choice to make: with one router it is hidden,
    // with two it is shown. Everyone else sees it whatever the count.
    registry.addMenuEntry({.system = QString(kOwnSystem),
        .key = u"routers"_s,
        .icon = Icon::router,
        .color = [] { return appColors().accent; },
        .label = [](const QString& language) { return appText(language, "back_to_servers"); },
        .position = 90,
        .dividerBefore = true,
        .shown = [](const MenuAudience& audience) { return !audience.collector || audience.routerCount >= 2; },
        .open =
            [](ProviderScope&) {
                pushPageOrPlaceholder(
                    routes::routerChoice, appText(u"ar", "back_to_servers"), appText(u"en", "back_to_servers"));
            }});
    registry.addPage(QString(routes::routerChoice), [](ProviderScope& scope) -> QWidget* {
        return new RouterChoiceScreen(scope.read(appStateProvider), &scope.read(managementSystemProvider));
    });
    registry.addPage(QString(routers_routes::routerLogs), [](ProviderScope& scope) -> QWidget* {
        // Checked here as well as in the menu entry, because the page is registered under its own
        // route and does not depend on that entry's guard.
        AppController& controller = scope.read(appStateProvider);
        // Without a current router there is nothing to read.
        if (controller.state().routerId.isEmpty())
            return nullptr;
        // The screen gets the router id as it is when the page is built.
        return new SystemErrorsScreen(controller, controller.state().routerId);
    });
}

} // namespace orvex
