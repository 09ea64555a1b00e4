#pragma once

// The manager's switch that lets his collectors into EarthLink management through the backend's
// proxy: the backend keeps his EarthLink password, encrypted, and checks it with EarthLink first.

#include "app/net/area_api.h"

namespace orvex {

class ElCollectorAccessApi : public AreaApi
{
public:
    using AreaApi::AreaApi;

    // "orvex-api/earthlink/collector_access.php" {action: "enable" with "password", or "disable"};
    // true when the data says "enabled" is the boolean true. A refused password is the error whose
    // `blocked` is "refused".
    QCoro::Task<ApiResult<bool>> set(bool enable, const QString& password) const;
};

} // namespace orvex
