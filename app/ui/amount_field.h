#pragma once

#include "app/ui/amount_input.h"
#include "app/ui/form_fields.h"

#include <functional>
#include <optional>

namespace orvex {

// The shared amount field: digits in comma groups with the caret kept in place, and the message
// that says why the typed amount is not accepted, kept current while the user types.
class AppTextField final : public DecoratedTextField
{
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(std::optional<qint64> amount, const QString& message)>;

    explicit AppTextField(const QString& label = {}, std::optional<Icon> icon = std::nullopt,
                          QWidget* parent = nullptr);

    void setRules(const AmountRules& rules);
    const AmountRules& rules() const { return m_rules; }
    void setOnChanged(ChangeCallback onChanged) { m_onChanged = std::move(onChanged); }
    // Shows the amount message under the field (the payment screens draw their own elsewhere).
    void setShowsMessage(bool shows);

    std::optional<qint64> amount() const;
    QString amountFieldMessage(const QString& language) const;

private:
    void changed();

    AmountRules m_rules;
    ChangeCallback m_onChanged;
    bool m_showsMessage = true;
};

} // namespace orvex
