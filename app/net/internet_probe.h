#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace orvex {

// One connectivity check (the backend client's `probeInternet`: a name look-up limited to 4 s,
// true when it yields an address). The controller takes it as a seam so that tests never reach
// the outside network.
using InternetProbe = std::function<QCoro::Task<bool>()>;

} // namespace orvex
