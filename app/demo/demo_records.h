#pragma once

// The records the mock backend builds from the sample world: the debts of the EarthLink router,
// saved locations, the subscribers' radio readings and the computed driving route.

#include "app/base/json.h"
#include "app/demo/demo_request.h"

#include <QDateTime>

namespace orvex {

class DemoEarthlinkState;
struct DemoSubscriber;

// "YYYY-MM-DD HH:MM:SS" in local time.
QString demoDateTime(const QDateTime& at);
qint64 epochSeconds(const QDateTime& at);

// What the user still owes in whole dinars: unpaid refills and unpaid special debts (partial
// payments not deducted).
qint64 remainingDebtOf(const DemoEarthlinkState& world, const QString& userId);
qint64 partialPaidTotal(const DemoEarthlinkState& world, const QString& userId);
// Large debtors always have a saved location, about half of the small ones and most others.
bool hasDemoLocation(const DemoEarthlinkState& world, const DemoSubscriber& subscriber);
JsonObject demoLocationRecord(const DemoSubscriber& subscriber);

// The answer of debts/list.php for the router.
JsonObject demoDebts(const DemoEarthlinkState& world, const QString& routerId);

JsonObject demoRadioReading(const DemoEarthlinkState& world, const DemoSubscriber& subscriber);
// The answer of reseller/nano.php by its action.
JsonObject demoNanoReadings(const DemoEarthlinkState& world, const DemoFields& fields);

// A plausible road between two points: three legs with two bends, 25 points.
JsonObject demoFallbackRoute(const DemoFields& fields);

} // namespace orvex
