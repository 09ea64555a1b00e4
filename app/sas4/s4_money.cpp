/*
 * Formats amounts and subscriber counts for display, reads numbers from JSON or typed text, and
 * gives each plan name a steady colour.
 */
#include "app/sas4/s4_money.h"

#include "app/base/json_read.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

QString groupedDigits(qint64 amount)
{
    const bool negative = amount < 0;
    // Negated as unsigned, because the smallest qint64 has no positive counterpart.
    QString digits = QString::number(negative ? -quint64(amount) : quint64(amount));
    // Commas go in from the right: 1234567 gets one at 4, then at 1, giving 1,234,567. Three
    // digits or fewer get none.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    return negative ? u'-' + digits : digits;
}

} // namespace

QString formatSas4Money(qint64 amount, const QString& language, const QString& currency)
{
    const QString unit = currency.trimmed();
    const bool dinar = unit.isEmpty() || unit.toUpper() == u"IQD";
    return groupedDigits(amount) + u' ' + (dinar ? (language == u"ar" ? u"د.ع"_s : u"IQD"_s) : unit);
}

QString subscribersCountEn(qint64 count)
{
    return count == 1 ? u"1 subscriber"_s : QString::number(count) + u" subscribers"_s;
}

QString subscribersCountArNominative(qint64 count)
{
    if (count == 1)
        return u"مشترك واحد"_s;
    if (count == 2)
        return u"مشتركان"_s;
    // The last two digits pick the noun form: 103 leaves 3 and takes the plural, while 111 leaves
    // 11 and 100 leaves 0, which take the other form.
    const qint64 rest = count % 100;
    return QString::number(count) + u' ' + (rest >= 3 && rest <= 10 ? u"مشتركين"_s : u"مشتركاً"_s);
}

QString subscribersCountAr(qint64 count)
{
    return count == 2 ? u"مشتركَين"_s : subscribersCountArNominative(count);
}

qint64 jsonIntOrZero(const JsonValue* value)
{
    return intFromNumberOrText(value);
}

QString formatRestoreDate(const JsonValue* value)
{
    if (!value || value->is_null())
        return {};
    const QString text = textOf(value);
    return text.size() >= 10 ? text.left(10) : text;
}

// Arabic-Indic and Persian digits become ASCII before the conversion. A comma is a grouping mark
// here, so "1,5" reads as 15; empty text gives none.
std::optional<double> parseLocalizedNumber(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            plain += QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            plain += QChar(u'0' + (u - 0x06F0));
        else if (u == u' ' || u == u',' || u == 0x066C)
            continue;
        else if (u == 0x066B)
            plain += u'.';
        else
            plain += c;
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> typedSas4Price(const QString& text)
{
    const std::optional<double> value = parseLocalizedNumber(text);
    // The bound comes before the cast, as converting a double beyond the qint64 range is
    // undefined.
    if (!value || std::abs(*value) > 1e15)
        return std::nullopt;
    const qint64 rounded = qint64(std::round(*value));
    // Tested after rounding, so 0.4 is refused and 0.5 becomes 1.
    if (rounded <= 0)
        return std::nullopt;
    return rounded;
}

QRgb planColor(const QString& planName)
{
    static constexpr QRgb kPalette[] = {0xFF3FA9E5, 0xFF43B649, 0xFFFFB300, 0xFFAB47BC, 0xFFEF5350, 0xFF26A69A,
        0xFFFF7A45, 0xFF5C6BC0, 0xFF8D6E63, 0xFF00ACC1};
    qint64 h = 0;
    // The modulo keeps h below 2^31, so the product cannot overflow and the index is not negative.
    // For "ab": 97, then 98 + 97 * 31 = 3105, which picks entry 5.
    for (const QChar c : planName.toLower())
        h = (qint64(c.unicode()) + h * 31) % (qint64(1) << 31);
    return kPalette[h % 10];
}

} // namespace orvex
