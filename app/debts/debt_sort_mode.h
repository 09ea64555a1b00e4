#pragma once

#include "app/base/enums.h"

#include <QString>
#include <QStringView>

namespace orvex {

// The orders of the debts list; the names are stored ("sort_mode") and their order is the index.
ORVEX_ENUM(SortMode, "SortMode", debtDesc, debtAsc, nameAsc, notesAsc)

// "sort_mode" holds the value name with its first letter upper-cased ("DebtDesc").
QString sortModeStoredText(SortMode mode);
// Reads it back: first letter lowered, then the exact name; any other text gives debtDesc.
SortMode sortModeFromStoredText(QStringView stored);

} // namespace orvex
