#pragma once

namespace orvex {

class AreaRegistry;

// The device monitor's tab of the own system's shell.
void registerDevices(AreaRegistry& registry);

} // namespace orvex
