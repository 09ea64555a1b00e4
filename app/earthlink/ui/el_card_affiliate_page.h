#pragma once

// "Change card affiliate": the first card's serial and the number of cards, the affiliate to move
// them to (loaded once as the page opens, one alone chosen at once), a confirmation and the request.

#include "app/earthlink/el_affiliates.h"
#include "app/earthlink/el_sales_hooks.h"
#include "app/kit/page_frames.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;

namespace orvex {

class CircularSpinner;
class DecoratedTextField;
class EarthlinkSession;
class ElPickField;
class GradientButton;

class ChangeCardAffiliatePage final : public PageFrame
{
    Q_OBJECT
public:
    explicit ChangeCardAffiliatePage(ElSalesHooks hooks, QWidget* parent = nullptr);

    DecoratedTextField* firstSerial() const { return m_serial; }
    DecoratedTextField* cardCount() const { return m_count; }
    const std::optional<QList<AffiliateChoice>>& choices() const { return m_choices; }
    const std::optional<AffiliateChoice>& selected() const { return m_selected; }
    void select(const AffiliateChoice& choice);
    QString error() const { return m_error; }
    bool busy() const { return m_busy; }
    QAbstractButton* changeButton() const;

    // The page's start: the affiliate choices, read once.
    QCoro::Task<> load();
    // "Change affiliate": the checks, the confirmation and the request.
    QCoro::Task<> changeCardAffiliate();

private:
    void render();
    void chooseTarget();
    QString text(const QString& arabic, const QString& english) const;

    ElSalesHooks m_hooks;
    QString m_lang;
    std::optional<QList<AffiliateChoice>> m_choices;
    std::optional<AffiliateChoice> m_selected;
    QString m_error;
    bool m_busy = false;
    DecoratedTextField* m_serial;
    DecoratedTextField* m_count;
    CircularSpinner* m_spinner;
    ElPickField* m_target;
    QLabel* m_errorLabel;
    GradientButton* m_change;
};

} // namespace orvex
