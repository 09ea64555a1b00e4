#pragma once

#include "app/nano/nano_readings_notifier.h"
#include "app/nano/nano_records.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace orvex {

// The signed-in user's Nano readings notifier: made on first use, discarded when the signed-in
// user changes from one id to another (sign-out included), so no reading, address or login of one
// account reaches the next.
class NanoReadingsSession final : public QObject
{
    Q_OBJECT
public:
    explicit NanoReadingsSession(NanoReadingsNotifier::ClientSource client, QObject* parent = nullptr);

    NanoReadingsNotifier& notifier();
    // The readings version of the current notifier (0 for a fresh one).
    int version() const { return m_notifier ? m_notifier->version() : 0; }
    void followUserId(const QString& id);

signals:
    // A new notifier replaces the old one: tiles bind again.
    void replaced();
    // Setups, identities or logins changed: lists rebuild their targets.
    void versionChanged(int version);

private:
    NanoReadingsNotifier::ClientSource m_client;
    QPointer<NanoReadingsNotifier> m_notifier;
    QString m_userId;
};

// The reseller's common Nano login, none until loaded. Held in memory only: never cached, never
// written to a file or a log. Cleared when the signed-in user changes.
class NanoSettingsHolder final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<NanoSettings>& value() const { return m_value; }
    void set(std::optional<NanoSettings> settings);
    void followUserId(const QString& id);

signals:
    void changed();

private:
    std::optional<NanoSettings> m_value;
    QString m_userId;
};

} // namespace orvex
