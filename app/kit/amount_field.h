#pragma once

#include "app/kit/amount_input.h"
#include "app/kit/boxed_field.h"

#include <functional>
#include <optional>

class QLabel;

namespace orvex {

// The shared amount field: digits in comma groups with the caret kept in place, the currency
// sign after them, and the message that says why the typed amount is not accepted, kept current
// while the user types (the border turns red while there is one).
class AppTextField final : public BoxedTextField
{
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(std::optional<qint64> amount, const QString& message)>;

    explicit AppTextField(
        const QString& label = {}, std::optional<Icon> icon = std::nullopt, QWidget* parent = nullptr);

    void setRules(const AmountRules& rules);
    const AmountRules& rules() const { return m_rules; }
    void setOnChanged(ChangeCallback onChanged) { m_onChanged = std::move(onChanged); }
    // Compact: 15 px digits at the start; large: 22 px extra bold digits, centred.
    void setCompact(bool compact);
    // Shows the amount message under the field (the payment dialog shows it in its own panel).
    void setShowsMessage(bool shows);

    std::optional<qint64> amount() const;
    QString message() const { return m_message; }
    QString amountFieldMessage(const QString& language) const;

private:
    void changed();

    AmountRules m_rules;
    ChangeCallback m_onChanged;
    QLabel* m_currency;
    QLabel* m_messageLabel;
    QString m_message;
    bool m_showsMessage = true;
};

} // namespace orvex
