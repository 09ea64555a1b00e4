#pragma once

#include "app/admin/manager_collectors.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace orvex {

class BackendClient;
class DecoratedTextField;

// A manager's collectors in the staff's form: whether he may have them and how many, the list,
// and creating and deleting collector accounts for him. Every reply is his overview, and the card
// shows the last one; a failure shows as an error toast and keeps what was typed.
class ManagerCollectorsView final : public QWidget
{
    Q_OBJECT
public:
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;

    ManagerCollectorsView(QString adminId, ClientSource clients, QWidget* parent = nullptr);

    const ManagerCollectorsCard& card() const { return m_card; }
    QCoro::Task<> load();
    QCoro::Task<> saveConfig();
    QCoro::Task<> create();
    // Asks first; only a confirmation sends.
    QCoro::Task<> remove(Collector collector);
    // The new collector's fields: "username", "password", "name", "phone" (nullptr while closed).
    DecoratedTextField* newField(const QString& key) const;

signals:
    // A load or an operation has been answered.
    void answered();

private:
    QCoro::Task<> run(QString op, QList<std::pair<QString, QString>> fields, const char* okKey);
    void rebuild();

    QString m_adminId;
    ClientSource m_clients;
    ManagerCollectorsCard m_card;
    QLabel* m_count = nullptr;
    QVBoxLayout* m_body = nullptr;
    // What was typed into the add form, kept across rebuilds.
    QString m_newUsername, m_newPassword, m_newName, m_newPhone;
};

} // namespace orvex
