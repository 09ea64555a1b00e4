#pragma once

namespace orvex {

class AreaRegistry;

// The router choice screen ("/routers") and the current router's system errors ("/router-logs").
void registerRouters(AreaRegistry& registry);

} // namespace orvex
