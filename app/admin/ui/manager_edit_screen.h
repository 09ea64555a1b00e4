#pragma once

#include "app/admin/manager_list.h"
#include "app/kit/page_frames.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;

namespace orvex {

class BackendClient;
class DecoratedTextField;
class GradientButton;
class ManagerCollectorsView;
class PasswordField;
class SettingSwitchRow;

// The staff's form that adds a manager, or changes one with his collectors below. Checked when
// saved; a successful save closes the page with true, a refused one reaches the screen as an
// error toast and keeps everything typed.
class ManagerEditScreen final : public PageFrame
{
    Q_OBJECT
public:
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;

    ManagerEditScreen(std::optional<ManagerSummary> manager, ClientSource clients, QWidget* parent = nullptr);

    QCoro::Task<> save();
    bool saving() const { return m_saving; }
    // The draft as the fields hold it now.
    ManagerDraft draft() const;
    // By name: "display_name", "username", "phone", "email", "price_note".
    DecoratedTextField* field(const QString& name) const;
    PasswordField* passwordField() const { return m_password; }
    PasswordField* confirmationField() const { return m_confirmation; }
    QPushButton* statusChip(const QString& status) const;
    SettingSwitchRow* encryptionRow() const { return m_encryption; }
    GradientButton* saveButton() const { return m_save; }
    ManagerCollectorsView* collectors() const { return m_collectors; }

signals:
    // A save has been answered, or stopped before it went.
    void saveFinished();

private:
    void setStatus(const QString& status);
    void refreshSaveButton();

    bool m_editing;
    QString m_adminId;
    ClientSource m_clients;
    QString m_status;
    bool m_disableEncryption = false;
    bool m_saving = false;
    DecoratedTextField* m_displayName = nullptr;
    DecoratedTextField* m_username = nullptr;
    DecoratedTextField* m_phone = nullptr;
    DecoratedTextField* m_email = nullptr;
    DecoratedTextField* m_priceNote = nullptr;
    PasswordField* m_password = nullptr;
    PasswordField* m_confirmation = nullptr;
    QList<QPushButton*> m_chips;
    SettingSwitchRow* m_encryption = nullptr;
    GradientButton* m_save = nullptr;
    ManagerCollectorsView* m_collectors = nullptr;
};

} // namespace orvex
