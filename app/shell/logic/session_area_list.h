#pragma once

#include "app/session/session_areas.h"

namespace orvex {

// The one list of what each area hands the session: its registration (queued operations' kinds,
// sign-out keys, the state it keeps for the session), its start-up reader and the keys of its large
// caches, one line per area. The shell gives it to the start-up and the controller.
const SessionAreas& sessionAreas();

} // namespace orvex
