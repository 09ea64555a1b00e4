#pragma once

namespace orvex {

class AreaRegistry;

// The sector tools: the overview of all sectors, which the devices tab's header opens.
void registerSectors(AreaRegistry& registry);

} // namespace orvex
