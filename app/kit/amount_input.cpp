/*
 * Turns typed text into whole amounts and amounts back into display text, holding no state beyond
 * each formatter's digit limit. An edit passes through a formatter first, which returns either a
 * cleaned value with its caret or the old value to refuse the edit. The text then shown is parsed
 * into an optional number, and that number is checked against the field's rules to get a message.
 * Parsing relies on the sign and decimal point check running first, because digit extraction alone
 * would drop those characters and yield a different amount.
 */
#include "app/kit/amount_input.h"

#include "app/base/texts.h"
#include "app/kit/formatting.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orvex {

QString asciiDigits(const QString& text)
{
    return toAsciiDigits(text);
}

bool isWholeAmountText(QStringView text)
{
    // Signs and decimal points change what the digits mean: "-5000" is no 5,000 and "5000.00" no
    // 500,000. Other characters (letters, separators, blanks) are dropped as before.
    static constexpr char16_t refused[] = {u'-', u'+', u'.', 0x066B /* Arabic decimal separator */, 0x2212 /* minus */,
        0x2013, 0x2014, 0xFE63, 0xFF0B, 0xFF0D, 0xFF0E};
    // An empty text has nothing to refuse and passes, so true here does not mean that an amount is
    // present.
    for (const QChar c : text)
        if (std::find(std::begin(refused), std::end(refused), c.unicode()) != std::end(refused))
            return false;
    return true;
}

std::optional<qint64> parseWholeAmount(QStringView text)
{
    if (!isWholeAmountText(text))
        return std::nullopt;
    return parseIntText(text);
}

QString groupThousands(const QString& digits)
{
    const qsizetype n = digits.size();
    QString out;
    // Room for the commas up front: n digits need (n - 1) / 3 of them, never more than n / 3.
    out.reserve(n + n / 3);
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype toEnd = n - i;
        // "1234567" gets commas at i = 1 (6 left) and i = 4 (3 left), giving "1,234,567"; the i >
        // 0 test keeps "123" from becoming ",123".
        if (i > 0 && toEnd % 3 == 0)
            out.append(u',');
        out.append(digits.at(i));
    }
    return out;
}

TextEditValue DigitsOnlyFormatter::formatEditUpdate(const TextEditValue& oldValue, const TextEditValue& newValue) const
{
    const QString digits = asciiDigits(newValue.text);
    if (digits.size() > m_maxDigits)
        return oldValue;
    // Already plain digits: the value goes back untouched, so the caret and selection survive.
    // Once a character was dropped or mapped, the caret goes to the end instead.
    if (digits == newValue.text)
        return newValue;
    return TextEditValue::collapsed(digits, int(digits.size()));
}

TextEditValue ThousandsInputFormatter::formatEditUpdate(
    const TextEditValue& oldValue, const TextEditValue& newValue) const
{
    const QString& newText = newValue.text;
    const int caret = (newValue.selectionBase < 0 || newValue.selectionExtent < 0)
        ? int(newText.size())
        : std::clamp(newValue.selectionExtent, 0, int(newText.size()));

    QString digits = asciiDigits(newText);
    int digitsBefore = int(asciiDigits(newText.left(caret)).size());

    // Only a comma went away: the user meant to delete the digit in front of it.
    if (newText.size() < oldValue.text.size() && asciiDigits(oldValue.text) == digits && digitsBefore > 0) {
        // Backspace over the comma in "1,234" leaves "1234" with one digit before the caret; the
        // "1" goes, giving "234" with the caret at 0.
        digits.remove(digitsBefore - 1, 1);
        --digitsBefore;
    }

    // The lookahead spares the last digit, so "007" becomes "7" but "000" stays "0". A caret that
    // stood among the cut zeros is clamped to the start.
    static const QRegularExpression leadingZeros(QStringLiteral("^0+(?=\\d)"));
    const QRegularExpressionMatch zeros = leadingZeros.match(digits);
    if (zeros.hasMatch()) {
        const int cut = int(zeros.capturedLength());
        digits.remove(0, cut);
        digitsBefore = std::clamp(digitsBefore - cut, 0, int(digits.size()));
    }

    // Checked after the zeros are cut, so leading zeros do not count towards the limit.
    if (digits.size() > m_maxDigits)
        return oldValue;

    const QString text = groupThousands(digits);
    int offset = 0;
    int passed = 0;
    // Stops right after the last counted digit, before a comma that follows it: one digit into
    // "1,234" is offset 1.
    while (offset < text.size() && passed < digitsBefore) {
        if (text.at(offset) != u',')
            ++passed;
        ++offset;
    }
    return TextEditValue::collapsed(text, offset);
}

QString amountError(const QString& language, std::optional<qint64> amount, const AmountRules& rules)
{
    const bool ar = language == u"ar";
    // No message for a missing or zero amount, so an empty result alone does not prove that a
    // usable amount was entered; callers need the amount too.
    if (!amount || *amount <= 0)
        return {};
    const qint64 value = *amount;

    // The first broken rule wins, in the order maximum, minimum, step. An amount equal to either
    // limit passes.
    if (rules.maximum && value > *rules.maximum) {
        const QString max = formatThousands(*rules.maximum);
        if (ar) {
            const QString label = rules.maximumLabel.isEmpty() ? QStringLiteral("الحد") : rules.maximumLabel;
            return QStringLiteral("أكبر من ") + label + QStringLiteral(" (") + max + QStringLiteral(" دينار)");
        }
        const QString label = rules.maximumLabel.isEmpty() ? QStringLiteral("the limit") : rules.maximumLabel;
        return QStringLiteral("More than ") + label + QStringLiteral(" (") + max + QStringLiteral(" IQD)");
    }

    if (rules.minimum && value < *rules.minimum) {
        const QString min = formatThousands(*rules.minimum);
        const QString note = rules.minimumNote.isEmpty() ? QString() : QStringLiteral(" — ") + rules.minimumNote;
        if (ar)
            return QStringLiteral("أقل مبلغ ") + min + QStringLiteral(" دينار") + note;
        return QStringLiteral("The least amount is ") + min + QStringLiteral(" IQD") + note;
    }

    // A step of 1 or less restricts nothing, and leaving here also keeps a zero out of the modulo
    // below.
    if (!rules.step || *rules.step <= 1)
        return {};
    const qint64 step = *rules.step;
    const qint64 remainder = ((value % step) + step) % step;
    if (remainder == 0)
        return {};
    // With a step of 1,000, 12,500 leaves 500 and offers 12,000 or 13,000; 700 has a lower
    // neighbour of 0, so only 1,000 is offered.
    const qint64 lower = value - remainder;
    const qint64 upper = lower + step;
    const QString upperText = formatThousands(upper);
    if (ar) {
        const QString choice = lower > 0 ? formatThousands(lower) + QStringLiteral(" أو ") + upperText : upperText;
        return QStringLiteral("المبلغ يكون بالآلاف: ") + choice + QStringLiteral(" مثلاً");
    }
    const QString choice = lower > 0 ? formatThousands(lower) + QStringLiteral(" or ") + upperText : upperText;
    return QStringLiteral("Whole thousands only: ") + choice + QStringLiteral(", say");
}

QString formatMoney(double amount, bool iqd)
{
    if (iqd) {
        // std::llround rounds halves away from zero, as the display rule wants.
        const qint64 whole = std::llround(amount);
        QString text = QString::number(whole);
        // Matches a digit with a multiple of three digits between it and the end, so "-1234567"
        // becomes "-1,234,567" with no comma after the sign. Grouping has to precede the isolate
        // and the unit, since the pattern counts from the end of the text.
        static const QRegularExpression groups(QStringLiteral("(\\d)(?=(\\d{3})+$)"));
        text.replace(groups, QStringLiteral("\\1,"));
        // The Arabic unit makes the line right to left, where a bare "-" would end up after the
        // digits: a negative number stands in a left-to-right isolate of its own.
        if (whole < 0)
            text = QChar(0x2066) + text + QChar(0x2069);
        return text + QStringLiteral(" د.ع");
    }
    // Cents appear only for a fraction: 12 gives "$12", 12.5 gives "$12.50".
    const bool whole = std::floor(amount) == amount;
    return QStringLiteral("$") + QString::number(amount, 'f', whole ? 0 : 2);
}

} // namespace orvex
