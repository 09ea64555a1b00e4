#pragma once

#include "app/debts/debt_subscriber.h"
#include "app/debts/ui/debt_dialogs.h"

#include <QAbstractButton>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orvex {

class AppController;
class BoxedTextField;
class CircularSpinner;

// Adds a special debt to a subscriber: given the subscriber and the dialog's amount and note.
using AddSpecialDebt = std::function<void(const DebtSubscriber&, const PaymentDialogResult&)>;

// One subscriber of the add-debt sheet: initials, name (the user name when there is none), the
// user name under it when both are set, and a chevron.
class DebtSubscriberRow final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit DebtSubscriberRow(const DebtSubscriber& subscriber, QWidget* parent = nullptr);
    const DebtSubscriber& subscriber() const { return m_subscriber; }
    QString title() const;
    QString subtitle() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DebtSubscriber m_subscriber;
};

// The sheet that finds any subscriber of the router by name or phone; choosing one closes it and
// opens his quick actions.
class AddDebtSheet final : public QWidget
{
    Q_OBJECT
public:
    AddDebtSheet(AppController* controller, AddSpecialDebt addDebt, QWidget* parent = nullptr);

    BoxedTextField* searchField() const { return m_search; }
    QList<DebtSubscriberRow*> rows() const { return m_rows; }
    bool showsEmpty() const;
    bool showsLoading() const;
    void choose(const DebtSubscriber& subscriber);
    // Without a controller (previews): the list to show.
    void showSubscribers(const QList<DebtSubscriber>& list);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    QPointer<AppController> m_controller;
    AddSpecialDebt m_addDebt;
    BoxedTextField* m_search;
    CircularSpinner* m_spinner;
    QWidget* m_empty;
    QScrollArea* m_scroll;
    QVBoxLayout* m_list;
    QList<DebtSubscriberRow*> m_rows;
    QList<DebtSubscriber> m_shown;
    QList<DebtSubscriber> m_preview;
};

// The quick actions of one subscriber found by the add-debt search: add a special debt and, when
// he has a phone, call him or open a WhatsApp chat. Always laid out right to left.
class SubscriberQuickActions final : public QWidget
{
    Q_OBJECT
public:
    // Without `showPhone` (a collector not granted "show_phone") neither the number, the call nor WhatsApp is
    // offered; the number still goes with a special debt added here.
    SubscriberQuickActions(
        const DebtSubscriber& subscriber, AddSpecialDebt addDebt, bool showPhone = true, QWidget* parent = nullptr);
    QAbstractButton* specialDebtButton() const { return m_special; }
    // None without a phone.
    QAbstractButton* callButton() const { return m_call; }
    QAbstractButton* whatsAppButton() const { return m_whatsApp; }
    QString title() const;
    QCoro::Task<> addSpecialDebt();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Opens the link when the platform can, then closes the sheet either way.
    QCoro::Task<> openAndClose(QUrl url, bool external);

    DebtSubscriber m_subscriber;
    AddSpecialDebt m_addDebt;
    QLabel* m_title = nullptr;
    QAbstractButton* m_special = nullptr;
    QAbstractButton* m_call = nullptr;
    QAbstractButton* m_whatsApp = nullptr;
};

void showAddDebtSheet(QWidget* context, AppController* controller, AddSpecialDebt addDebt);
void showSubscriberQuickActions(
    QWidget* context, const DebtSubscriber& subscriber, AddSpecialDebt addDebt, bool showPhone = true);

// A "tel" link with the trimmed phone as its path; invalid for a blank phone.
QUrl telLinkOf(const QString& phone);

} // namespace orvex
