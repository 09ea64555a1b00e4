#pragma once

namespace orvex {

class PageTable;

// The router choice screen ("/routers") and the current router's system errors ("/router-logs").
void registerRouterPages(PageTable& table);

} // namespace orvex
