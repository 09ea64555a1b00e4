/*
 * Fills a route table with factories for the debt pages and installs the coroutine that asks about
 * a proposed payment. Registering builds no page: each factory makes a new one when it is called,
 * reading the controller from the scope it is given and passing on its address. The payment
 * question is handed over as a plain function pointer, and turns the dialog's outcome into a toast
 * for the screen that asked.
 */
#include "app/debts/ui/debts_pages.h"

#include "app/debts/ui/collectors_manager_page.h"
#include "app/debts/ui/debt_prices_page.h"
#include "app/debts/ui/debts_log_page.h"
#include "app/debts/ui/debts_screen.h"
#include "app/debts/ui/inventory_screen.h"
#include "app/debts/ui/my_collections_page.h"
#include "app/debts/ui/payment_confirmation.h"
#include "app/debts/ui/reports_section.h"
#include "app/kit/page_table.h"
#include "app/session/app_state_provider.h"
#include "app/subscribers/ui/payment_hand_over.h"

namespace orvex {

namespace {
// The draft comes by value because this is a coroutine: its frame keeps the draft even when the
// caller's own is gone. Both pointers are used before the wait and not after it, so nothing here
// touches them once the dialog has answered.
QCoro::Task<std::optional<PaymentAnswerToast>> askAboutProposedPayment(
    QWidget* context, AppController* controller, DebtDraft draft)
{
    auto shown = showPaymentConfirmDialog(context, controller, std::move(draft));
    const std::optional<PaymentConfirmationOutcome> outcome = co_await shown;
    // No outcome stays no toast, which the caller can tell from a toast with an empty text.
    if (!outcome)
        co_return std::nullopt;
    co_return PaymentAnswerToast{outcome->text, outcome->kind};
}
} // namespace

void registerDebtPages(PageTable& table)
{
    table.add(QString(routes::debtsTab),
        [](ProviderScope& scope) -> QWidget* { return new DebtsScreen(&scope.read(appStateProvider)); });
    table.add(QString(routes::debtsLog),
        [](ProviderScope& scope) -> QWidget* { return new DebtsLogPage(&scope.read(appStateProvider)); });
    table.add(QString(routes::monthlyInventory),
        [](ProviderScope& scope) -> QWidget* { return new MonthlyInventoryScreen(&scope.read(appStateProvider)); });
    // The agent tools' operations log shares the debts log's records, rows and sheets.
    table.add(QString(routes::operationsLog),
        [](ProviderScope& scope) -> QWidget* { return new OperationsLogPage(&scope.read(appStateProvider)); });
    table.add(QString(routes::debtPrices),
        [](ProviderScope& scope) -> QWidget* { return new DebtPricesPage(&scope.read(appStateProvider)); });
    table.add(QString(routes::collectorsManager),
        [](ProviderScope& scope) -> QWidget* { return new CollectorsManagerScreen(&scope.read(appStateProvider)); });
    table.add(QString(routes::myCollections),
        [](ProviderScope& scope) -> QWidget* { return new MyCollectionsScreen(&scope.read(appStateProvider)); });
    table.add(QString(routes::reports),
        [](ProviderScope& scope) -> QWidget* { return new DebtReportsScreen(&scope.read(appStateProvider)); });
    // The subscriber screens ask about the first month of an activation or a new subscriber here.
    setPaymentConfirmOpener(&askAboutProposedPayment);
}

} // namespace orvex
