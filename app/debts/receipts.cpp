/*
 * Formats amounts, dates and prices and fills the receipt templates with them. The longest path is
 * buildPartialReceipt: it calls receiptDetails, which makes a line per unpaid item through
 * receiptItemLabel, and puts that text in the template beside the paid amount and the date. The
 * functions keep no state; amounts are whole, and only formatPriceText starts from thousands.
 */
#include "app/debts/receipts.h"

#include "app/base/texts.h"
#include "app/debts/debt_item_title.h"

#include <QStringList>
#include <QTimeZone>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

// Comma groups; the logic rooms have no kit.
QString groupedAmount(qint64 amount)
{
    const bool negative = amount < 0;
    // Negating in unsigned arithmetic also works for the smallest qint64, whose positive value
    // does not fit in a qint64.
    const quint64 magnitude = negative ? quint64(0) - quint64(amount) : quint64(amount);
    QString digits = QString::number(magnitude);
    // Goes from the right, so that an insertion does not shift the places still to come: 1234567
    // gets a comma at 4, then at 1, and becomes 1,234,567. Three digits or fewer get none.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return negative ? u'-' + digits : digits;
}

namespace {
QString grouped(qint64 amount)
{
    return groupedAmount(amount);
}
} // namespace

std::optional<QDateTime> parseExpirationText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(u"up-"_s, Qt::CaseInsensitive))
        return std::nullopt;
    for (const QString& pattern : {u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-dd HH:mm"_s}) {
        const QDateTime at = QDateTime::fromString(t, pattern);
        if (at.isValid())
            return at;
    }
    return std::nullopt;
}

QString formatClockTime(const QTime& time, const QString& language)
{
    const int hour = time.hour();
    // Hours 0 and 12 both show as 12 and 13 as 1; the marker tells the halves of the day apart.
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    const bool arabic = language.trimmed().toLower().startsWith(u"ar"_s);
    const QString marker = hour < 12 ? (arabic ? u"ص"_s : u"AM"_s) : (arabic ? u"م"_s : u"PM"_s);
    return QString::number(h12) + u':' + u"%1"_s.arg(time.minute(), 2, 10, QChar(u'0')) + u' ' + marker;
}

QString formatPriceText(const QString& text)
{
    QString kept;
    for (const QChar ch : text)
        if ((ch >= u'0' && ch <= u'9') || ch == u'.')
            kept += ch;
    bool ok = false;
    const double number = kept.toDouble(&ok);
    // Text with two points, such as "1.2.3", does not convert and is returned as it came.
    if (!ok || number <= 0)
        return text;
    return groupedAmount(qint64(std::llround(number * 1000)));
}

QString fillReceiptTemplate(const QString& tmpl, const QString& name, const QString& username, int monthsCount,
    const QString& details, const QString& total, const QString& currency)
{
    QString out = tmpl;
    // Each replacement runs over the text left by the one before, so a later placeholder that
    // arrives inside an earlier value is filled too. Another order would change such receipts.
    out.replace(u"{name}"_s, name);
    out.replace(u"{username}"_s, username);
    out.replace(u"{months_count}"_s, QString::number(monthsCount));
    out.replace(u"{details}"_s, details);
    out.replace(u"{total}"_s, total);
    out.replace(u"{currency}"_s, currency);
    return out;
}

std::optional<QDateTime> receiptActivationDate(const QString& text, bool panelDebts)
{
    return activationDateOf(text.trimmed(), panelDebts);
}

QString receiptDate(const QDateTime& at)
{
    return at.toString(u"yyyy/MM/dd"_s);
}

QString receiptDateTime(const QDateTime& at, const QString& language)
{
    const int hour = at.time().hour();
    const int h12 = hour % 12 == 0 ? 12 : hour % 12;
    const bool arabic = language == u"ar"_s;
    const QString marker = hour < 12 ? (arabic ? u"ص"_s : u"AM"_s) : (arabic ? u"م"_s : u"PM"_s);
    return receiptDate(at) + u' ' + QString::number(h12) + u':' + u"%1"_s.arg(at.time().minute(), 2, 10, QChar(u'0'))
        + u' ' + marker;
}

QString receiptItemLabel(const QString& language, const DebtItem& item, bool panelDebts)
{
    const bool arabic = language == u"ar"_s;
    if (item.type == u"monthly"_s) {
        if (const auto date = receiptActivationDate(item.activationDate.value_or(QString()), panelDebts))
            return (arabic ? u"اشتراك"_s : u"Subscription"_s) + u' ' + receiptDate(*date);
        // Reached when no activation date could be read: the month key 2024-03 gives
        // "Subscription, month 2024/03". Without a key only the words remain, and trimming takes
        // the blank after them.
        const QString label = (arabic ? u"اشتراك شهر"_s : u"Subscription, month"_s) + u' '
            + item.monthKey.value_or(QString()).replace(u'-', u'/');
        return label.trimmed();
    }
    // A note made of blanks counts as no note.
    const QString note = item.note.value_or(QString()).trimmed();
    return note.isEmpty() ? appText(language, "default_special_debt_note") : note;
}

QString receiptDetails(const QString& language, const QList<DebtItem>& items, bool panelDebts)
{
    QStringList lines;
    const QString currency = appText(language, "currency_symbol");
    for (const DebtItem& item : items)
        lines << u"• "_s + receiptItemLabel(language, item, panelDebts) + u": "_s + grouped(item.amountFull) + u' '
                + currency;
    // Breaks go only between lines, so an empty list gives an empty text.
    return lines.join(u'\n');
}

QString buildPartialReceipt(const QList<DebtItem>& unpaidItems, const QString& language, const QString& name,
    qint64 paid, const QString& tmpl, const QString& username, const QDateTime& at, bool panelDebts)
{
    QString out = tmpl;
    out.replace(u"{name}"_s, name);
    out.replace(u"{username}"_s, username);
    out.replace(u"{paid}"_s, grouped(paid));
    out.replace(u"{details}"_s, receiptDetails(language, unpaidItems, panelDebts));
    out.replace(u"{date}"_s, receiptDateTime(at, language));
    out.replace(u"{currency}"_s, appText(language, "currency_symbol"));
    // Trimmed after filling, so that an empty value at the end of the template leaves no blank
    // lines behind.
    return out.trimmed();
}

QString partialReceiptTextKey(bool messageBuilt, const QString& waStatus)
{
    // Tested first: without a message the status has no receipt to speak of.
    if (!messageBuilt)
        return u"partial_receipt_no_phone"_s;
    if (waStatus == u"queued"_s || waStatus == u"duplicate"_s)
        return u"partial_receipt_sent"_s;
    if (waStatus == u"pending"_s)
        return u"partial_receipt_waiting"_s;
    if (waStatus == u"not_linked"_s)
        return u"partial_receipt_not_linked"_s;
    if (waStatus == u"failed"_s)
        return u"partial_receipt_failed"_s;
    // A status not listed above, an empty one included, ends here.
    return u"partial_payment_recorded"_s;
}

} // namespace orvex
