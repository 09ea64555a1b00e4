/*
 * Keeps a typed or assigned amount grouped and checked against the current rules. Edits, new rules
 * and a change of language all end in changed(), which first normalises the text, then works out
 * the message and reports amount and message to the callback.
 */
#include "app/ui/amount_field.h"

#include "app/core/texts.h"

namespace orvex {

AppTextField::AppTextField(const QString& label, std::optional<Icon> icon, QWidget* parent)
    : DecoratedTextField(fieldDecoration(label, icon), parent)
{
    lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    installInputFormatter(lineEdit(), std::make_shared<ThousandsInputFormatter>(12));
    connect(lineEdit(), &QLineEdit::textChanged, this, &AppTextField::changed);
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, &AppTextField::changed);
}

void AppTextField::setRules(const AmountRules& rules)
{
    // The text stays as it is, but the same amount may now be judged differently, so the message
    // and the callback are brought up to date at once.
    m_rules = rules;
    changed();
}

void AppTextField::setShowsMessage(bool shows)
{
    m_showsMessage = shows;
    changed();
}

std::optional<qint64> AppTextField::amount() const
{
    return intFromTextField(*lineEdit());
}

QString AppTextField::amountFieldMessage(const QString& language) const
{
    return amountError(language, amount(), m_rules);
}

void AppTextField::changed()
{
    // A number put in from outside (a suggestion chip, a start value) is shown grouped too.
    const QString text = lineEdit()->text();
    // Text that gives no amount is left as typed and still goes through the check below, where the
    // callback receives an empty amount. For 1234567 the first pass sets "1,234,567" and returns;
    // the second finds nothing to regroup and reports, so listeners hear of it once.
    if (const auto value = amount()) {
        const QString grouped = groupThousands(QString::number(*value));
        if (grouped != text) {
            lineEdit()->setText(grouped);
            return; // setText comes back here with the grouped text
        }
    }
    const QString message = amountFieldMessage(languageCodeOf());
    if (m_showsMessage && message != errorText())
        setErrorText(message);
    if (m_onChanged)
        m_onChanged(amount(), message);
}

} // namespace orvex
