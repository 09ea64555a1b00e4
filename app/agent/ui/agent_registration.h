#pragma once

namespace orvex {

class AreaRegistry;

// The agent tools: the page at "/agent-tools" and its entry in the own system's menu.
void registerAgent(AreaRegistry& registry);

} // namespace orvex
