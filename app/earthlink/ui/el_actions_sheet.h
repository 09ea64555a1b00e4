#pragma once

// What the reseller does to one EarthLink subscriber, from a sheet the list and
// the page open: refills (from the balance or with a card), a day's extension,
// the plan, the passwords, the name, the device lock, a suspension by hand, and
// his page. Each change is confirmed first, reported once, and followed by a
// refresh of the session and the debts.

#include "app/base/json.h"
#include "app/earthlink/el_actions.h"
#include "app/earthlink/el_records.h"
#include "app/earthlink/el_sales_hooks.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace orvex {

class AppController;
class DecoratedTextField;
class PlanPicker;
class ProviderScope;

// The refill with a prepaid card, provided by the card refill's screens: true
// when refilled. An unanswered refill is handled through `hooks` before it completes.
class ElCardRefill
{
public:
    static constexpr const char* kServiceName = "ElCardRefill";
    virtual ~ElCardRefill() = default;
    virtual QCoro::Task<bool> refill(QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber) = 0;
};

struct ElActionsOptions
{
    // The subscriber's "user/" + index answer and the MAC of his running session,
    // from his page.
    std::optional<JsonObject> detail;
    QString currentMac;
    // Opens his page; none hides the entry.
    std::function<void()> openPage;
    // Words the payment question's toast for a collector (may be none).
    AppController* controller = nullptr;
};

// The sheet's content: the subscriber's name and one row per entry; closes with
// the entry's position.
class ElSubscriberActionsSheet final : public QWidget
{
    Q_OBJECT
public:
    ElSubscriberActionsSheet(const ElSubscriber& subscriber, const QList<ElAction>& entries, const QString& deviceLock,
        QWidget* parent = nullptr);
    const QList<QAbstractButton*>& entryButtons() const { return m_buttons; }

private:
    QList<QAbstractButton*> m_buttons;
};

// Shows the sheet for the subscriber and runs the chosen entry; completes when
// it has finished.
QCoro::Task<> openElSubscriberActions(
    QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber, ElActionsOptions options = {});
// The same over the running program's session.
QCoro::Task<> openElSubscriberActions(
    QWidget* context, ProviderScope& scope, ElSubscriber subscriber, ElActionsOptions options = {});

// The flows, also run from the subscriber page's buttons.
QCoro::Task<bool> refillSubscriber(QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber,
    std::optional<JsonObject> detail = std::nullopt, AppController* controller = nullptr);
QCoro::Task<bool> refillWithCard(
    QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber, AppController* controller = nullptr);
QCoro::Task<bool> confirmExtend24h(QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber);
QCoro::Task<> showPasswordsSheet(QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber);
QCoro::Task<bool> changePlanFlow(QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber);
QCoro::Task<bool> changePasswordFlow(
    QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber, ElPasswordKind kind);
QCoro::Task<bool> renameFlow(QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber);
// The empty MAC removes the lock.
QCoro::Task<bool> deviceLockFlow(QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber, QString mac);
QCoro::Task<bool> suspendFlow(QWidget* context, ElSalesHooks hooks, ElSubscriber subscriber, bool reactivate);

// One line of text: the trimmed answer, none for "Cancel" or an empty text.
QCoro::Task<std::optional<QString>> askText(
    QWidget* context, QString title, QString label, QString initial = {}, bool leftToRight = false);

// The dialog of askText.
class ElAskTextDialog final : public QWidget
{
    Q_OBJECT
public:
    ElAskTextDialog(const QString& title, const QString& label, const QString& initial, bool leftToRight,
        QWidget* parent = nullptr);
    DecoratedTextField* field() const { return m_field; }
    QAbstractButton* saveButton() const { return m_save; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DecoratedTextField* m_field;
    QAbstractButton* m_save;
};

// The plan list of a plan change: the main tiers, then the other plans folded
// under a header. Closes with the chosen plan's position in the given list.
class ElPlanChoiceSheet final : public QWidget
{
    Q_OBJECT
public:
    ElPlanChoiceSheet(const QList<ElAccountType>& plans, const QString& title, const QString& subtitle,
        std::optional<qint64> selectedIndex, QWidget* parent = nullptr);
    QList<QAbstractButton*> planRows() const;
    PlanPicker* otherPlansHeader() const { return m_picker; }

private:
    PlanPicker* m_picker = nullptr;
    QWidget* m_others = nullptr;
};

QCoro::Task<std::optional<ElAccountType>> showPlanPicker(QWidget* context, QList<ElAccountType> plans, QString title,
    std::optional<qint64> selectedIndex = std::nullopt, QString subtitle = {});

} // namespace orvex
