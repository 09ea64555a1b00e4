#include "app/session/session_areas.h"

#include "app/debts/debt_outbox.h"

namespace orvex {

void registerSessionAreas(SessionRegistry& registry)
{
    registerDebtsSession(registry);
}

} // namespace orvex
