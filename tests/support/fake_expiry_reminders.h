#pragma once

#include "app/base/providers.h"
#include "app/base/service_registry.h"
#include "app/subscribers/expiry_reminders.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace orvex {

// Stands in for the notifications area's reminders: records what it is asked.
class FakeExpiryReminders final : public ExpiryReminders
{
public:
    std::function<void()> onCancelAll;
    QStringList cancelledFor;
    int scheduled = 0;

    QCoro::Task<> schedule(QList<Subscriber>, QString, bool) override
    {
        ++scheduled;
        co_return;
    }
    void cancelAll() override
    {
        if (onCancelAll)
            onCancelAll();
    }
    void cancelFor(const QString& username) override { cancelledFor << username; }
};

// The fake provided in a scope of its own, the innermost while it lives.
struct ExpiryRemindersInScope
{
    ProviderScope scope;
    std::shared_ptr<FakeExpiryReminders> reminders = std::make_shared<FakeExpiryReminders>();

    ExpiryRemindersInScope() { scope.read(serviceRegistryProvider).provide<ExpiryReminders>(reminders); }
};

} // namespace orvex
