/*
 * Fills the page table with factories that build the own system's subscriber pages. Registering
 * only stores the lambdas; a page comes into being when its factory runs, and each page that needs
 * the controller reads it from the ProviderScope at that moment. The router, client and list view
 * are therefore those of the opening, not of the registration.
 */
#include "app/subscribers/ui/subscribers_pages.h"

#include "app/session/nano_providers.h"

#include "app/kit/page_table.h"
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
        // A factory may yield nullptr: with no current router there is no id to give the form, so
        // whoever opens the route must cope with getting no page.
        if (routerId.isEmpty())
            return nullptr;
        return new AddPppoeUserScreen(routerId, userType, controller.client());
    };
}

} // namespace

void registerSubscriberPages(PageTable& table)
{
    table.add(routes::addTestPppoeUser, addUserPage(u"test"_s));
    table.add(routes::addMonthlyPppoeUser, addUserPage(u"monthly"_s));
    table.add(routes::ownSystemShell,
        [](ProviderScope& scope) -> QWidget* { return new OwnShell(scope.read(appStateProvider), scope); });
    table.add(routes::resellerTab,
        [](ProviderScope& scope) -> QWidget* { return new ResellerTabPage(scope.read(appStateProvider)); });
    table.add(routes::pendingOperations,
        [](ProviderScope& scope) -> QWidget* { return new PendingOperationsScreen(scope.read(appStateProvider)); });
    table.add(routes::myCollections, [](ProviderScope&) -> QWidget* { return new MyCollectionsPage; });
    table.add(routes::subscribersList, [](ProviderScope& scope) -> QWidget* {
        AppController& controller = scope.read(appStateProvider);
        auto* screen = new SubscribersListScreen(controller, controller.state().subscriberListView);
        // Nano readings and settings come from their own providers, so they are handed over after
        // construction, before the screen leaves the factory.
        screen->setNano(&scope.read(nanoReadingsProvider), &scope.read(nanoSettingsProvider));
        return screen;
    });
}

} // namespace orvex
