#pragma once

namespace orvex {

class AreaRegistry;

// The EarthLink system: its gate, sign-in and shell.
void registerEarthlink(AreaRegistry& registry);

} // namespace orvex
