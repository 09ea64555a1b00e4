#pragma once

#include "app/debts/debts_snapshot.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace orvex {

// What the debt card derives from its debtor, the state's busy keys and the user's rights.

// The name on the card (display name, else user name) and the name the avatar's initials come
// from (without a trailing part in parentheses).
QString debtorName(const Debtor& debtor);
QString debtorAvatarName(const Debtor& debtor);

// How old the debt is, by unpaid months: 0 none, 1 one, 2 two, 3 more.
int debtSeverityLevel(const Debtor& debtor);

// The five busy flags one card watches; an operation on another debtor leaves them alone.
struct DebtCardBusyFlags
{
    bool add = false;
    bool items = false;
    bool partial = false;
    bool payAll = false;
    bool toggle = false;
    bool operator==(const DebtCardBusyFlags&) const = default;
};
DebtCardBusyFlags debtCardBusyFlags(const QSet<QString>& busyKeys, const QString& username);

// The key an item's own payment runs under, and whether its pay button is locked.
QString debtItemPayKey(const QString& username, const DebtItem& item);
bool debtItemLocked(const Debtor& debtor, bool rowBusy, bool payAllBusy);

// Kinds of the header chips, in the order they stand.
enum class DebtChipKind { activations, months, specials, partial, disabled, deleted };
struct DebtChip
{
    DebtChipKind kind;
    QString text;
    bool operator==(const DebtChip&) const = default;
};
QList<DebtChip> debtCardChips(const Debtor& debtor, const QString& language);

// Whether the card shows the hint that each activation is its own debt.
bool showsActivationHint(const Debtor& debtor);

// The part of a special item already covered by partial payments, whole dinars rounded up to
// thousands; 0 while no partial payment is held.
qint64 partialCoveredPart(const Debtor& debtor, const DebtItem& item);

// The pay-all sheet's total label: months and special debts, and the partial payment taken off.
QString payAllTotalLabel(const Debtor& debtor, const QString& language);

// The oldest monthly items whose amounts add up exactly to `amount` (at least two candidates
// with row user names needed); empty when none do.
QList<DebtItem> oldestItemsMatching(const Debtor& debtor, qint64 amount);

// The "(until ...)" part of the move-or-renewal question; empty without a full date.
QString transferUntilPart(const std::optional<QString>& carriedUntil, const QString& language);

// Whole dinars from thousands, rounded.
qint64 wholeFromThousands(double k);

// A call link to a debtor's phone with "+" and digits only; invalid when nothing is left. The
// chat link is whatsAppChatLink (app/base/phone_links.h).
QUrl phoneCallLink(const QString& phone);

} // namespace orvex
