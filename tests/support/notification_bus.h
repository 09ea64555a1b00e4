#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <QVariantMap>

namespace orvex::test {

// A session bus of the test's own (dbus-daemon), so that no desktop's bus is touched.
class PrivateSessionBus
{
public:
    ~PrivateSessionBus() { stop(); }

    // The bus's address, or empty when dbus-daemon is missing or did not start.
    QString start()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return {};
        m_process.start(
            daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_process.waitForStarted() || !QTest::qWaitFor([this] { return m_process.canReadLine(); }, 10'000))
            return {};
        m_address = QString::fromUtf8(m_process.readLine()).trimmed();
        return m_address;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished();
    }

    QString address() const { return m_address; }

private:
    QProcess m_process;
    QString m_address;
};

// A notification daemon of our own on a private bus: records what it is asked and can activate
// what it showed.
class FakeNotificationDaemon final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown
    {
        uint id = 0;
        QString app;
        QString summary;
        QString body;
        QStringList actions;
    };
    QList<Shown> shown;
    QList<uint> closed;

    static QString path() { return QStringLiteral("/org/freedesktop/Notifications"); }
    static QString service() { return QStringLiteral("org.freedesktop.Notifications"); }

    // Takes the service's name on `bus`.
    bool serveOn(QDBusConnection bus)
    {
        return bus.registerObject(path(), this, QDBusConnection::ExportAllSlots) && bus.registerService(service());
    }

    // The daemon's ActionInvoked signal, as a click on the notification `id` sends it.
    static bool activate(QDBusConnection bus, uint id, const QString& action = QStringLiteral("default"))
    {
        QDBusMessage signal = QDBusMessage::createSignal(path(), service(), QStringLiteral("ActionInvoked"));
        signal << id << action;
        return bus.send(signal);
    }

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
        const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        Q_UNUSED(replaces);
        Q_UNUSED(icon);
        Q_UNUSED(hints);
        Q_UNUSED(timeout);
        const uint id = uint(100 + shown.size() + 1);
        shown.append({id, app, summary, body, actions});
        return id;
    }
    void CloseNotification(uint id) { closed.append(id); }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
};

} // namespace orvex::test
