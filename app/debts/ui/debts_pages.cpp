#include "app/debts/ui/debts_pages.h"

#include "app/debts/ui/collectors_manager_page.h"
#include "app/debts/ui/debts_screen.h"
#include "app/debts/ui/my_collections_page.h"
#include "app/kit/page_table.h"
#include "app/session/app_state_provider.h"

namespace orvex {

void registerDebtPages(PageTable& table)
{
    table.add(QString(routes::debtsTab),
        [](ProviderScope& scope) -> QWidget* { return new DebtsScreen(&scope.read(appStateProvider)); });
    table.add(QString(routes::collectorsManager),
        [](ProviderScope& scope) -> QWidget* { return new CollectorsManagerScreen(&scope.read(appStateProvider)); });
    table.add(QString(routes::myCollections),
        [](ProviderScope& scope) -> QWidget* { return new MyCollectionsScreen(&scope.read(appStateProvider)); });
}

} // namespace orvex
