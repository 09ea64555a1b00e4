#pragma once

// The gate of the EarthLink pages that EarthLink shows only against the deposit password: an amber
// lock, what is asked and why, an error line, the hidden password field and the button. It holds no
// password: `answered` hands the typed text on and the field is emptied.

#include <QWidget>

class QLabel;

namespace orvex {

class GradientButton;
class PasswordField;

struct ElDepositGateTexts
{
    QString heading; // empty: none
    QString explanation;
    QString fieldLabel;
    QString button;
};

class ElDepositGate final : public QWidget
{
    Q_OBJECT
public:
    ElDepositGate(const ElDepositGateTexts& texts, QWidget* parent = nullptr);

    PasswordField* field() const { return m_field; }
    GradientButton* button() const { return m_button; }
    QLabel* errorLabel() const { return m_error; }
    void setError(const QString& error);
    void setBusy(bool busy);
    // Presses the button: nothing for an empty field.
    void submit();

signals:
    void answered(const QString& password);

private:
    PasswordField* m_field;
    GradientButton* m_button;
    QLabel* m_error;
};

} // namespace orvex
