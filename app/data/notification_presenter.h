#pragma once

#include "app/data/local_notifier.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>

namespace orvex {

// Shows what the schedule has due through the platform's notification service and hands a
// notification's payload back to the schedule when the user activates it. Where no service
// answers, the notification shows through `fallback` (an in-window toast) instead.
class NotificationPresenter final : public QObject
{
    Q_OBJECT
public:
    using Fallback = std::function<void(const ShownNotification&)>;

    NotificationPresenter(LocalNotifier& notifier, Fallback fallback, QObject* parent = nullptr);
    ~NotificationPresenter() override;

    // Starts the schedule's showing through this presenter.
    void start();
    void present(const ShownNotification& shown);

signals:
    // A notification is on screen (the service's id), or went to the fallback (0).
    void presented(quint32 serviceId);

private:
    QCoro::Task<> show(ShownNotification shown);
    void withdraw(int first, int last);
    void activated(quint32 serviceId);

    QPointer<LocalNotifier> m_notifier;
    Fallback m_fallback;
    // The service's id of each shown notification: its payload and the schedule's id.
    QHash<quint32, ShownNotification> m_shown;
    bool m_toldUnavailable = false;
};

} // namespace orvex
