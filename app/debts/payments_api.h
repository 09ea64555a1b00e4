#pragma once

#include "app/debts/debt_subscriber.h"
#include "app/debts/partial_payment.h"
#include "app/net/area_api.h"

namespace orvex {

// The payment endpoints around the debt operations: the partial payments' log and cancels, the
// subscribers a debt can be added to, the answer of the payment confirmation and the WhatsApp
// receipt.
class PaymentsApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    QCoro::Task<ApiResult<PartialPaymentLog>> fetchPartialLog(const QString& routerId, const QString& username) const;
    QCoro::Task<CommandResult> cancelPartial(const QString& routerId, const QString& username) const;
    QCoro::Task<CommandResult> cancelSinglePartial(
        const QString& routerId, const QString& username, const QString& logId) const;
    // q only when the search text is not empty.
    QCoro::Task<ApiResult<QList<DebtSubscriber>>> debtSubscribers(const QString& routerId, const QString& query) const;
    QCoro::Task<CommandResult> markPayment(
        bool isPaid, const QString& monthKey, const QString& routerId, const QString& username) const;
    // True when the backend will send it later (data.later).
    QCoro::Task<ApiResult<bool>> sendWhatsAppMessage(const QString& phone, const QString& message) const;
};

} // namespace orvex
