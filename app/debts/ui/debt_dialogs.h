#pragma once

#include "app/debts/debts_snapshot.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace orvex {

// The debts dialogs and small pieces that the debts screen and the debt card open or place. The
// screen and the card know them only through these declarations, so their implementation can
// grow on its own.

// A chip under the amount field that fills in a ready amount.
struct QuickAmount
{
    QString label;
    qint64 amount = 0;
};

// What the payment dialog asks for. Amounts are whole dinars.
struct PaymentRequest
{
    QString title;
    QString confirmLabel;
    bool withNote = false;
    qint64 initialAmount = 0; // 0: the field starts empty
    QString initialNote;
    qint64 minAmount = 1000;
    QString minNote; // said after the least amount when one is refused
    qint64 maxAmount = 100'000'000;
    QString maxLabel; // names the largest amount in its message ("the limit" when empty)
    std::optional<qint64> owedAmount; // shows the still-owed and left-after lines
    qint64 step = 1000;
    QList<QuickAmount> quickAmounts;
};

struct PaymentDialogResult
{
    qint64 amount = 0;
    QString note;
};

// Asks for an amount (and a note); none when cancelled or dismissed.
QCoro::Task<std::optional<PaymentDialogResult>> askPaymentAmount(QWidget* context, PaymentRequest request);

// The debts options sheet of the screen's header.
void openDebtsOptions(QWidget* context);

// The add-debt sheet: a special debt for any subscriber of the router, found by name or phone.
void openAddDebtSheet(QWidget* context);

// The partial payments section of an open debt card whose debtor has part-payments held against
// the debt; `update` hands it the debtor again after every change of the list.
QWidget* createPartialPaymentsSection(const Debtor& debtor, QWidget* parent);
void updatePartialPaymentsSection(QWidget* section, const Debtor& debtor);

// Pieces of the debts screen and the card that watch the state themselves. Each may give nullptr
// when it has nothing to show at all; the caller then leaves its place empty.
QWidget* createPendingSyncChip(QWidget* parent);
QWidget* createCollectorsPendingBanner(QWidget* parent);
// The amount of this debtor's pending collection requests, shown only while it is 1 or more.
QWidget* createDebtorPendingChip(const QString& username, QWidget* parent);
// The pin at the corner of the avatar: whether the subscriber's location is saved. The badge
// places itself inside `avatar`.
QWidget* createLocatedBadge(const QString& username, QWidget* avatar);
// A piece made by one of the two above, for another debtor (a card that shows another row).
void setDebtorOfPiece(QWidget* piece, const QString& username);

} // namespace orvex
