#pragma once

#include "app/debts/collectors.h"
#include "app/net/area_api.h"

namespace orvex {

// The collectors' endpoints: the manager's collectors, his decisions and edits, and the collector's
// own requests with their cancel. The pending lists are DebtsApi::fetchPendingCollections.
class CollectorsApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    QCoro::Task<ApiResult<CollectorsOverview>> fetchCollectors() const;
    // `action`: "confirm" or "reject". A panel's request names its system, as the debts do.
    QCoro::Task<CommandResult> decideCollection(
        const QString& id, const QString& action, const QString& routerId) const;
    // "id" first, then the fields in their order.
    QCoro::Task<CommandResult> updateCollector(
        const QString& id, const QList<std::pair<QString, QString>>& fields) const;

    QCoro::Task<ApiResult<PendingCollections>> fetchMyCollections() const;
    QCoro::Task<CommandResult> cancelCollection(const QString& id) const;
};

} // namespace orvex
