/*
 * Turns a debtor, the busy keys and a language into what a debt card and its pay-all sheet show:
 * names, chips, locks, labels and a call link. Nothing here changes the debtor or keeps state
 * besides two constant patterns. The busy flags rest on the key texts built in debtkeys, so both
 * have to change together. Amounts come as thousands in a double and as whole numbers in a qint64,
 * and wholeFromThousands leads from the first to the second.
 */
#include "app/debts/debt_card_model.h"

#include "app/base/texts.h"
#include "app/debts/debt_operations.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {
QString countText(qint64 count, const QString& language, const char* singular, const char* plural)
{
    return QString::number(count) + u' ' + appText(language, count == 1 ? singular : plural);
}

// Commas go in from the right, so an insertion doesn't move the places still to come: 1234567
// becomes 1234,567 and then 1,234,567. The sign is taken off first, or -123 would count as four
// characters and read "-,123".
QString groupThousands(qint64 value)
{
    QString digits = QString::number(value < 0 ? -value : value);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return value < 0 ? u'-' + digits : digits;
}
} // namespace

QString debtorName(const Debtor& debtor)
{
    return debtor.displayName.isEmpty() ? debtor.username : debtor.displayName;
}

QString debtorAvatarName(const Debtor& debtor)
{
    // Anchored to the end, so only the last bracketed part goes, with the blanks around it: "Name
    // (a) (b)" becomes "Name (a)".
    static const QRegularExpression trailingParens(uR"(\s*\([^)]*\)\s*$)"_s);
    QString name = debtorName(debtor);
    // Without a closing bracket there is nothing to cut: most names, bound to a card at every search.
    if (name.contains(u')'))
        name.replace(trailingParens, QString());
    return name;
}

int debtSeverityLevel(const Debtor& debtor)
{
    // Clamped while still 64 bits wide, so a negative count reads as 0 and a huge one as 3 before
    // the value is narrowed to int.
    return int(std::clamp<qint64>(debtor.monthlyDebtCount, 0, 3));
}

DebtCardBusyFlags debtCardBusyFlags(const QSet<QString>& busyKeys, const QString& username)
{
    DebtCardBusyFlags f;
    f.add = busyKeys.contains(debtkeys::addSpecial(username));
    f.partial = busyKeys.contains(debtkeys::partial(username));
    f.payAll = busyKeys.contains(debtkeys::payAll(username));
    f.toggle = busyKeys.contains(debtkeys::toggle(username));
    // The closing colon keeps one user name from matching a longer one: "month:ann:" is no prefix
    // of "month:anna:...". Keys such as "undoMonth:" or "deleteSpecial:" don't start with either
    // text and so leave the items flag alone.
    const QString month = u"month:"_s + username + u':';
    const QString special = u"special:"_s + username + u':';
    f.items = std::any_of(busyKeys.cbegin(), busyKeys.cend(),
        [&](const QString& key) { return key.startsWith(month) || key.startsWith(special); });
    return f;
}

QString debtItemPayKey(const QString& username, const DebtItem& item)
{
    // Built through debtkeys so that debtCardBusyFlags finds the key by its prefix. Whatever is
    // not monthly is keyed as special.
    if (item.type == u"monthly")
        return debtkeys::month(username, item.monthKey.value_or(QString()), item.rowUsername.value_or(QString()),
            item.id.value_or(QString()));
    return debtkeys::special(username, item.id.value_or(QString()));
}

bool debtItemLocked(const Debtor& debtor, bool rowBusy, bool payAllBusy)
{
    // The row's own payment locks just that row, while a pay-all run or a held partial payment
    // locks each item of the debtor.
    return debtor.partialLocked || payAllBusy || rowBusy;
}

QList<DebtChip> debtCardChips(const Debtor& debtor, const QString& language)
{
    QList<DebtChip> chips;
    if (debtor.monthlyDebtCount > 0) {
        // One item with a row user name is enough to choose the activations chip over the months
        // chip. The number shown is monthlyDebtCount either way, not the count of such items.
        const bool activations = std::any_of(debtor.unpaidItems.cbegin(), debtor.unpaidItems.cend(),
            [](const DebtItem& i) { return i.rowUsername.has_value(); });
        if (activations) {
            const bool one = debtor.monthlyDebtCount == 1;
            const QString word = pickByLanguage(language, one ? u"دين"_s : u"ديون"_s, one ? u"debt"_s : u"debts"_s);
            chips.append({DebtChipKind::activations, QString::number(debtor.monthlyDebtCount) + u' ' + word});
        } else {
            chips.append({DebtChipKind::months,
                countText(
                    debtor.monthlyDebtCount, language, "unpaid_month_short_singular", "unpaid_month_short_plural")});
        }
    }
    if (debtor.specialDebtCount > 0)
        chips.append({DebtChipKind::specials,
            countText(debtor.specialDebtCount, language, "special_debt_short_singular", "special_debt_short_plural")});
    if (debtor.partialLocked)
        chips.append({DebtChipKind::partial, appText(language, "partial_payment")});
    if (debtor.isUserDisabled)
        chips.append({DebtChipKind::disabled, appText(language, "disabled")});
    if (debtor.deleted)
        chips.append({DebtChipKind::deleted,
            pickByLanguage(language, u"محذوف من الساس · اضغط للحذف"_s, u"Deleted at the panel · tap to drop"_s)});
    return chips;
}

bool showsActivationHint(const Debtor& debtor)
{
    // While a partial payment is held, debtItemLocked locks the single items, so a hint about
    // paying them apart has no use.
    if (debtor.partialLocked)
        return false;
    return std::count_if(debtor.unpaidItems.cbegin(), debtor.unpaidItems.cend(), [](const DebtItem& i) {
        return i.rowUsername.has_value();
    }) > 1;
}

qint64 wholeFromThousands(double k)
{
    // Rounds because a decimal can land just below its whole value in binary: 1.005 * 1000.0 gives
    // 1004.9999999999999, which a plain cast would cut to 1004.
    return qint64(std::llround(k * 1000.0));
}

qint64 partialCoveredPart(const Debtor& debtor, const DebtItem& item)
{
    if (wholeFromThousands(debtor.partialPaidK) < 1)
        return 0;
    // What the item costs beyond the debtor's whole remaining debt must already be paid. With an
    // item of 10000 and 7500 still owed, d is 2500 and (2500 + 999) / 1000 * 1000 gives 3000. An
    // item that fits within the remaining debt counts as not covered.
    const qint64 d = item.amountFull - debtor.totalDebtFull;
    if (d <= 0)
        return 0;
    return (d + 999) / 1000 * 1000;
}

QString payAllTotalLabel(const Debtor& debtor, const QString& language)
{
    QStringList first;
    if (debtor.monthlyDebtCount > 0)
        first.append(
            countText(debtor.monthlyDebtCount, language, "unpaid_month_short_singular", "unpaid_month_short_plural"));
    if (debtor.specialDebtCount > 0)
        first.append(
            countText(debtor.specialDebtCount, language, "special_debt_short_singular", "special_debt_short_plural"));
    QStringList entries;
    if (!first.isEmpty())
        entries.append(first.join(u" · "_s));
    const qint64 partial = wholeFromThousands(debtor.partialPaidK);
    if (partial > 0)
        entries.append(appText(language, "partial_payment") + u" \u2212"_s + groupThousands(partial));
    // Up to two blocks, three spaces apart: the counts joined by a dot, then the partial payment
    // behind a real minus sign. Without either the label is empty.
    return entries.join(u"   "_s);
}

QList<DebtItem> oldestItemsMatching(const Debtor& debtor, qint64 amount)
{
    QList<DebtItem> candidates;
    for (const DebtItem& item : debtor.unpaidItems)
        if (item.type == u"monthly" && item.rowUsername)
            candidates.append(item);
    // A single candidate gives an empty list even when its amount fits exactly.
    if (candidates.size() < 2)
        return {};
    QList<DebtItem> taken;
    qint64 sum = 0;
    // Takes items from the front without skipping one, so it relies on unpaidItems standing oldest
    // first. With 10000, 15000 and 20000, an amount of 25000 returns the first two. An amount of
    // 20000 returns none, because the sum passes it at 25000, although the third item alone would
    // fit. An amount of 0 or less takes nothing.
    for (const DebtItem& item : std::as_const(candidates)) {
        if (sum >= amount)
            break;
        taken.append(item);
        sum += item.amountFull;
    }
    if (taken.isEmpty() || sum != amount)
        return {};
    return taken;
}

QString transferUntilPart(const std::optional<QString>& carriedUntil, const QString& language)
{
    if (!carriedUntil || carriedUntil->size() < 10)
        return {};
    const QString d = carriedUntil->left(10);
    // The isolate marks keep the date reading left to right inside the Arabic sentence.
    return pickByLanguage(language, u" (حتى \u2066"_s + d + u"\u2069)"_s, u" (until "_s + d + u')');
}

QUrl phoneCallLink(const QString& phone)
{
    // Only the digits 0 to 9 and "+" stay, so digits of other scripts are dropped along with
    // blanks and dashes.
    static const QRegularExpression notDialled(u"[^0-9+]"_s);
    QString number = phone;
    number.remove(notDialled);
    if (number.isEmpty())
        return {};
    QUrl url;
    url.setScheme(u"tel"_s);
    url.setPath(number);
    return url;
}

} // namespace orvex
