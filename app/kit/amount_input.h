#pragma once

#include <QString>

#include <optional>

namespace orvex {

// Amounts are whole Iraqi dinars typed by the user; these are the pure rules behind every
// amount field: digit normalisation, grouping, the caret-keeping formatters and the message
// that says why an amount is not accepted.

// Keeps ASCII digits, maps Arabic-Indic and Extended Arabic-Indic digits to them, drops the rest.
QString asciiDigits(const QString& text);

// A whole positive amount as the user typed it: the digits (ASCII, Arabic-Indic or Extended
// Arabic-Indic) as `parseIntText` reads them past separators and blanks (no-break ones too). None
// when the text holds a sign or a decimal point, or no digit at all, so that "-5000" or "5000.00"
// is never read as another amount.
std::optional<qint64> parseWholeAmount(QStringView text);

// Whether `text` holds no sign and no decimal point.
bool isWholeAmountText(QStringView text);

// Inserts "," before every character whose distance to the end is a positive multiple of three.
QString groupThousands(const QString& digits);

// A text field's content as the formatters see it. A negative selection offset means "no
// selection" (the caret then counts as being at the end).
struct TextEditValue
{
    QString text;
    int selectionBase = -1;
    int selectionExtent = -1;

    static TextEditValue collapsed(const QString& text, int caret) { return {text, caret, caret}; }
    bool operator==(const TextEditValue&) const = default;
};

// Formatter interface applied on every user edit: given the value before and after the edit,
// returns the value to show.
class TextInputFormatter
{
public:
    virtual ~TextInputFormatter() = default;
    virtual TextEditValue formatEditUpdate(const TextEditValue& oldValue, const TextEditValue& newValue) const = 0;
};

// Digits only, at most `maxDigits` of them; a longer edit is refused.
class DigitsOnlyFormatter final : public TextInputFormatter
{
public:
    explicit DigitsOnlyFormatter(int maxDigits = 6) : m_maxDigits(maxDigits) { }
    TextEditValue formatEditUpdate(const TextEditValue& oldValue, const TextEditValue& newValue) const override;

private:
    int m_maxDigits;
};

// Digits with comma groups. The caret is carried as a count of digits so commas never move it,
// and a backspace over a comma deletes the digit in front of it.
class ThousandsInputFormatter final : public TextInputFormatter
{
public:
    explicit ThousandsInputFormatter(int maxDigits = 12) : m_maxDigits(maxDigits) { }
    TextEditValue formatEditUpdate(const TextEditValue& oldValue, const TextEditValue& newValue) const override;

private:
    int m_maxDigits;
};

// The optional limits of one amount field. An empty label or note counts as not given.
struct AmountRules
{
    std::optional<qint64> maximum;
    QString maximumLabel;
    std::optional<qint64> minimum;
    QString minimumNote;
    std::optional<qint64> step;

    bool operator==(const AmountRules&) const = default;
};

// Why `amount` (as `parseWholeAmount` reads a field) is not accepted, in Arabic when `language` is "ar"; empty
// when it passes.
QString amountError(const QString& language, std::optional<qint64> amount, const AmountRules& rules);

// Display text of an amount: whole dinars with groups and " د.ع", or dollars with cents when
// the amount has a fraction. A negative number of dinars is wrapped in a left-to-right isolate
// (U+2066 ... U+2069), so that its "-" stays in front of the digits in any paragraph direction.
QString formatMoney(double amount, bool iqd = false);

} // namespace orvex
