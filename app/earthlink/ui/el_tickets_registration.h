#pragma once

namespace orvex {

class AreaRegistry;

// The reseller's EarthLink support tickets at their route: the list, a ticket, the new ticket form.
void registerEarthlinkTickets(AreaRegistry& registry);

} // namespace orvex
