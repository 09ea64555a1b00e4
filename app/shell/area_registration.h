#pragma once

namespace orvex {

class AreaRegistry;

// Plugs every area in: its pages and sheets, tabs, menu entries and services; the one place that
// names them all.
void registerAreas(AreaRegistry& registry);

} // namespace orvex
