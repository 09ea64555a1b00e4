#pragma once

// Every EarthLink sale paid from the reseller's balance is confirmed here: what will be done, its
// cost, the balance now (followed live) and after, and the deposit password, kept for the session
// after a sale EarthLink took. An unknown outcome closes the sheet as not done and shows the
// "No answer" notice; nothing is sent again by the sheet.

#include "app/earthlink/el_client.h"
#include "app/earthlink/el_sales_hooks.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QAbstractButton;

namespace orvex {

class EarthlinkSession;
class GradientButton;
class PasswordField;

struct ElChargeRow
{
    QString label;
    QString value;
};

// The sale itself, given the deposit password; throws EarthlinkError.
using ElChargeAction = std::function<QCoro::Task<>(QString depositPassword)>;
// The cost in dinars, none when EarthLink did not say; may throw EarthlinkError.
using ElCostLoad = std::function<QCoro::Task<std::optional<double>>()>;

struct ElChargeSetup
{
    QString title;
    QList<ElChargeRow> rows;
    // None: no cost to wait for ("unknown").
    ElCostLoad cost;
    QString confirmLabel;
    ElChargeAction action;
};

class DepositChargeSheet final : public QWidget
{
    Q_OBJECT
public:
    DepositChargeSheet(ElSalesHooks hooks, ElChargeSetup setup, QWidget* parent = nullptr);

    bool costSettled() const { return m_costSettled; }
    std::optional<double> cost() const { return m_cost; }
    std::optional<double> balance() const;
    std::optional<double> balanceAfter() const;
    bool isShort() const;
    bool isBusy() const { return m_busy; }
    QString errorText() const { return m_error; }
    bool showsKeptPassword() const;
    QString costText() const;
    QString afterText() const;

    QAbstractButton* confirmButton() const;
    QAbstractButton* cancelButton() const { return m_cancel; }
    QAbstractButton* changeButton() const { return m_change; }
    PasswordField* passwordField() const { return m_password; }

    // The confirm button's work.
    QCoro::Task<> confirm();
    // Set when the sheet closed on an unknown outcome.
    std::shared_ptr<std::optional<EarthlinkError>> unknownOutcome() const { return m_unknown; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> loadCost(ElCostLoad load);
    void render();
    QString text(const QString& arabic, const QString& english) const;

    ElSalesHooks m_hooks;
    ElChargeSetup m_setup;
    QString m_lang;
    QPointer<EarthlinkSession> m_session;
    bool m_costSettled = false;
    std::optional<double> m_cost;
    bool m_busy = false;
    QString m_error;
    std::shared_ptr<std::optional<EarthlinkError>> m_unknown;

    QLabel* m_costValue;
    QLabel* m_balanceValue;
    QWidget* m_afterRow;
    QLabel* m_afterValue;
    QLabel* m_short;
    QWidget* m_kept;
    QAbstractButton* m_change;
    PasswordField* m_password;
    QLabel* m_errorLabel;
    QAbstractButton* m_cancel;
    GradientButton* m_confirm;
};

// Shows the sheet over `context`; true only when the sale went through. After an unknown outcome
// the "No answer" notice (charged wording) shows before it completes.
QCoro::Task<bool> showDepositChargeSheet(QWidget* context, ElSalesHooks hooks, ElChargeSetup setup);
// The entry other screens sell through.
inline QCoro::Task<bool> runDepositCharge(QWidget* context, ElSalesHooks hooks, ElChargeSetup setup)
{
    return showDepositChargeSheet(context, std::move(hooks), std::move(setup));
}

} // namespace orvex
