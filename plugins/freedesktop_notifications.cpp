/*
 * Shows and withdraws desktop notifications by asynchronous D-Bus calls and reports clicks on
 * them. A peer object holds the shared state: the signal subscription, the activation handler and
 * the ids currently shown. show adds the id the service returns, and withdrawing or closing
 * removes it. A click reaches the handler only while its id is in that set.
 */
#include "plugins/freedesktop_notifications.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QObject>
#include <QSet>
#include <QVariantMap>

#include <QCoro/QCoroDBusPendingCall>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const QString kService = u"org.freedesktop.Notifications"_s;
const QString kPath = u"/org/freedesktop/Notifications"_s;
const QString kInterface = u"org.freedesktop.Notifications"_s;
const QString kDefaultAction = u"default"_s;

// These errors mean that no notification service answers at all, which callers see as
// "unavailable"; others become "failed" with the D-Bus error name and text.
bool meansNoService(const QDBusError& error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return true;
    default:
        return false;
    }
}

PlatformError errorOf(const QDBusError& error)
{
    if (meansNoService(error))
        return PlatformError::unavailable();
    return {u"failed"_s, error.name() + u": "_s + error.message()};
}

} // namespace

// The receiver of the service's signals (D-Bus delivers them to slots of a QObject).
class NotificationsBusPeer final : public QObject
{
    Q_OBJECT
public:
    explicit NotificationsBusPeer(FreedesktopNotifications::BusFactory bus) : m_bus(std::move(bus)) { }

    QDBusConnection connection()
    {
        QDBusConnection bus = m_bus ? m_bus() : QDBusConnection::sessionBus();
        // Subscribes on the first call that finds a live connection. The flag prevents a second
        // subscription, which would report each click twice; if subscribing failed, the next call
        // tries again.
        if (bus.isConnected() && !m_subscribed) {
            // The slot is named as a string and its parameter types must match the signal's D-Bus
            // signature, an unsigned id and a string.
            m_subscribed = bus.connect(
                kService, kPath, kInterface, u"ActionInvoked"_s, this, SLOT(onActionInvoked(uint, QString)));
            bus.connect(
                kService, kPath, kInterface, u"NotificationClosed"_s, this, SLOT(onNotificationClosed(uint, uint)));
        }
        return bus;
    }

    QSet<quint32> shown;
    std::function<void(quint32)> handler;

public slots:
    void onActionInvoked(uint id, const QString& action)
    {
        // The service's signals can concern other programs' notifications, so an id not shown by
        // this object is ignored.
        if (action != kDefaultAction || !shown.contains(id))
            return;
        if (handler)
            handler(id);
    }
    void onNotificationClosed(uint id, uint reason)
    {
        Q_UNUSED(reason);
        // An activation comes before its close; nothing later is reported for the id.
        shown.remove(id);
    }

private:
    FreedesktopNotifications::BusFactory m_bus;
    bool m_subscribed = false;
};

FreedesktopNotifications::FreedesktopNotifications(BusFactory bus)
    : m_peer(std::make_unique<NotificationsBusPeer>(std::move(bus)))
{ }

FreedesktopNotifications::~FreedesktopNotifications() = default;

QCoro::Task<PlatformResult<quint32>> FreedesktopNotifications::show(QString title, QString body)
{
    QDBusConnection bus = m_peer->connection();
    if (!bus.isConnected())
        co_return PlatformResult<quint32>::failure(PlatformError::unavailable());
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, u"Notify"_s);
    QVariantMap hints;
    hints.insert(u"desktop-entry"_s, u"orvex-pro"_s);
    // The argument types must match Notify's signature exactly, hence the explicit uint and int.
    // The 0 asks for a new notification instead of replacing one, the empty string gives no icon,
    // the actions are pairs of key and label, and -1 leaves the expiry time to the service.
    call << u"Orvex Pro"_s << uint(0) << QString() << title << body << QStringList{kDefaultAction, title} << hints
         << int(-1);
    QDBusPendingCall pending = bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (reply.type() == QDBusMessage::ErrorMessage)
        co_return PlatformResult<quint32>::failure(errorOf(QDBusError(reply)));
    const QList<QVariant> args = reply.arguments();
    // Without an id the notification could neither be withdrawn nor matched to a click, so this
    // counts as a failure.
    if (args.isEmpty() || !args.first().canConvert<uint>())
        co_return PlatformResult<quint32>::failure({u"failed"_s, u"the notification service gave no id"_s});
    const quint32 id = args.first().toUInt();
    m_peer->shown.insert(id);
    co_return PlatformResult<quint32>::success(id);
}

QCoro::Task<PlatformStatus> FreedesktopNotifications::withdraw(quint32 id)
{
    // Removed before the call, so a click that arrives while closing is under way is not reported,
    // and the id is forgotten even when the bus is down.
    m_peer->shown.remove(id);
    QDBusConnection bus = m_peer->connection();
    if (!bus.isConnected())
        co_return PlatformStatus::failure(PlatformError::unavailable());
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, u"CloseNotification"_s);
    call << uint(id);
    QDBusPendingCall pending = bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (reply.type() == QDBusMessage::ErrorMessage)
        co_return PlatformStatus::failure(errorOf(QDBusError(reply)));
    co_return PlatformStatus::success();
}

void FreedesktopNotifications::setActivationHandler(std::function<void(quint32)> handler)
{
    m_peer->handler = std::move(handler);
    // Called for its side effect: it subscribes to the signals now if the bus is connected.
    m_peer->connection();
}

} // namespace orvex

#include "freedesktop_notifications.moc"
