#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace orvex {

// One connectivity check: a name look-up of a public host limited to 4 s; true when it yields an
// address. The look-up is a seam so that tests never reach the outside network.
using InternetProbe = std::function<QCoro::Task<bool>()>;

// The look-up of the real network.
QCoro::Task<bool> probeInternet();

// The host name that probeInternet looks up.
QString probeHostName();

} // namespace orvex
