#pragma once

#include "app/debts/debts_snapshot.h"
#include "app/debts/partial_payment.h"
#include "app/debts/ui/payment_pieces.h"

#include <QCoro/QCoroTask>

#include <optional>

class QVBoxLayout;

namespace orvex {

class AppController;

// The partial payments of an open debt card: the surplus warning, the total, one row per payment
// with its cancel button, and "cancel all". It loads the log when first shown and again, silently,
// whenever the debtor's partial total changes.
class PartialPaymentsSection final : public TintedPanel
{
    Q_OBJECT
public:
    PartialPaymentsSection(AppController* controller, const Debtor& debtor, QWidget* parent = nullptr);

    void setDebtor(const Debtor& debtor);
    QCoro::Task<> load(bool silent);

    bool isLoading() const { return m_loading; }
    QString error() const { return m_error; }
    const std::optional<PartialPaymentLog>& log() const { return m_log; }
    QString totalText() const;
    QString warningText() const;
    QList<QAbstractButton*> cancelOneButtons() const { return m_cancelOne; }
    QAbstractButton* cancelAllButton() const { return m_cancelAll; }

    // Shows a log as a load would (previews, and tests that need no backend).
    void showLog(const PartialPaymentLog& log);

    QCoro::Task<> askCancelAll();
    QCoro::Task<> askCancelOne(PartialPaymentEntry entry);

private:
    void rebuild();

    QPointer<AppController> m_controller;
    Debtor m_debtor;
    bool m_loading = true;
    QString m_error;
    std::optional<PartialPaymentLog> m_log;
    double m_seenPartialPaid = -1;
    int m_loadGeneration = 0;
    QLabel* m_warning;
    QWidget* m_warningBox;
    QLabel* m_total;
    QVBoxLayout* m_rows;
    QList<QAbstractButton*> m_cancelOne;
    QAbstractButton* m_cancelAll;
};

} // namespace orvex
