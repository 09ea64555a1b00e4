#pragma once

#include "app/base/enums.h"
#include "app/subscribers/ppp_user.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace orvex {

class AppController;
class GradientButton;
class ValueAnimation;

// Marks the month paid or not; none on success, else the failure's message.
using PaymentMark = std::function<QCoro::Task<std::optional<QString>>(bool paid)>;

// What the confirmation closed with: the toast its opener shows.
struct PaymentConfirmationOutcome
{
    QString text;
    ToastType kind = ToastType::success;
    bool operator==(const PaymentConfirmationOutcome&) const = default;
};

// Asked right after a subscriber was added or renewed: has he paid for the new month? Paid or not
// paid is sent for that router, subscriber and month (or handed to `onMark`), one answer at a
// time, and the dialog closes with the toast to show.
class PaymentConfirmation final : public QWidget
{
    Q_OBJECT
public:
    PaymentConfirmation(AppController* controller, DebtDraft draft, PaymentMark onMark = {}, QWidget* parent = nullptr);

    QCoro::Task<> mark(bool paid);
    bool isBusy() const { return m_busy; }
    GradientButton* paidButton() const { return m_yes; }
    GradientButton* unpaidButton() const { return m_no; }
    QString expirationDateText() const { return m_expirationDate; }
    QString expirationTimeText() const { return m_expirationTime; }
    QString priceText() const { return m_price; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setBusy(bool busy, bool paid);

    QPointer<AppController> m_controller;
    DebtDraft m_draft;
    PaymentMark m_onMark;
    QDateTime m_activatedAt;
    bool m_busy = false;
    GradientButton* m_yes;
    GradientButton* m_no;
    QString m_expirationDate;
    QString m_expirationTime;
    QString m_price;
};

// Shows the confirmation as a modal dialog; none when it was dismissed.
QCoro::Task<std::optional<PaymentConfirmationOutcome>> showPaymentConfirmDialog(
    QWidget* context, AppController* controller, DebtDraft draft, PaymentMark onMark = {});

} // namespace orvex
