#include "app/session/session_areas.h"

#include "app/debts/debt_outbox.h"
#include "app/subscribers/subscribers_cache.h"

namespace orvex {

void registerSessionAreas(SessionRegistry& registry)
{
    registerSubscribersSession(registry);
    registerDebtsSession(registry);
}

} // namespace orvex
