#pragma once

// The step after every EarthLink sale: a small dialog that waits (at most 40 s) while the sale is
// pushed into the debts and its month found, then the question whether the subscriber paid.

#include "app/earthlink/el_after_sale.h"

#include <QDateTime>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvex {

class AppController;

// "Done. Recording it in the debts…" with a progress ring; no buttons, no back action.
class ElSaleDebtDialog final : public QWidget
{
    Q_OBJECT
public:
    ElSaleDebtDialog(ElSalesHooks hooks, QString username, QDateTime saleTime, QWidget* parent = nullptr);
    // The month found, or none; the late result of a load past 40 s is dropped.
    const std::optional<ElSaleDebt>& result() const { return m_result; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> load(ElSalesHooks hooks, QString username, QDateTime saleTime);
    void finish();

    std::optional<ElSaleDebt> m_result;
    bool m_done = false;
};

QCoro::Task<std::optional<ElSaleDebt>> showSaleDebtDialog(
    QWidget* context, ElSalesHooks hooks, QString username, QDateTime saleTime);

// Finds the sale's month and asks whether he paid ("paid" marks the month paid at the backend);
// without the month, a toast says it shows at the next sync. The debts reload either way.
// `controller` (may be none) words the payment's toast for a collector.
QCoro::Task<> addDebtAfterSale(
    QWidget* context, ElSalesHooks hooks, QDateTime saleTime, QString username, AppController* controller = nullptr);

} // namespace orvex
