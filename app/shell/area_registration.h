#pragma once

namespace orvex {

class AreaRegistry;

// Plugs every area in: its pages and sheets, tabs, menu entries and services; the one place that
// names them all.
void registerAreas(AreaRegistry& registry);

// The own system's frame and the pages it owns (the offline outbox), over the tabs the areas
// register; registerAreas calls it first.
void registerOwnFrame(AreaRegistry& registry);

} // namespace orvex
