/*
 * Binds three EarthLink routes to factories that build their pages. Each factory captures nothing
 * and derives the sales hooks from the scope it is called with, so no page depends on state held
 * here.
 */
#include "app/earthlink/ui/el_business_registration.h"

#include "app/base/texts.h"
#include "app/earthlink/ui/earthlink_routes.h"
#include "app/earthlink/ui/el_affiliates_page.h"
#include "app/earthlink/ui/el_card_affiliate_page.h"
#include "app/earthlink/ui/el_cards_page.h"
#include "app/earthlink/ui/el_sales_scope.h"
#include "app/kit/area_registry.h"
#include "app/kit/page_table.h"

using namespace Qt::StringLiterals;

namespace orvex {

void registerEarthlinkBusinessPages(AreaRegistry& registry)
{
    registry.addPage(QString(routes::earthlinkAffiliates),
        [](ProviderScope& scope) -> QWidget* { return new AffiliatesPage(elSalesHooksOf(scope)); });
    registry.addPage(QString(routes::earthlinkCardAffiliate),
        [](ProviderScope& scope) -> QWidget* { return new ChangeCardAffiliatePage(elSalesHooksOf(scope)); });
    // The cards page receives a callback for opening the prices, which goes by route name and
    // leaves the page unaware of its target.
    registry.addPage(QString(routes::earthlinkPrepaidCards), [](ProviderScope& scope) -> QWidget* {
        return new PrepaidCardsPage(elSalesHooksOf(scope),
            [] { pushPageOrPlaceholder(QString(routes::earthlinkCardPrices), u"أسعار البطاقات"_s, u"Card prices"_s); });
    });
}

} // namespace orvex
