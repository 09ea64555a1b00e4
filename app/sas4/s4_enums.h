#pragma once

#include "app/base/enums.h"

namespace orvex {

// How the SAS4 panel's address is reached.
ORVEX_ENUM(S4PanelChoice, "S4PanelChoice", https, http, httpsPinned, none)
// The SAS4 shell's tabs.
ORVEX_ENUM(S4Tab, "S4Tab", devices, dashboard, debts, admin)
// The ready-made lists of the subscriber list.
ORVEX_ENUM(S4UsersFilter, "S4UsersFilter", all, online, offline, active, soon, recent, expired, disabled)
// The one standing a subscriber's card shows.
ORVEX_ENUM(S4Standing, "S4Standing", online, active, soon, expired, disabled)

} // namespace orvex
