#pragma once

namespace orvex {

class AreaRegistry;

// The SAS4 area's pages: the gate at "/sas4".
void registerSas4(AreaRegistry& registry);

} // namespace orvex
