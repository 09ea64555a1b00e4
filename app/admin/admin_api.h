#pragma once

#include "app/admin/announcement.h"
#include "app/admin/manager_list.h"
#include "app/net/area_api.h"

namespace orvex {

// The staff's panel: the managers list, and the announcement board the staff publish.
class AdminApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    QCoro::Task<ApiResult<QList<Announcement>>> announcements(const QString& system) const;
    QCoro::Task<CommandResult> dismissAnnouncement(qint64 id) const;
    // Every manager, for the staff only.
    QCoro::Task<ApiResult<ManagerList>> listManagers() const;
};

} // namespace orvex
