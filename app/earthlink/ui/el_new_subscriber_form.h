#pragma once

// The page on which the reseller sells EarthLink access to a new subscriber from his balance, or
// creates a free 24-hour test user from his test credit.

#include "app/earthlink/el_new_subscriber.h"
#include "app/earthlink/el_sales_hooks.h"
#include "app/kit/page_frames.h"

#include <QDateTime>
#include <QPointer>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orvex {

class AppController;
class CollapsibleSectionCard;
class DecoratedTextField;
class EarthlinkSessionPart;
class ErrorBox;
class GradientButton;

class ElNewSubscriberPage final : public PageFrame
{
    Q_OBJECT
public:
    // `hooks` carry the sale to the charge sheet and the debts; `controller` (may be none) words the
    // payment question's toast for a collector.
    ElNewSubscriberPage(EarthlinkSessionPart& part, ElSalesHooks hooks, bool test, AppController* controller = nullptr,
        QWidget* parent = nullptr);

    ElNewSubscriberForm* form() const { return m_form; }
    DecoratedTextField* phoneField() const { return m_phone; }
    DecoratedTextField* customerNameField() const { return m_customerName; }
    DecoratedTextField* usernameField() const { return m_username; }
    DecoratedTextField* displayNameField() const { return m_displayName; }
    QAbstractButton* planField() const { return m_planField; }
    GradientButton* mainButton() const { return m_main; }
    QWidget* errorBox() const;

    // The main button: the checks, then the charge sheet or the test confirmation.
    QCoro::Task<> submit();
    QCoro::Task<> pickPlan();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString text(const QString& arabic, const QString& english) const;
    QColor accent() const;
    void sync();
    void syncCustomers();
    void syncPlan();
    void syncAffiliate();
    DecoratedTextField* field(const QString& label, Icon icon, const QString& objectName);
    QLabel* helpLine(const QString& text);
    QCoro::Task<> sellFromBalance(QDateTime saleTime);
    QCoro::Task<> createTestUser();
    void chooseAffiliate();

    QPointer<EarthlinkSessionPart> m_part;
    ElSalesHooks m_hooks;
    QPointer<AppController> m_controller;
    QString m_lang;
    ElNewSubscriberForm* m_form;
    QLabel* m_headerValue = nullptr;
    DecoratedTextField* m_phone;
    QAbstractButton* m_lookUp = nullptr;
    QWidget* m_lookUpSpinner = nullptr;
    QWidget* m_customersHost = nullptr;
    QVBoxLayout* m_customersLayout = nullptr;
    QWidget* m_newCustomer = nullptr;
    DecoratedTextField* m_customerName = nullptr;
    DecoratedTextField* m_secondPhone = nullptr;
    DecoratedTextField* m_username;
    QLabel* m_suffix;
    QAbstractButton* m_check;
    QWidget* m_freeMark;
    DecoratedTextField* m_password;
    DecoratedTextField* m_displayName;
    QAbstractButton* m_planField;
    QLabel* m_noTestPlan = nullptr;
    QAbstractButton* m_affiliateField;
    QScrollArea* m_scroll;
    ErrorBox* m_error;
    GradientButton* m_main;
    bool m_loadAsked = false;
    bool m_submitting = false;
    // What the customers box shows now, so that it is built again only when that changes.
    QString m_customersShown;
};

} // namespace orvex
