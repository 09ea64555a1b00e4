#include "app/subscribers/ui/subscribers_registration.h"

#include "app/session/nano_providers.h"

#include "app/kit/area_registry.h"
#include "app/session/app_state_provider.h"
#include "app/subscribers/ui/add_pppoe_user_screen.h"
#include "app/subscribers/ui/own_shell.h"
#include "app/subscribers/ui/pending_operations_page.h"
#include "app/subscribers/ui/reseller_tab_page.h"
#include "app/subscribers/ui/subscribers_list_screen.h"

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
        return new AddPppoeUserScreen(routerId, userType, controller.client());
    };
}

} // namespace

void registerSubscribers(AreaRegistry& registry)
{
    registry.addPage(routes::addTestPppoeUser, addUserPage(u"test"_s));
    registry.addPage(routes::addMonthlyPppoeUser, addUserPage(u"monthly"_s));
    registry.addPage(routes::ownSystemShell,
        [](ProviderScope& scope) -> QWidget* { return new OwnShell(scope.read(appStateProvider), scope); });
    registry.addPage(routes::resellerTab,
        [](ProviderScope& scope) -> QWidget* { return new ResellerTabPage(scope.read(appStateProvider)); });
    registry.addPage(routes::pendingOperations,
        [](ProviderScope& scope) -> QWidget* { return new PendingOperationsScreen(scope.read(appStateProvider)); });
    registry.addPage(routes::subscribersList, [](ProviderScope& scope) -> QWidget* {
        AppController& controller = scope.read(appStateProvider);
        auto* screen = new SubscribersListScreen(controller, controller.state().subscriberListView);
        screen->setNano(&scope.read(nanoReadingsProvider), &scope.read(nanoSettingsProvider));
        return screen;
    });
}

} // namespace orvex
