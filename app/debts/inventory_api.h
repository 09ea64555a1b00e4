#pragma once

#include "app/debts/inventory.h"
#include "app/net/area_api.h"

namespace orvex {

// The monthly inventory endpoints of a debts router: the month list, one month, and the four
// changes of a month (paid mark, discount, removal, refresh from the router).
class InventoryApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    QCoro::Task<ApiResult<ArchiveMonthIndex>> fetchArchiveMonths(const QString& routerId) const;
    QCoro::Task<ApiResult<ArchiveMonth>> fetchArchiveMonth(const QString& routerId, const QString& monthKey) const;

    QCoro::Task<CommandResult> setInventoryPaid(
        bool isPaid, const QString& monthKey, const QString& routerId, const QString& username) const;
    // amountFull in whole dinars; 0 removes the discount.
    QCoro::Task<CommandResult> setInventoryUserDiscount(
        qint64 amountFull, const QString& monthKey, const QString& routerId, const QString& username) const;
    QCoro::Task<CommandResult> deleteInventoryUser(
        const QString& monthKey, const QString& routerId, const QString& username) const;
    // The month as the backend has refreshed it from the router.
    QCoro::Task<ApiResult<ArchiveMonth>> refreshInventory(const QString& routerId) const;
};

} // namespace orvex
