// The debts screen's entry points to the payment dialog, the add-debt sheet, the partial payments
// and the small state pieces.

#include "app/debts/ui/debt_dialogs.h"
#include "app/debts/debts_notifier.h"

#include "app/base/detach.h"
#include "app/debts/ui/add_debt_sheet.h"
#include "app/debts/ui/debt_status_pieces.h"
#include "app/debts/ui/debts_options_sheet.h"
#include "app/debts/ui/partial_payments_section.h"
#include "app/debts/ui/payment_dialog.h"
#include "app/kit/modal_route.h"
#include "app/session/app_state_provider.h"

using namespace std::chrono_literals;

namespace orvex {

namespace {
AppController* currentController()
{
    return ProviderScope::hasCurrent() ? &ProviderScope::current().read(appStateProvider) : nullptr;
}

// The router is taken when the amount is confirmed, not when the request leaves. The display name
// goes as stored, also when empty: the backend shows the user name for a debtor without one.
void addSpecialDebtFor(AppController& controller, const DebtSubscriber& s, const PaymentDialogResult& r)
{
    detach(debtsOf(controller.registry())
               .addSpecialDebt(controller.state().debtsRouterId(), r.amount, s.subscriberName, r.note, s.phoneNumber,
                   s.pppUsername));
}
} // namespace

QCoro::Task<std::optional<PaymentDialogResult>> askPaymentAmount(QWidget* context, PaymentRequest request)
{
    auto* dialog = new PaymentDialog(std::move(request));
    ModalLook look;
    look.maxWidth = 404; // a 360 wide column inside the card's padding
    auto shown = showAppDialog(context, dialog, true, look);
    const std::optional<QVariant> result = co_await shown;
    if (!result || result->metaType() != QMetaType::fromType<PaymentDialogResult>())
        co_return std::nullopt;
    co_return result->value<PaymentDialogResult>();
}

void openDebtsOptions(QWidget* context)
{
    detach(showDebtsOptions(context, currentController()));
}

void openAddDebtSheet(QWidget* context)
{
    AppController* controller = currentController();
    QPointer<AppController> guard(controller);
    showAddDebtSheet(context, controller, [guard](const DebtSubscriber& s, const PaymentDialogResult& r) {
        if (guard)
            addSpecialDebtFor(*guard, s, r);
    });
}

QWidget* createPartialPaymentsSection(const Debtor& debtor, QWidget* parent)
{
    return new PartialPaymentsSection(currentController(), debtor, parent);
}

void updatePartialPaymentsSection(QWidget* section, const Debtor& debtor)
{
    if (auto* partial = qobject_cast<PartialPaymentsSection*>(section))
        partial->setDebtor(debtor);
}

QWidget* createPendingSyncChip(QWidget* parent)
{
    return new PendingSyncChip(currentController(), parent);
}

QWidget* createCollectorsPendingBanner(QWidget* parent)
{
    return new CollectorsPendingBanner(currentController(), parent);
}

QWidget* createDebtorPendingChip(const QString& username, QWidget* parent)
{
    return new DebtorPendingChip(currentController(), username, parent);
}

QWidget* createLocatedBadge(const QString& username, QWidget* avatar)
{
    return new LocatedBadge(currentController(), username, avatar);
}

void setDebtorOfPiece(QWidget* piece, const QString& username)
{
    if (auto* chip = qobject_cast<DebtorPendingChip*>(piece))
        chip->setUsername(username);
    else if (auto* badge = qobject_cast<LocatedBadge*>(piece))
        badge->setUsername(username);
}

} // namespace orvex
