/*
 * Declares two router pages, one that collects the details of a new router and one that edits a
 * router picked by its id. Both build on RouterPageFrame, hold raw pointers to their input widgets
 * and offer their slow work as QCoro coroutines. Plain flags record which operation is under way,
 * and read-only accessors expose the fields, flags and error text. The edit page has an extra load
 * step, tracked by a pair of flags of its own.
 */
#pragma once

#include "app/routers/router_records.h"
#include "app/routers/ui/router_widgets.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvex {

class AppController;
class DecoratedTextField;

// Registers one more router after an optional connection test; leaves with true once added.
class AddRouterForm final : public RouterPageFrame
{
    Q_OBJECT
public:
    explicit AddRouterForm(AppController& controller, QWidget* parent = nullptr);

    DecoratedTextField* nameField() const { return m_name; }
    DecoratedTextField* ipField() const { return m_ip; }
    DecoratedTextField* userField() const { return m_user; }
    DecoratedTextField* passwordField() const { return m_password; }
    DecoratedTextField* interfaceField() const { return m_interface; }
    ActionButton* testButton() const { return m_testButton; }
    ActionButton* addButton() const { return m_addButton; }
    QString errorText() const { return m_errorText; }
    const std::optional<ConnectionTestResult>& testResult() const { return m_testResult; }
    bool isTesting() const { return m_testing; }
    bool isSaving() const { return m_saving; }

    QCoro::Task<> testConnection();
    QCoro::Task<> submit();

private:
    bool validate();
    void sync();

    // A QPointer turns null when the controller is destroyed, so a coroutine that resumes late can
    // test it instead of following a dangling pointer.
    QPointer<AppController> m_controller;
    DecoratedTextField* m_name;
    DecoratedTextField* m_ip;
    DecoratedTextField* m_user;
    DecoratedTextField* m_password;
    DecoratedTextField* m_interface;
    QWidget* m_resultHost;
    ErrorBox* m_errorBox;
    ActionButton* m_testButton;
    ActionButton* m_addButton;
    bool m_testing = false;
    bool m_saving = false;
    QString m_errorText;
    // Empty while no test result is held, which keeps an untested router apart from a tested one.
    std::optional<ConnectionTestResult> m_testResult;
};

// Changes a router the backend knows; the password stays unless a new one is typed. Saving waits
// until the router's details have loaded, so a failed load never sends empty fields.
class RouterEditForm final : public RouterPageFrame
{
    Q_OBJECT
public:
    RouterEditForm(AppController& controller, QString routerId, QWidget* parent = nullptr);

    DecoratedTextField* nameField() const { return m_name; }
    DecoratedTextField* userField() const { return m_user; }
    DecoratedTextField* passwordField() const { return m_password; }
    DecoratedTextField* interfaceField() const { return m_interface; }
    ActionButton* saveButton() const { return m_saveButton; }
    ActionButton* retryButton() const { return m_retryButton; }
    QString errorText() const { return m_errorText; }
    QString ipAddress() const { return m_ipAddress; }
    bool isLoading() const { return m_loading; }
    bool isLoaded() const { return m_loaded; }
    bool isSaving() const { return m_saving; }

    QCoro::Task<> load();
    QCoro::Task<> submit();

private:
    bool validate();
    void sync();

    QPointer<AppController> m_controller;
    QString m_routerId;
    QWidget* m_spinnerHost;
    QWidget* m_formHost;
    DecoratedTextField* m_name;
    // A label rather than a field, so the address is shown here but cannot be typed over.
    QLabel* m_ipValue;
    DecoratedTextField* m_user;
    DecoratedTextField* m_password;
    DecoratedTextField* m_interface;
    ErrorBox* m_errorBox;
    ActionButton* m_retryButton;
    ActionButton* m_saveButton;
    // Starts true, so a new page counts as loading before load has been called. Loading and loaded
    // both false leaves room for a third state, a load that ended without details.
    bool m_loading = true;
    bool m_loaded = false;
    bool m_saving = false;
    QString m_errorText;
    QString m_ipAddress;
};

} // namespace orvex
