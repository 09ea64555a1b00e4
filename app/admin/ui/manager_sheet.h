#pragma once

#include "app/admin/manager_list.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace orvex {

class BackendClient;
class GradientButton;
class LabeledTextField;

// A manager's use of the application (version, platform, devices, routers, last use, backup
// address) and, when he has the app, a push message to him. Sending closes the sheet on success;
// a refusal stays in the sheet with everything typed, and reaches the screen as an error toast.
class ManagerSheet final : public QWidget
{
    Q_OBJECT
public:
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;

    ManagerSheet(ManagerSummary manager, ClientSource clients, QWidget* parent = nullptr);

    QCoro::Task<> send();
    bool sending() const { return m_sending; }
    // The value shown by a tile, by its key ("version", "platform", "devices", "routers",
    // "last_seen", "backup_email").
    QString tileValue(const QString& key) const;
    // nullptr without the app (no push section).
    LabeledTextField* titleField() const { return m_title; }
    LabeledTextField* messageField() const { return m_message; }
    GradientButton* sendButton() const { return m_send; }
    QString errorText() const;

signals:
    // A send has been answered (or refused before it went).
    void sendFinished();

private:
    void refreshSendButton();

    ManagerSummary m_manager;
    ClientSource m_clients;
    LabeledTextField* m_title = nullptr;
    LabeledTextField* m_message = nullptr;
    QLabel* m_counter = nullptr;
    QLabel* m_error = nullptr;
    GradientButton* m_send = nullptr;
    bool m_sending = false;
};

// Shows the sheet of `manager` over `context`; ends when it closes.
QCoro::Task<> openManagerSheet(QWidget* context, ManagerSummary manager, ManagerSheet::ClientSource clients);

// The tiles' texts, as the sheet shows them.
QString managerVersionText(const ManagerSummary& manager);
QString managerLastSeenText(const ManagerSummary& manager);
// The backup address, else the account's e-mail when the backup one is missing or only "configured";
// empty when neither is known.
QString managerBackupAddress(const ManagerSummary& manager);

} // namespace orvex
