#include "app/data/local_notifier.h"
#include "app/data/notification_presenter.h"
#include "plugins/freedesktop_notifications.h"
#include "tests/support/notification_bus.h"
#include "tests/support/scaled_clock.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

// Local notifications on the desktop through org.freedesktop.Notifications, against a daemon of
// our own on a private session bus.
class TestDesktopNotifications : public QObject
{
    Q_OBJECT

private:
    test::PrivateSessionBus m_bus;
    test::FakeNotificationDaemon m_daemon;

    QDBusConnection daemonBus() const { return QDBusConnection(u"daemon"_s); }
    QDBusConnection clientBus() const { return QDBusConnection(u"client"_s); }

    void emitActivation(uint id, const QString& action)
    {
        QVERIFY(test::FakeNotificationDaemon::activate(daemonBus(), id, action));
    }

private slots:
    void initTestCase()
    {
        const QString address = m_bus.start();
        if (address.isEmpty())
            QSKIP("dbus-daemon is not installed (scripts/install-deps.sh installs it)");
        QVERIFY(QDBusConnection::connectToBus(address, u"daemon"_s).isConnected());
        QVERIFY(QDBusConnection::connectToBus(address, u"client"_s).isConnected());
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(u"daemon"_s);
        QDBusConnection::disconnectFromBus(u"client"_s);
        m_bus.stop();
    }

    void init()
    {
        m_daemon.shown.clear();
        m_daemon.closed.clear();
    }

    // A due entry reaches the daemon with a "default" action; activating it hands its payload back
    // (only for the default action and an id this run showed); withdrawing it closes it.
    void showsActivatesAndCloses()
    {
        QVERIFY(m_daemon.serveOn(daemonBus()));
        PluginRegistry registry;
        registry.add(std::make_unique<FreedesktopNotifications>([this] { return clientBus(); }));
        setPluginRegistry(&registry);

        // A thousand times faster: the times set are minutes ahead, so that the due times are still
        // ahead when a loaded machine reaches the scheduling.
        test::ScaledClock clock(1000.0);
        LocalNotifier notifier(nullptr);
        QList<ShownNotification> inWindow;
        NotificationPresenter presenter(notifier, [&](const ShownNotification& n) { inWindow.append(n); });
        QSignalSpy presented(&presenter, &NotificationPresenter::presented);
        QSignalSpy taps(&notifier, &LocalNotifier::tapped);
        const int block = notifyblocks::ownSubscriberExpiry;
        QVERIFY(notifier.scheduleAt(block, u"ali"_s, u"انتهى الاشتراك"_s, u"انتهى اشتراك المشترك علي"_s,
            clock.now().addSecs(120), u"subscriber_expiry:ali"_s));
        QVERIFY(notifier.scheduleAt(block, u"omar"_s, u"Subscription expired"_s, u"Omar"_s, clock.now().addSecs(240),
            u"subscriber_expiry:omar"_s));
        presenter.start();
        QTRY_COMPARE(presented.size(), 2);
        QVERIFY(inWindow.isEmpty());
        QCOMPARE(m_daemon.shown.size(), 2);
        QCOMPARE(m_daemon.shown[0].app, u"Orvex Pro"_s);
        QCOMPARE(m_daemon.shown[0].summary, u"انتهى الاشتراك"_s);
        QCOMPARE(m_daemon.shown[0].body, u"انتهى اشتراك المشترك علي"_s);
        QVERIFY(m_daemon.shown[0].actions.size() == 2 && m_daemon.shown[0].actions[0] == u"default"_s);
        const uint ali = presented[0][0].toUInt();
        const uint omar = presented[1][0].toUInt();

        emitActivation(ali, u"other"_s);
        emitActivation(999, u"default"_s);
        emitActivation(ali, u"default"_s);
        QTRY_COMPARE(taps.size(), 1);
        QCOMPARE(taps[0][0].toString(), u"subscriber_expiry:ali"_s);
        // A second activation of the same notification is not a second tap.
        emitActivation(ali, u"default"_s);
        notifier.cancel(block, u"omar"_s);
        QTRY_COMPARE(m_daemon.closed, QList<uint>{omar});
        QCOMPARE(taps.size(), 1);

        setPluginRegistry(nullptr);
        daemonBus().unregisterService(test::FakeNotificationDaemon::service());
        daemonBus().unregisterObject(test::FakeNotificationDaemon::path());
    }

    // No notification service on the bus: each due entry shows in the window instead.
    void withoutAServiceShowsInTheWindow()
    {
        PluginRegistry registry;
        registry.add(std::make_unique<FreedesktopNotifications>([this] { return clientBus(); }));
        setPluginRegistry(&registry);
        test::ScaledClock clock(1000.0);
        LocalNotifier notifier(nullptr);
        QList<ShownNotification> inWindow;
        NotificationPresenter presenter(notifier, [&](const ShownNotification& n) { inWindow.append(n); });
        QSignalSpy presented(&presenter, &NotificationPresenter::presented);
        QVERIFY(notifier.scheduleAt(
            notifyblocks::earthlinkExpiry, u"7"_s, u"t"_s, u"b"_s, clock.now().addSecs(120), u"el_expiry:7"_s));
        presenter.start();
        QTRY_COMPARE(presented.size(), 1);
        QCOMPARE(presented[0][0].toUInt(), 0u);
        QCOMPARE(inWindow.size(), 1);
        QCOMPARE(inWindow[0].payload, u"el_expiry:7"_s);
        QVERIFY(m_daemon.shown.isEmpty());
        setPluginRegistry(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotifications)
#include "tst_desktop_notifications.moc"
