#pragma once

#include "app/base/enums.h"

namespace orvex {

// Kinds of the EarthLink account's records.
ORVEX_ENUM(ElRecordKind, "ElRecordKind", refillDeposit, refillPrepay, createDeposit, createPrepay, other)
// The status filter of the EarthLink tickets.
ORVEX_ENUM(ElTicketFilter, "ElTicketFilter", all, open, closed)
// The EarthLink shell's tabs.
ORVEX_ENUM(ElTab, "ElTab", devices, dashboard, debts, admin)
// A subscriber's connection as the sessions list tells it.
ORVEX_ENUM(ElConn, "ElConn", offline, online, noNet)
// The ready-made lists of the subscriber list (SAS4's mirror them).
ORVEX_ENUM(ElUsersFilter, "ElUsersFilter", all, online, offline, active, soon, recent, expired, disabled)
// The one standing a subscriber's card shows.
ORVEX_ENUM(ElStanding, "ElStanding", online, active, soon, expired, disabled)

} // namespace orvex
