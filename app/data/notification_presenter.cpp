/*
 * Puts due notifications on screen and sends a click on one back to the schedule. start() gives
 * the schedule a callback that leads to show(), which waits for the service and files the
 * notification in m_shown under the service's id. Activation finds the payload by that id, while
 * withdrawal goes through the same map by the schedule's own ids.
 */
#include "app/data/notification_presenter.h"

#include "app/base/detach.h"
#include "app/platform/notifications.h"

#include <QDebug>

namespace orvex {

namespace {

Notifications* notificationService()
{
    return pluginRegistry().find<Notifications>();
}

} // namespace

NotificationPresenter::NotificationPresenter(LocalNotifier& notifier, Fallback fallback, QObject* parent)
    : QObject(parent), m_notifier(&notifier), m_fallback(std::move(fallback))
{
    connect(&notifier, &LocalNotifier::withdrawn, this, &NotificationPresenter::withdraw);
    if (Notifications* service = notificationService()) {
        // The handler stays with the service, so it holds a guarded pointer and does nothing once
        // the presenter is gone.
        QPointer<NotificationPresenter> self(this);
        service->setActivationHandler([self](quint32 id) {
            if (self)
                self->activated(id);
        });
    }
}

NotificationPresenter::~NotificationPresenter()
{
    if (Notifications* service = notificationService())
        service->setActivationHandler({});
}

void NotificationPresenter::start()
{
    if (!m_notifier)
        return;
    QPointer<NotificationPresenter> self(this);
    m_notifier->start([self](const ShownNotification& shown) {
        if (self)
            self->present(shown);
    });
}

void NotificationPresenter::present(const ShownNotification& shown)
{
    detach(show(shown));
}

// Takes the notification by value, since the coroutine can outlive the reference passed to
// present().
QCoro::Task<> NotificationPresenter::show(ShownNotification shown)
{
    QPointer<NotificationPresenter> self(this);
    Notifications* service = notificationService();
    // Starting from a failure sends the case without a service down the same path as a failed
    // showing.
    PlatformResult<quint32> result = PlatformResult<quint32>::failure(PlatformError::unavailable());
    if (service) {
        auto showing = service->show(shown.title, shown.body);
        result = co_await showing;
        // The presenter may have gone during the wait, so no member is touched before this check.
        if (!self)
            co_return;
    }
    if (result.ok()) {
        m_shown.insert(result.value(), shown);
        emit presented(result.value());
        co_return;
    }
    if (!m_toldUnavailable) {
        m_toldUnavailable = true;
        qInfo().noquote() << "notifications: shown in the window:" << result.error().message;
    }
    if (m_fallback)
        m_fallback(shown);
    emit presented(0);
}

void NotificationPresenter::withdraw(int first, int last)
{
    Notifications* service = notificationService();
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        // Both ends are inclusive: for 3,000,000 to 3,099,999 an entry with id 3,100,000 stays.
        if (it->id < first || it->id > last) {
            ++it;
            continue;
        }
        if (service)
            detach(service->withdraw(it.key()));
        it = m_shown.erase(it);
    }
}

void NotificationPresenter::activated(quint32 serviceId)
{
    const auto found = m_shown.constFind(serviceId);
    if (found == m_shown.cend())
        return;
    // Copied before the erase, which destroys the entry that `found` points to.
    const QString payload = found->payload;
    m_shown.erase(found);
    if (m_notifier)
        m_notifier->deliverTap(payload);
}

} // namespace orvex
