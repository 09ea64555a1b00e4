#pragma once

#include "app/debts/debts_snapshot.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvex {

// When a monthly item's month began. The own system stamps the renewal that ends a month, so its
// dates are moved back one month; panel dates are taken as they are. None for an empty value, an
// "up-" value or one that does not parse.
std::optional<QDateTime> activationDateOf(const QString& value, bool panelDebts);

// The title of a debt item: a special item's note (or the default note); a monthly item's
// activation date and time, or the month label with its key, with the plan in front. Titles are
// cached (at most 512, then the cache starts over) since the list asks for them on every draw.
QString debtItemTitle(const QString& language, const DebtItem& item, bool panelDebts);

} // namespace orvex
