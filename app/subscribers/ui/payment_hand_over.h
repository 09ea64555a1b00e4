#pragma once

#include "app/base/enums.h"
#include "app/subscribers/ppp_user.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace orvex {

class AppController;

// The toast the payment confirmation closed with.
using PaymentAnswerToast = std::pair<QString, ToastType>;

// Asks whether a subscriber just activated or added has paid for the month the backend proposes.
// The debts area owns the dialog and installs the opener when it registers its pages; without it
// nothing is asked.
using PaymentConfirmOpener = std::function<QCoro::Task<std::optional<PaymentAnswerToast>>(
    QWidget* context, AppController* controller, DebtDraft draft)>;
void setPaymentConfirmOpener(PaymentConfirmOpener opener);
bool hasPaymentConfirmOpener();

// The toast of the answer; none when the user dismissed the dialog or no area provides it.
QCoro::Task<std::optional<PaymentAnswerToast>> confirmProposedPayment(
    QWidget* context, AppController* controller, DebtDraft draft);

} // namespace orvex
