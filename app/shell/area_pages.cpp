#include "app/shell/area_pages.h"

#include "app/account/ui/account_pages.h"
#include "app/debts/ui/debts_pages.h"
#include "app/kit/page_table.h"
#include "app/nano/ui/nano_pages.h"
#include "app/routers/ui/routers_pages.h"
#include "app/subscribers/ui/subscribers_pages.h"

namespace orvex {

void registerAreaPages(PageTable& table)
{
    // One line per area, in the order of ORVEX_AREAS.
    registerRouterPages(table);
    registerNanoPages(table);
    registerSubscriberPages(table);
    registerDebtPages(table);
    registerAccountPages(table);
}

} // namespace orvex
