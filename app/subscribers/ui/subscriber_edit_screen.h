#pragma once

#include "app/kit/page_frames.h"
#include "app/subscribers/subscriber_edit_rules.h"
#include "app/subscribers/subscribers_api.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QPushButton;
class QStackedWidget;

namespace orvex {

class TextArea;

class DecoratedTextField;
class GradientButton;
class PasswordField;
class SubscriberHeader;

// How the edit form closed: something saved or activated, and after an activation the payment the
// backend proposes with the message of the outcome.
struct SubscriberEditOutcome
{
    bool changed = false;
    std::optional<DebtDraft> payment;
    QString message;
    bool isError = false;
};

// The full-screen form in which the manager changes one subscriber: credentials, name, phone,
// note, plan and expiry. An expired subscriber given a paid plan is activated instead.
class SubscriberEditScreen final : public PageFrame
{
    Q_OBJECT
public:
    SubscriberEditScreen(QString routerId, QString subscriberId, QString username,
        std::shared_ptr<BackendClient> client, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    QString errorText() const { return m_error; }
    QString selectedProfile() const { return m_profile; }
    std::optional<QDateTime> expiry() const { return m_expiry; }
    QStringList profileOptions() const;
    PasswordField* passwordField() const { return m_password; }
    DecoratedTextField* usernameField() const { return m_username; }
    QAbstractButton* saveButton() const;

    QCoro::Task<> load();
    QCoro::Task<> save();
    void selectProfile(const QString& profile);
    void setExpiry(const std::optional<QDateTime>& expiry);

    // Asks before activating an expired subscriber (a confirmation dialog unless replaced; tests
    // answer it themselves).
    using ActivationQuestion = std::function<QCoro::Task<bool>(QWidget* context, QString message)>;
    void setActivationQuestion(ActivationQuestion ask) { m_activationQuestion = std::move(ask); }

signals:
    void finished(const orvex::SubscriberEditOutcome& outcome);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildForm();
    void refreshSubscription();
    void setSaving(bool saving);
    void finish(const SubscriberEditOutcome& outcome);
    QCoro::Task<> activate();
    QCoro::Task<> pickProfile();
    QCoro::Task<> pickDate(bool dateMode);

    QString m_routerId;
    QString m_subscriberId;
    QString m_usernameKey;
    SubscribersApi m_api;
    ActivationQuestion m_activationQuestion;
    bool m_loading = true;
    bool m_saving = false;
    bool m_closed = false;
    bool m_changed = false;
    QString m_error;
    std::optional<PppUserDetails> m_details;
    QString m_profile;
    std::optional<QDateTime> m_expiry;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_formPage = nullptr;
    class ErrorRetryView* m_errorView = nullptr;
    DecoratedTextField* m_username = nullptr;
    PasswordField* m_password = nullptr;
    DecoratedTextField* m_name = nullptr;
    DecoratedTextField* m_phone = nullptr;
    TextArea* m_note = nullptr;
    QPushButton* m_profileTile = nullptr;
    QWidget* m_subscriptionBlock = nullptr;
    GradientButton* m_save = nullptr;
    QWidget* m_overlay = nullptr;
};

// Pushes the form on the root navigator and resolves when it closes.
QCoro::Task<SubscriberEditOutcome> openSubscriberEditForm(
    QWidget* context, QString routerId, QString subscriberId, QString username, std::shared_ptr<BackendClient> client);

} // namespace orvex

Q_DECLARE_METATYPE(orvex::SubscriberEditOutcome)
