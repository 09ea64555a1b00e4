#include "app/debts/ui/debts_pages.h"

#include "app/debts/ui/debts_screen.h"
#include "app/kit/page_table.h"
#include "app/session/app_state_provider.h"

namespace orvex {

void registerDebtPages(PageTable& table)
{
    table.add(QString(routes::debtsTab),
        [](ProviderScope& scope) -> QWidget* { return new DebtsScreen(&scope.read(appStateProvider)); });
}

} // namespace orvex
