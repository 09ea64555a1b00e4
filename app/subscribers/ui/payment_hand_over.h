#pragma once

#include "app/base/enums.h"
#include "app/subscribers/ppp_user.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

class QWidget;

namespace orvex {

class AppController;

// The toast the payment confirmation closed with.
using PaymentAnswerToast = std::pair<QString, ToastType>;

// Asks whether a subscriber just activated or added has paid for the month the backend proposes.
// The debts area owns the dialog and provides this service when it registers; without it nothing
// is asked.
class ProposedPaymentQuestion
{
public:
    static constexpr const char* kServiceName = "ProposedPaymentQuestion";
    virtual ~ProposedPaymentQuestion() = default;
    // The toast of the answer; none when the user dismissed the dialog.
    virtual QCoro::Task<std::optional<PaymentAnswerToast>> ask(
        QWidget* context, AppController* controller, DebtDraft draft)
        = 0;
};

// The toast of the answer through the current scope's service; none when the user dismissed the
// dialog or no area provides it.
QCoro::Task<std::optional<PaymentAnswerToast>> confirmProposedPayment(
    QWidget* context, AppController* controller, DebtDraft draft);

} // namespace orvex
