#pragma once

// The mock EarthLink panel: answers every request of the EarthLink client from the sample world.

#include "app/base/json.h"
#include "app/demo/demo_request.h"

#include <QDateTime>

namespace orvex {

class DemoEarthlinkState;
struct DemoRefill;
struct DemoSubscriber;

// The answer body (an envelope, or a bare body for a few paths) from the process's world at the
// clock's now; may throw on a broken request (a negative page).
JsonValue answerEarthlinkPanel(const DemoRequest& request);
JsonValue answerEarthlinkPanel(const DemoRequest& request, DemoEarthlinkState& world, const QDateTime& now);

// "DD/MM/YYYY hh:mm AM", the panel's own form.
QString formatPanelDate(const QDateTime& at);
// "Active", "ExpiringSoon" (under 72 hours left) or "Suspended".
QString demoAccountStatus(const DemoSubscriber& subscriber, const QDateTime& now);

JsonObject demoEarthlinkUserRow(
    const DemoEarthlinkState& world, const DemoSubscriber& subscriber, const QDateTime& now);
JsonObject demoEarthlinkSessionRow(const DemoSubscriber& subscriber, const QDateTime& now);
JsonObject demoEarthlinkInvoiceRow(const DemoRefill& refill, qsizetype position);

} // namespace orvex
