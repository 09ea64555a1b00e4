#pragma once

#include <QLatin1StringView>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace orvex {

class LocalNotifier;
class PrefsStore;

namespace storekeys {
inline constexpr QLatin1StringView earthlinkExpiryReminders("el_notify_expiry_v1");
inline constexpr QLatin1StringView sas4ExpiryReminders("s4_notify_expiry_v1");
} // namespace storekeys

// The planner of a panel system's expiry reminders over its own session's subscribers, provided
// by that system's area; forced, it plans even within its 90 s.
class EarthlinkExpiryPlanner
{
public:
    static constexpr const char* kServiceName = "EarthlinkExpiryPlanner";
    virtual ~EarthlinkExpiryPlanner() = default;
    virtual QCoro::Task<> plan(QString language, bool force) = 0;
};

class Sas4ExpiryPlanner
{
public:
    static constexpr const char* kServiceName = "Sas4ExpiryPlanner";
    virtual ~Sas4ExpiryPlanner() = default;
    virtual QCoro::Task<> plan(QString language, bool force) = 0;
};

// A panel system's reminder switch over its preference: on plans that system's reminders at once
// (through its planner, when its area provides one), off withdraws only that system's block.
class PanelExpiryRemindersNotifier : public QObject
{
    Q_OBJECT
public:
    using NotifierSource = std::function<LocalNotifier*()>;

    bool state() const { return m_on; }
    QCoro::Task<> setEnabled(bool on, QString language);

signals:
    void changed();

protected:
    PanelExpiryRemindersNotifier(
        std::shared_ptr<PrefsStore> prefs, QString key, int block, NotifierSource notifier, QObject* parent);
    virtual QCoro::Task<> plan(QString language) = 0;

private:
    std::shared_ptr<PrefsStore> m_prefs;
    QString m_key;
    int m_block;
    NotifierSource m_notifier;
    bool m_on = false;
};

class EarthlinkExpiryRemindersNotifier final : public PanelExpiryRemindersNotifier
{
    Q_OBJECT
public:
    EarthlinkExpiryRemindersNotifier(
        std::shared_ptr<PrefsStore> prefs, NotifierSource notifier, QObject* parent = nullptr);

private:
    QCoro::Task<> plan(QString language) override;
};

class Sas4ExpiryRemindersNotifier final : public PanelExpiryRemindersNotifier
{
    Q_OBJECT
public:
    Sas4ExpiryRemindersNotifier(std::shared_ptr<PrefsStore> prefs, NotifierSource notifier, QObject* parent = nullptr);

private:
    QCoro::Task<> plan(QString language) override;
};

// The two switches, kept for the session; screens find them with `registry().part<...>()`.
class PanelExpiryReminders final : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kSessionPartName = "PanelExpiryReminders";
    PanelExpiryReminders(std::shared_ptr<PrefsStore> prefs, PanelExpiryRemindersNotifier::NotifierSource notifier);

    EarthlinkExpiryRemindersNotifier& earthlink() { return *m_earthlink; }
    Sas4ExpiryRemindersNotifier& sas4() { return *m_sas4; }

private:
    EarthlinkExpiryRemindersNotifier* m_earthlink;
    Sas4ExpiryRemindersNotifier* m_sas4;
};

} // namespace orvex
