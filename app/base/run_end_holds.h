#pragma once

#include <chrono>

namespace orvex {

// Work the end of the run waits for. A debt operation that the disk refused to keep lives only in
// memory until the backend has answered it; ended under it (the window closed, SIGTERM), the
// process would drop a payment the user confirmed. UI thread.
class RunEndHold
{
public:
    RunEndHold();
    ~RunEndHold();
    RunEndHold(const RunEndHold&) = delete;
    RunEndHold& operator=(const RunEndHold&) = delete;
};

// The holds now alive.
int runEndHolds();

// Runs the event loop until no hold is left or `limit` (real time) has passed; true when none is
// left. The end of the run calls it before the last writes.
bool waitForRunEndHolds(std::chrono::milliseconds limit);

} // namespace orvex
