#pragma once

// After a sale on EarthLink: the sale is pushed into the backend's debts and the subscriber's new
// month is looked up there, so the reseller can say at once whether he was paid.

#include "app/debts/debts_snapshot.h"
#include "app/earthlink/el_records.h"
#include "app/earthlink/el_sales_hooks.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace orvex {

// The month's debt of a sale.
struct ElSaleDebt
{
    QString routerId;
    // As the backend keeps it (may carry a "~" suffix).
    QString username;
    QString displayName;
    QString monthKey;
    // Thousands of dinars: "25", "25.5"; empty when not above 0.
    QString amountText;
    // "yyyy-MM-dd HH:mm:ss"; empty when unknown.
    QString expiryText;

    bool operator==(const ElSaleDebt&) const = default;
};

struct ElSaleLookup
{
    QString routerId;
    QString username;
    QDateTime saleTime;
    // The session's subscribers as they stand.
    QList<ElSubscriber> listed;
    std::optional<QDateTime> detailExpiry;
    // For the month of an item without one.
    QDateTime now;
};

QString saleAmountText(double amountK);
// The newest unpaid "monthly" item of the sale's debtor (the username, or it followed by "~"),
// activated no earlier than 120 s before the sale.
std::optional<ElSaleDebt> findSaleMonthDebt(const QList<Debtor>& debtors, const ElSaleLookup& lookup);

inline constexpr int kSaleDebtTries = 3;
inline constexpr std::chrono::milliseconds kSaleDebtPause{3000};
inline constexpr std::chrono::milliseconds kSaleDebtCap{40000};

// Refreshes the session, reads the subscriber's expiry, then up to three times, 3 s apart, forces
// the debts sync and looks for the sale's month; none when it does not show. `context` ends the
// waits when it goes.
QCoro::Task<std::optional<ElSaleDebt>> loadSaleDebt(
    ElSalesHooks hooks, QString username, QDateTime saleTime, const QObject* context);

} // namespace orvex
