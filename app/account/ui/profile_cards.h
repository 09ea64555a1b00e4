#pragma once

#include "app/account/account_forms.h"
#include "app/kit/app_card.h"
#include "app/net/session_user.h"

#include <QAbstractButton>
#include <QList>
#include <QVariantAnimation>

#include <functional>

class QComboBox;

namespace orvex {

class AccountPageButton;
class DecoratedTextField;
class PasswordField;
class ThemedLabel;

// One language of the profile: its code and its own name.
struct LanguageOption
{
    QString code;
    QString nativeLabel;
};
const QList<LanguageOption>& profileLanguages();

// A rounded drop-down of the account forms (the backup time's hour, minute and period).
QComboBox* choiceDropdown(QWidget* parent);

// A tile of the language choice: the code in a small square badge, then the language's own name.
class LanguageChip final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit LanguageChip(const LanguageOption& option, QWidget* parent = nullptr);
    const QString& code() const { return m_option.code; }
    QSize sizeHint() const override;
    // How far the chip has turned into its chosen look: 0 plain, 1 chosen.
    qreal selection() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LanguageOption m_option;
    QVariantAnimation m_fade;
    qreal m_shown = 0;
};

// The signed-in user's profile form: header, language, name, e-mail, the backup e-mail's delivery
// time, the new password twice and the save button. It holds the typed values; the page checks and
// sends them.
class AccountSettingsCard final : public AppCard
{
    Q_OBJECT
public:
    AccountSettingsCard(const SessionUser& user, QWidget* parent = nullptr);

    void setUser(const SessionUser& user);
    // Fills the fields from the user (name, e-mail, language).
    void fillFrom(const SessionUser& user);
    QString language() const { return m_language; }
    void setLanguage(const QString& code);
    BackupTime backupTime() const { return m_time; }
    void setBackupTime(const BackupTime& time);
    void setBusy(bool busy);
    void clearPasswords();

    DecoratedTextField* displayNameField() const { return m_displayName; }
    DecoratedTextField* emailField() const { return m_email; }
    PasswordField* newPasswordField() const { return m_newPassword; }
    PasswordField* confirmPasswordField() const { return m_confirmPassword; }
    AccountPageButton* saveButton() const { return m_save; }
    QList<LanguageChip*> languageChips() const { return m_chips; }
    // The name shown in the header: the typed name, else the user name, else "—".
    QString headerName() const;

signals:
    void saveRequested();

private:
    void retext();
    void refreshHeader();
    void syncTime();

    SessionUser m_user;
    QString m_language = QStringLiteral("ar");
    BackupTime m_time;
    class ProfileHeader* m_header;
    QList<ThemedLabel*> m_labels;
    QList<LanguageChip*> m_chips;
    DecoratedTextField* m_displayName;
    DecoratedTextField* m_email;
    QComboBox* m_hour;
    QComboBox* m_minute;
    QComboBox* m_ampm;
    PasswordField* m_newPassword;
    PasswordField* m_confirmPassword;
    AccountPageButton* m_save;
};

// The account's deletion: what it removes, and the button, which a super admin does not get.
class DeleteAccountCard final : public AppCard
{
    Q_OBJECT
public:
    DeleteAccountCard(bool superAdmin, const QString& language, QWidget* parent = nullptr);
    void setBusy(bool busy);
    // nullptr for a super admin.
    AccountPageButton* deleteButton() const { return m_button; }
    QString text() const;

signals:
    void deleteRequested();

private:
    ThemedLabel* m_text;
    AccountPageButton* m_button = nullptr;
};

} // namespace orvex
