#pragma once

#include "app/admin/announcement.h"
#include "app/net/area_api.h"

namespace orvex {

// The announcement board that the super admins publish.
class AdminApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    QCoro::Task<ApiResult<QList<Announcement>>> announcements(const QString& system) const;
    QCoro::Task<CommandResult> dismissAnnouncement(qint64 id) const;
};

} // namespace orvex
