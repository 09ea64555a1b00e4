#include "app/kit/amount_field.h"

#include "app/base/texts.h"
#include "app/kit/app_fonts.h"
#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvex {

namespace {
// Digits are grouped as they are typed; a text with anything else in it (a sign, a decimal point)
// stays as typed, so the field shows what was refused instead of quietly making it another amount.
class WholeAmountFormatter final : public TextInputFormatter
{
public:
    TextEditValue formatEditUpdate(const TextEditValue& oldValue, const TextEditValue& newValue) const override
    {
        if (isWholeAmountText(newValue.text))
            return m_groups.formatEditUpdate(oldValue, newValue);
        if (asciiDigits(newValue.text).size() > kMaxDigits)
            return oldValue;
        return newValue;
    }

private:
    static constexpr int kMaxDigits = 12;
    ThousandsInputFormatter m_groups{kMaxDigits};
};
} // namespace

AppTextField::AppTextField(const QString& label, std::optional<Icon> icon, QWidget* parent)
    : BoxedTextField(label, icon, 1, parent)
{
    QLineEdit* edit = lineEdit();
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    // Amounts read left to right in both languages.
    edit->setLayoutDirection(Qt::LeftToRight);
    installInputFormatter(edit, std::make_shared<WholeAmountFormatter>());
    m_currency = new QLabel(this);
    m_currency->setTextFormat(Qt::PlainText);
    m_currency->setFont(appFont(13, 700));
    setTrailing(m_currency);
    m_messageLabel = new QLabel(this);
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setFont(appFont(11.5, 600));
    m_messageLabel->setContentsMargins(4, 0, 4, 0);
    m_messageLabel->hide();
    static_cast<QVBoxLayout*>(layout())->addWidget(m_messageLabel);
    auto recolour = [this] {
        QPalette p = m_currency->palette();
        p.setColor(QPalette::WindowText, appColors().secondaryText);
        m_currency->setPalette(p);
        p.setColor(QPalette::WindowText, appColors().error);
        m_messageLabel->setPalette(p);
        m_currency->setText(translate("currency_symbol"));
    };
    recolour();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, recolour);
    connect(&LanguageScope::current(), &LanguageScope::codeChanged, this, [this, recolour] {
        recolour();
        changed();
    });
    connect(edit, &QLineEdit::textChanged, this, &AppTextField::changed);
    setCompact(true);
    changed();
}

void AppTextField::setCompact(bool compact)
{
    lineEdit()->setFont(compact ? appFont(15, 700) : appFont(22, 800));
    lineEdit()->setAlignment(Qt::AlignVCenter | (compact ? Qt::AlignLeft : Qt::AlignHCenter));
}

void AppTextField::setRules(const AmountRules& rules)
{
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
    return parseWholeAmount(lineEdit()->text());
}

QString AppTextField::amountFieldMessage(const QString& language) const
{
    if (!isWholeAmountText(lineEdit()->text()))
        return appText(language, "amount_whole_only");
    return amountError(language, amount(), m_rules);
}

void AppTextField::changed()
{
    // A number put in from outside (a suggestion chip, a start value) is shown grouped too.
    const QString text = lineEdit()->text();
    if (const auto value = amount()) {
        const QString grouped = groupThousands(QString::number(*value));
        if (grouped != text) {
            lineEdit()->setText(grouped);
            return; // setText comes back here with the grouped text
        }
    }
    m_message = amountFieldMessage(languageCodeOf());
    setErrorState(!m_message.isEmpty());
    m_messageLabel->setText(m_message);
    m_messageLabel->setVisible(m_showsMessage && !m_message.isEmpty());
    if (m_onChanged)
        m_onChanged(amount(), m_message);
}

} // namespace orvex
