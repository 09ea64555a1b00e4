#pragma once

namespace orvex {

class AreaRegistry;

// The super admin's tab of the own system's shell.
void registerAdmin(AreaRegistry& registry);

} // namespace orvex
