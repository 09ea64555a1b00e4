#pragma once

// The steps a sale of the new-subscriber form and of the card refill hands on: the charge from the
// balance with the deposit password, the debt of the sale, the notice of an unknown outcome and the
// refresh after a change. One place, so that each step is the actions' own where they have it.

#include "app/earthlink/el_client.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace orvex {

class EarthlinkSessionPart;

struct ElSaleCharge
{
    QString title;
    QList<std::pair<QString, QString>> rows;
    QString confirmLabel;
    // The plan whose cost comes off the balance; none when unknown.
    std::optional<qint64> accountIndex;
    // Given the deposit password; throws the EarthlinkError to show.
    std::function<QCoro::Task<>(QString)> action;
};

// True when the sale went through.
QCoro::Task<bool> chargeFromBalance(QWidget* context, EarthlinkSessionPart* part, ElSaleCharge charge);
// Records the sale in the debts and asks whether the subscriber paid.
QCoro::Task<> addDebtAfterSale(QWidget* context, EarthlinkSessionPart* part, QDateTime saleTime, QString username);
// An EarthLink failure of a change: the "No answer" notice when the outcome is unknown (its wording
// speaking of a charge when `charged`), else an error toast.
void handleElFailure(QWidget* context, EarthlinkSessionPart* part, const EarthlinkError& error, bool charged);
// The session, then the EarthLink debts, once a change went through (not waited for).
void refreshAfterElChange(EarthlinkSessionPart* part);

} // namespace orvex
