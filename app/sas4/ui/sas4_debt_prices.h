#pragma once

// The SAS4 page's debt prices: the panel accounts' shared prices page with the company's end-user
// price as the source, one flat list, a dot by the plan's name, prices typed in either script.

#include "app/earthlink/el_plan_prices.h"
#include "app/earthlink/ui/el_plan_prices_page.h"

namespace orvex {

inline const QString kSas4PlanPricesPath = QStringLiteral("orvex-api/sas4/plan_prices.php");

PlanPricesLook sas4PlanPricesLook();

} // namespace orvex
