#pragma once

#include "app/subscribers/expiry_reminders.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class LocalNotifier;

// The own system's subscriber expiry reminders over the program's notification schedule: the
// held views merged by user name, a reminder at each expiry within 14 days, stale ones withdrawn;
// a second run within 90 s unless forced only withdraws.
class OwnExpiryReminders final : public QObject, public ExpiryReminders
{
    Q_OBJECT

public:
    // `notifier` gives the schedule of the moment; nullptr schedules nothing. A run stops when the
    // schedule goes meanwhile.
    explicit OwnExpiryReminders(std::function<LocalNotifier*()> notifier);

    QCoro::Task<> schedule(QList<Subscriber> subscribers, QString language, bool force) override;
    void cancelAll() override;
    void cancelFor(const QString& username) override;

private:
    std::function<LocalNotifier*()> m_notifier;
    std::optional<QDateTime> m_lastRun;
    // A withdrawal of the whole block ends the runs that started before it.
    quint64 m_generation = 0;
};

} // namespace orvex
