#pragma once

// The SAS4 debts sync of a background run: a panel client of its own from the kept session (token,
// username, panel, clock offset), the run's own backend client, and an engine of its own, forced.

#include "app/data/background_tasks.h"

namespace orvex {

class Sas4BackgroundDebtsSync final : public Sas4BackgroundSync
{
public:
    QCoro::Task<> run(BackgroundRun run) override;
};

} // namespace orvex
