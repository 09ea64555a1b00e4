#pragma once

namespace orvex {

class AreaRegistry;

// The support area's pages: a manager's support centre from the account menu, and the staff's
// view of every manager's tickets.
void registerSupport(AreaRegistry& registry);

} // namespace orvex
