#pragma once

#include "app/base/enums.h"

namespace orvex {

// Kinds of the EarthLink account's records.
ORVEX_ENUM(ElRecordKind, "ElRecordKind", refillDeposit, refillPrepay, createDeposit, createPrepay, other)
// The status filter of the EarthLink tickets.
ORVEX_ENUM(ElTicketFilter, "ElTicketFilter", all, open, closed)

} // namespace orvex
