#pragma once

#include "app/base/enums.h"
#include "app/net/system_membership.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {

class LocalStore;

// The signed-in user's stored default system (none: no default). Written only by the
// ManagementSystemNotifier; screens read it to mark the default card.
class DefaultSystemNotifier final : public QObject
{
    Q_OBJECT
public:
    std::optional<ManagementSystem> state() const { return m_state; }
    void set(std::optional<ManagementSystem> value);

signals:
    void changed(std::optional<orvex::ManagementSystem> previous, std::optional<orvex::ManagementSystem> next);

private:
    std::optional<ManagementSystem> m_state;
};

// Whether the current user's system choice has been read; the home chooser shows only its plain
// background while it is false.
class SystemChoiceLoadedNotifier final : public QObject
{
    Q_OBJECT
public:
    bool state() const { return m_state; }
    void set(bool loaded);

signals:
    void changed(bool previous, bool next);

private:
    bool m_state = false;
};

// Which management system the signed-in user works in (none: he meets the choice screen), with his
// default and his last choice kept per user in the preferences.
class ManagementSystemNotifier final : public QObject
{
    Q_OBJECT
public:
    ManagementSystemNotifier(std::shared_ptr<LocalStore> store, DefaultSystemNotifier& defaultSystem,
        SystemChoiceLoadedNotifier& choiceLoaded, QObject* parent = nullptr);
    ~ManagementSystemNotifier() override;

    std::optional<ManagementSystem> state() const { return m_state; }
    QString userId() const { return m_userId; }
    bool firstLoad() const { return m_firstLoad; }

    // The signed-in user's id as it changes (empty while signed out). The first call always loads,
    // later ones only when the id differs from the one seen before.
    void followUserId(const QString& id);

    QCoro::Task<> loadForUser(QString id);
    // Makes the system current and remembers it as the user's last choice.
    QCoro::Task<> choose(ManagementSystem system);
    // Sets or clears the default; the current system stays.
    QCoro::Task<> setDefault(std::optional<ManagementSystem> value);
    // Back to the choice screen; nothing is stored.
    void resetToNull();

signals:
    void changed(std::optional<orvex::ManagementSystem> previous, std::optional<orvex::ManagementSystem> next);

private:
    void setState(std::optional<ManagementSystem> next);

    std::shared_ptr<LocalStore> m_store;
    DefaultSystemNotifier& m_default;
    SystemChoiceLoadedNotifier& m_loaded;
    std::optional<ManagementSystem> m_state;
    QString m_userId;
    bool m_firstLoad = true;
    std::optional<QString> m_seenUserId;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Fetches the account's systems record from the backend; none when the request failed.
using AccountSystemsFetch = std::function<QCoro::Task<std::optional<AccountSystemsStatus>>()>;

// The account's per-system record (none until known): the cached copy first, then the backend's.
class AccountSystemsNotifier final : public QObject
{
    Q_OBJECT
public:
    AccountSystemsNotifier(std::shared_ptr<LocalStore> store, AccountSystemsFetch fetch, QObject* parent = nullptr);
    ~AccountSystemsNotifier() override;

    const std::optional<AccountSystemsStatus>& state() const { return m_state; }
    QString userId() const { return m_userId; }

    // As ManagementSystemNotifier::followUserId.
    void followUserId(const QString& id);

    QCoro::Task<> loadForUser(QString id);
    // Fetches the record again; a failure keeps the present one and says nothing.
    QCoro::Task<> refresh();
    // Publishes and caches a fetched record.
    QCoro::Task<> save(AccountSystemsStatus record);

signals:
    void changed(const std::optional<orvex::AccountSystemsStatus>& previous,
        const std::optional<orvex::AccountSystemsStatus>& next);

private:
    void setState(std::optional<AccountSystemsStatus> next);

    std::shared_ptr<LocalStore> m_store;
    AccountSystemsFetch m_fetch;
    std::optional<AccountSystemsStatus> m_state;
    QString m_userId;
    std::optional<QString> m_seenUserId;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace orvex
