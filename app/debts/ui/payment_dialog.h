#pragma once

#include "app/debts/ui/debt_dialogs.h"

#include <QWidget>

#include <optional>

class QLabel;
class QHBoxLayout;

namespace orvex {

class AppTextField;
class GradientButton;
class LabeledTextField;
class PillChip;
class TintedPanel;
class DialogTextButton;

// The amount dialog of every money entry of the debts screens: the large amount field with the
// amount in words, what is still owed and what is left after it, the limits' message, the "did you
// mean" and quick amount chips, an optional note, cancel and confirm. Confirm is enabled only for
// an accepted amount of 1 or more; it closes the route with a PaymentDialogResult.
class PaymentDialog final : public QWidget
{
    Q_OBJECT
public:
    explicit PaymentDialog(PaymentRequest request, QWidget* parent = nullptr);

    AppTextField* amountField() const { return m_amount; }
    LabeledTextField* noteField() const { return m_note; }
    GradientButton* confirmButton() const { return m_confirm; }
    DialogTextButton* cancelButton() const { return m_cancel; }
    // The "did you mean" chip while one is offered, else nullptr.
    PillChip* suggestionChip() const { return m_suggestion; }
    QList<PillChip*> quickChips() const { return m_quick; }
    // The panel's lines as shown (empty when hidden).
    QString owedLine() const;
    QString wordsLine() const;
    QString leftLine() const;
    QString messageLine() const;

    void confirm();
    // Puts an amount into the field as a chip does.
    void putAmount(qint64 amount);

    // value × 1000 for a value of 1 to 999, when that is within the limits.
    static std::optional<qint64> suggestionFor(std::optional<qint64> value, const PaymentRequest& request);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void changed(std::optional<qint64> amount, const QString& message);
    void rebuildSuggestion();

    PaymentRequest m_request;
    std::optional<qint64> m_value;
    QString m_message;
    AppTextField* m_amount;
    TintedPanel* m_panel;
    QLabel* m_owed;
    QWidget* m_wordsRow;
    QLabel* m_words;
    QLabel* m_left;
    QLabel* m_messageLabel;
    QHBoxLayout* m_chips;
    PillChip* m_suggestion = nullptr;
    QList<PillChip*> m_quick;
    LabeledTextField* m_note = nullptr;
    DialogTextButton* m_cancel;
    GradientButton* m_confirm;
};

} // namespace orvex
