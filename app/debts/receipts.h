#pragma once

#include "app/debts/debts_snapshot.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orvex {

// WhatsApp receipts of payments: the templates of the router's WhatsApp settings filled with the
// debtor's name, what he paid and what he still owes.

// Comma groups of a whole amount ("25,000").
QString groupedAmount(qint64 amount);

// The new expiry of the payment confirmation: "yyyy-MM-dd HH:mm:ss", else "yyyy-MM-dd HH:mm"; none
// for an empty text, "up-..." or anything else.
std::optional<QDateTime> parseExpirationText(const QString& text);
// "h:mm AM" ("ص"/"م" in Arabic).
QString formatClockTime(const QTime& time, const QString& language);
// A price in thousands as the badge shows it ("12.5k" gives "12,500"); the text as it stands
// when it holds no number above 0.
QString formatPriceText(const QString& text);

// Replaces "{name}", "{username}", "{months_count}", "{details}", "{total}", "{currency}" in this
// order; not trimmed.
QString fillReceiptTemplate(const QString& tmpl, const QString& name, const QString& username, int monthsCount,
    const QString& details, const QString& total, const QString& currency);

// The part-payment receipt: "{name}", "{username}", "{paid}", "{details}", "{date}", "{currency}";
// trimmed. `panelDebts`: the items' activation dates are the panel's own, not a month late.
QString buildPartialReceipt(const QList<DebtItem>& unpaidItems, const QString& language, const QString& name,
    qint64 paid, const QString& tmpl, const QString& username, const QDateTime& at, bool panelDebts = false);

// One "• label: amount currency" line per item.
QString receiptDetails(const QString& language, const QList<DebtItem>& items, bool panelDebts = false);
QString receiptItemLabel(const QString& language, const DebtItem& item, bool panelDebts = false);
// "yyyy/MM/dd" and "yyyy/MM/dd h:mm AM" (Arabic: "ص" and "م").
QString receiptDate(const QDateTime& at);
QString receiptDateTime(const QDateTime& at, const QString& language);

// The date a monthly item was activated: the own system stores the month's end, one month after
// it; a panel's date is taken as it is. None for an empty text, "up-..." or one that does not
// parse.
std::optional<QDateTime> receiptActivationDate(const QString& text, bool panelDebts);

// The success text key of a part payment whose receipt was prepared, by the reply's "wa" status;
// "partial_receipt_no_phone" when no message could be built.
QString partialReceiptTextKey(bool messageBuilt, const QString& waStatus);

} // namespace orvex
