#include "app/subscribers/ui/payment_hand_over.h"

#include "app/base/service_registry.h"

namespace orvex {

QCoro::Task<std::optional<PaymentAnswerToast>> confirmProposedPayment(
    QWidget* context, AppController* controller, DebtDraft draft)
{
    // Held for the whole question: a service replaced meanwhile stays alive while it runs.
    const std::shared_ptr<ProposedPaymentQuestion> confirmation = findService<ProposedPaymentQuestion>();
    if (!confirmation)
        co_return std::nullopt;
    auto asking = confirmation->ask(context, controller, std::move(draft));
    co_return co_await asking;
}

} // namespace orvex
