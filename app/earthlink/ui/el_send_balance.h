#pragma once

// The sheet in which the reseller picks one of his transfer targets and an amount, then confirms the
// transfer in the deposit charge sheet with his deposit password.

#include "app/base/json.h"
#include "app/earthlink/el_sales_hooks.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;

namespace orvex {

class DecoratedTextField;
class EarthlinkSession;
class ElPickField;
class GradientButton;

class SendBalanceSheet final : public QWidget
{
    Q_OBJECT
public:
    // The amounts offered as chips, in dinars.
    static const QList<qint64>& quickAmounts();

    SendBalanceSheet(ElSalesHooks hooks, QList<JsonObject> targets, std::optional<JsonObject> preselected,
        QWidget* parent = nullptr);

    const std::optional<JsonObject>& selected() const { return m_selected; }
    // Chooses the first target of that index; clears the error.
    void select(qint64 index);
    QString error() const { return m_error; }
    qint64 amountValue() const;
    DecoratedTextField* amountField() const { return m_amount; }
    // Sets the amount text as a quick chip does ("25,000").
    void takeQuickAmount(qint64 amount);
    // The "Continue" action: the checks, then the charge sheet; the sheet closes with true once
    // the transfer went through.
    QCoro::Task<> submit();

private:
    void setError(const QString& error);
    void showBalance();
    void chooseTarget();
    QString text(const QString& arabic, const QString& english) const;

    ElSalesHooks m_hooks;
    QList<JsonObject> m_targets;
    std::optional<JsonObject> m_selected;
    QString m_lang;
    QString m_error;
    QPointer<EarthlinkSession> m_session;
    QLabel* m_balance;
    ElPickField* m_target;
    DecoratedTextField* m_amount;
    QLabel* m_errorLabel;
    GradientButton* m_continue;
};

// Shows the sheet over `context`; true when a transfer went through.
QCoro::Task<bool> openSendBalanceSheet(
    QWidget* context, ElSalesHooks hooks, QList<JsonObject> targets, std::optional<JsonObject> preselected);

} // namespace orvex
