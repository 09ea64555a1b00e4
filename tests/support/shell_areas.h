#pragma once

#include "app/shell/logic/session_area_list.h"

namespace orvex::test {

// The shell's list of what the areas hand the session, for the controllers and start-ups tests
// build: they run over the program's own registrations, start-up readers and late keys.
inline const SessionAreas& shellAreas()
{
    return sessionAreas();
}

} // namespace orvex::test
