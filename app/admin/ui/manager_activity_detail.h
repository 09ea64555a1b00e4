#pragma once

#include "app/admin/manager_activity.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace orvex {

class BackendClient;

// One manager's activity over the staff's activity screen: what the list knows of him, then his
// last 30 days, signed-in devices (each can be signed out, or all), installs, recent operations and
// failed sign-ins. Only the newest load's answer is taken, so a reload after a sign-out is never
// overwritten by an older one.
class ManagerActivityDetail final : public QWidget
{
    Q_OBJECT
public:
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;

    ManagerActivityDetail(ActivityMember member, qint64 reference, QString system, QString language,
        ClientSource clients, QWidget* parent = nullptr);

    QCoro::Task<> load();
    // Asks first; none signs every device out.
    QCoro::Task<> revoke(std::optional<qint64> tokenId);

    const std::optional<ManagerActivity>& detail() const { return m_detail; }
    const QString& error() const { return m_error; }
    const QString& revokeError() const { return m_revokeError; }
    bool busy() const { return m_busy; }
    // The device line as shown: this program's own sign-in name reads as the phone app.
    static QString deviceTitle(const QString& language, const QString& name);

signals:
    // A load or a sign-out has been answered.
    void answered();

private:
    void rebuild();
    QString pick(const QString& arabic, const QString& english) const;

    ActivityMember m_member;
    qint64 m_reference;
    QString m_system;
    QString m_language;
    ClientSource m_clients;
    std::optional<ManagerActivity> m_detail;
    QString m_error;
    QString m_revokeError;
    bool m_busy = false;
    quint64 m_generation = 0;
    QVBoxLayout* m_sections = nullptr;
};

// Shows the detail as a tall, draggable sheet over `context`; ends when it closes.
QCoro::Task<> openManagerActivityDetail(QWidget* context, ActivityMember member, qint64 reference, QString system,
    QString language, ManagerActivityDetail::ClientSource clients);

} // namespace orvex
