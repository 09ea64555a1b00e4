#pragma once

// The mock of the maker's backend for the EarthLink system's requests: a backend envelope around
// sample data from the sample world.

#include "app/base/json.h"
#include "app/demo/demo_request.h"

#include <QDateTime>

namespace orvex {

class DemoEarthlinkState;

// The envelope for one request from the process's world at the clock's now.
JsonObject answerDemoBackend(const DemoRequest& request);
JsonObject answerDemoBackend(const DemoRequest& request, DemoEarthlinkState& world, const QDateTime& now);

// The theme the profile answer last accepted ("dark" or "light"); empty before.
QString demoTheme();
// The session token of the sign-in answers.
const QString& demoSessionToken();

} // namespace orvex
