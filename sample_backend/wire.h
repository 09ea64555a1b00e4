#pragma once

#include "sample_backend/world.h"

namespace orvex::sample {

// Wire forms that more than one area sends.

// The signed-in person as auth/me, the sign-in and the profile give him.
json::object userJson(World& world, const User& user);
// The routers an account works on: {id, name, ip_address}, the manager's for a collector.
json::array accountRoutersJson(World& world, const User& user);
// An amount in thousands of dinars, always a real ("25.0").
inline json::value thousands(qint64 full)
{
    return json::value(double(full) / 1000.0);
}
inline json::value text(const QString& value)
{
    return json::value(jsonText(value));
}

} // namespace orvex::sample
