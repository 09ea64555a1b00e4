#include "app/subscribers/ui/payment_hand_over.h"

namespace orvex {

namespace {
PaymentConfirmOpener& opener()
{
    static PaymentConfirmOpener installed;
    return installed;
}
} // namespace

void setPaymentConfirmOpener(PaymentConfirmOpener confirm)
{
    opener() = std::move(confirm);
}

bool hasPaymentConfirmOpener()
{
    return bool(opener());
}

QCoro::Task<std::optional<PaymentAnswerToast>> confirmProposedPayment(
    QWidget* context, AppController* controller, DebtDraft draft)
{
    // A copy: a later install must not destroy the function while it runs.
    const PaymentConfirmOpener confirm = opener();
    if (!confirm)
        co_return std::nullopt;
    auto asking = confirm(context, controller, std::move(draft));
    co_return co_await asking;
}

} // namespace orvex
