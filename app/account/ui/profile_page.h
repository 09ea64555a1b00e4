#pragma once

#include "app/account/ui/account_widgets.h"
#include "app/session/app_state.h"

#include <QCoro/QCoroTask>

#include <QPointer>

namespace orvex {

class AccountSettingsCard;
class AppController;
class DeleteAccountCard;

// The signed-in user's own page: his profile form and the deletion of his account. It fetches the
// profile and the backup e-mail's delivery time when it opens.
class ProfilePage final : public AccountPage
{
    Q_OBJECT
public:
    explicit ProfilePage(AppController& controller, QWidget* parent = nullptr);

    AccountSettingsCard* settingsCard() const { return m_settings; }
    DeleteAccountCard* deleteCard() const { return m_delete; }
    // The text shown while no user is signed in; nullptr otherwise.
    ThemedLabel* emptyText() const { return m_empty; }

    QCoro::Task<> reloadProfile();
    QCoro::Task<> loadBackupTime();
    QCoro::Task<> saveProfile();
    // Asks for the password, then deletes the account.
    QCoro::Task<> confirmDeleteAccount();
    // The deletion itself, without the dialog (the dialog's answer).
    QCoro::Task<> deleteWithPassword(QString password);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onStateChanged(const AppState& previous, const AppState& next);
    void rebuild();

    QPointer<AppController> m_controller;
    AccountSettingsCard* m_settings = nullptr;
    DeleteAccountCard* m_delete = nullptr;
    ThemedLabel* m_empty = nullptr;
    QString m_builtForUser;
    bool m_formFilled = false;
    bool m_opened = false;
};

} // namespace orvex
