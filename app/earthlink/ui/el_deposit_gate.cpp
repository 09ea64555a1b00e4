/*
 * Asks for a password and passes it on by signal. The button and the Return key both end in
 * submit(), which takes the text, empties the field and emits answered(). The owner reports back
 * through setBusy() and setError().
 */
#include "app/earthlink/ui/el_deposit_gate.h"

#include "app/kit/app_theme.h"
#include "app/kit/form_fields.h"
#include "app/kit/gradient_button.h"
#include "app/kit/icons.h"
#include "app/kit/text_labels.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

ElDepositGate::ElDepositGate(const ElDepositGateTexts& texts, QWidget* parent) : QWidget(parent)
{
    const AppColors& c = appColors();
    setObjectName(u"elDepositGate"_s);
    setAutoFillBackground(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    auto* lock = new IconLabel(Icon::lock, 56, this);
    lock->setColor(QColor(c.light ? u"#F59E0B"_s : u"#FBBF24"_s));
    column->addWidget(lock, 0, Qt::AlignHCenter);
    if (!texts.heading.isEmpty()) {
        QLabel* heading = wrappedTextLabel(texts.heading, 16, 800, c.text, this);
        heading->setAlignment(Qt::AlignCenter);
        column->addWidget(heading);
    }
    QLabel* explanation = wrappedTextLabel(texts.explanation, 13, 500, c.secondaryText, this);
    explanation->setObjectName(u"explanation"_s);
    explanation->setAlignment(Qt::AlignCenter);
    column->addWidget(explanation);
    m_error = wrappedTextLabel(QString(), 13, 700, QColor(c.light ? u"#EF4444"_s : u"#F87171"_s), this);
    m_error->setObjectName(u"gateError"_s);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->hide();
    column->addWidget(m_error);
    m_field = new PasswordField(texts.fieldLabel, this);
    m_field->setObjectName(u"depositPassword"_s);
    // Suggestions and automatic capitals from an on-screen keyboard could alter what is typed, and
    // a password must arrive exactly as entered.
    m_field->lineEdit()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    column->addWidget(m_field);
    m_button = new GradientButton(texts.button, this);
    m_button->setObjectName(u"gateButton"_s);
    m_button->setButtonHeight(48);
    column->addWidget(m_button);
    column->addStretch(1);
    connect(m_button, &QAbstractButton::clicked, this, &ElDepositGate::submit);
    connect(m_field->lineEdit(), &QLineEdit::returnPressed, this, &ElDepositGate::submit);
}

// An empty string hides the line, so it gives up its room in the column.
void ElDepositGate::setError(const QString& error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
}

void ElDepositGate::setBusy(bool busy)
{
    m_button->setEnabled(!busy);
}

void ElDepositGate::submit()
{
    // Return does not go through the button, so the state set by setBusy() is checked here as
    // well; otherwise Return could send a second answer while the first is handled.
    if (!m_button->isEnabled())
        return;
    // Copied before the field is emptied, and not trimmed, so spaces count as part of the
    // password. The signal goes last, after the gate has finished with its own widgets.
    const QString typed = m_field->text();
    if (typed.isEmpty())
        return;
    m_field->lineEdit()->clearFocus();
    m_field->setText(QString());
    emit answered(typed);
}

} // namespace orvex
