#pragma once

#include "app/base/service_registry.h"
#include "app/subscribers/subscriber.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace orvex {

// The local-notification side of the own system's subscriber expiry reminders, a service the
// notifications area provides (merging by user name, withdrawing stale reminders, its 90 s throttle
// unless forced). The controller checks the app setting and hands over the subscribers of its held
// views; the subscriber screens withdraw one subscriber's reminder after a change of his state.
// Until an area provides it, nothing is scheduled or cancelled.
class ExpiryReminders
{
public:
    static constexpr const char* kServiceName = "ExpiryReminders";
    virtual ~ExpiryReminders() = default;

    virtual QCoro::Task<> schedule(QList<Subscriber> subscribers, QString language, bool force) = 0;
    // Cancels every expiry reminder (block 1,000,000).
    virtual void cancelAll() = 0;
    // Withdraws the reminder of one subscriber; failures are ignored.
    virtual void cancelFor(const QString& username) = 0;
};

// Cancels every reminder through the current scope's service, when one is provided.
inline void cancelAllExpiryReminders()
{
    if (const std::shared_ptr<ExpiryReminders> reminders = findService<ExpiryReminders>())
        reminders->cancelAll();
}

// Withdraws one subscriber's reminder through the current scope's service; a failure of it is
// ignored, since the change it follows is done.
inline void cancelSubscriberReminder(const QString& username)
{
    if (const std::shared_ptr<ExpiryReminders> reminders = findService<ExpiryReminders>()) {
        try {
            reminders->cancelFor(username);
        } catch (...) { }
    }
}

} // namespace orvex
