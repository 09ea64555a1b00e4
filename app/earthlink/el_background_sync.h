#pragma once

// The background run of "orvex_el_debts_sync": with clients of its own (the kept EarthLink token,
// the kept backend token), all the EarthLink subscribers, their expiry reminders when switched on,
// then the EarthLink debts sync, forced, under the reseller's "el-" router id.

#include "app/data/background_tasks.h"

namespace orvex {

class ElBackgroundSync final : public EarthlinkBackgroundSync
{
public:
    QCoro::Task<> run(BackgroundRun run) override;
};

} // namespace orvex
