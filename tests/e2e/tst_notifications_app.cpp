// The expiry reminders in the running program against the sample backend, with a notification
// daemon of the test's own on a private session bus: the sample manager switches them on and his
// subscribers due within 14 days are scheduled; a reminder shown by the daemon and clicked there
// opens the recently expired list; signing out withdraws them all.

#include "sample_backend/sample_backend.h"
#include "tests/e2e/app_hook.h"
#include "tests/support/notification_bus.h"

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace orvex::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kOwnExpiryBlock = 1'000'000;
const QString kDaemonBus = u"notification-daemon"_s;

// Who of the router's subscribers the reminders are for at `now`: not switched off by hand, with
// an expiry in the coming 14 days; sorted, "," between, as the hook answers.
QString dueWithinFourteenDays(const orvex::sample::World& world, qint64 routerId, const QDateTime& now)
{
    QStringList due;
    world.forEachSubscriber(routerId, [&](const orvex::sample::Subscriber& s) {
        if (!s.manuallyDisabled && s.expiry.isValid() && s.expiry > now && s.expiry <= now.addDays(14))
            due.append(s.username);
    });
    due.sort();
    return due.isEmpty() ? u"none"_s : due.join(u',');
}

} // namespace

class TestNotificationsApp : public QObject
{
    Q_OBJECT

private slots:
    void remindersAreScheduledShownOpenTheirListAndGoAtSignOut()
    {
        PrivateSessionBus bus;
        const QString address = bus.start();
        if (address.isEmpty())
            QSKIP("dbus-daemon is not installed (scripts/install-deps.sh installs it)");
        QDBusConnection daemonBus = QDBusConnection::connectToBus(address, kDaemonBus);
        QVERIFY(daemonBus.isConnected());
        FakeNotificationDaemon daemon;
        QVERIFY(daemon.serveOn(daemonBus));

        QTemporaryDir home;
        orvex::sample::SampleBackend backend(orvex::sample::SampleBackend::Options{});
        QVERIFY(backend.start() != 0);
        // The world's soonest reminder on the first router: the subscriber it seeds to expire
        // minutes after its start.
        const orvex::sample::Subscriber* soonest = nullptr;
        const QDateTime started = backend.world().now();
        backend.world().forEachSubscriber(1, [&](const orvex::sample::Subscriber& s) {
            if (!s.manuallyDisabled && s.expiry.isValid() && s.expiry > started
                && (!soonest || s.expiry < soonest->expiry))
                soonest = &s;
        });
        QVERIFY(soonest);
        QVERIFY(started.secsTo(soonest->expiry) <= 5 * 60);
        const QString soonUser = soonest->username;
        const QString soonName = soonest->name.isEmpty() ? soonest->username : soonest->name;

        const QString hookName = u"orvex-e2e-notify-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook hook(hookName);
        QProcess app;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        signInPastTheFirstRun(hook);
        QCOMPARE(hook.ask(u"schedule %1"_s.arg(kOwnExpiryBlock)), u"none"_s);

        // Switched on from the notifications page: the views loaded at sign-in give the set.
        QCOMPARE(hook.ask(u"route /notifications"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"ownSystemShell /notifications"_s, 20000);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        QCOMPARE(hook.ask(u"click expiryRemindersRow"_s), u"ok"_s);
        QString scheduled;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         scheduled = hook.ask(u"schedule %1"_s.arg(kOwnExpiryBlock));
                         return scheduled == dueWithinFourteenDays(backend.world(), 1, backend.world().now());
                     },
                     30000),
            qPrintable(scheduled));
        QVERIFY(scheduled.split(u',').contains(soonUser));
        QVERIFY(scheduled.split(u',').size() > 1);
        QVERIFY(daemon.shown.isEmpty());

        // His reminder, brought forward to now, reaches the daemon in the manager's Arabic.
        QCOMPARE(hook.ask(u"key escape"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"ownSystemShell"_s, 20000);
        QCOMPARE(hook.ask(u"schedule %1 %2 due"_s.arg(kOwnExpiryBlock).arg(soonUser)), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(daemon.shown.size(), 1, 20000);
        const FakeNotificationDaemon::Shown shown = daemon.shown.constFirst();
        QCOMPARE(shown.app, u"Orvex Pro"_s);
        QCOMPARE(shown.summary, u"انتهى الاشتراك"_s);
        QCOMPARE(shown.body, u"انتهى اشتراك المشترك "_s + soonName);
        QVERIFY(shown.actions.contains(u"default"_s));
        // Shown once: it left the schedule.
        QVERIFY(!hook.ask(u"schedule %1"_s.arg(kOwnExpiryBlock)).split(u',').contains(soonUser));

        // A click on it at the daemon opens the recently expired list.
        QVERIFY(FakeNotificationDaemon::activate(daemonBus, shown.id));
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"ownSystemShell /subscribers"_s, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"listview"_s), u"recently_expired"_s, 20000);
        shoot(hook, u"notification-opens-recently-expired"_s);

        // Signing out withdraws the whole block.
        QCOMPARE(hook.ask(u"key escape"_s), u"ok"_s);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"ownSystemShell"_s, 20000);
        QCOMPARE(hook.ask(u"click shell.menu"_s), u"ok"_s);
        QVERIFY(clickWhenShown(hook, u"menu_change_system"_s));
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"systemChoice"_s, 20000);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        QCOMPARE(hook.ask(u"click accountButton"_s), u"ok"_s);
        QVERIFY(clickWhenShown(hook, u"accountEntry_logout"_s));
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"page"_s), u"login"_s, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"schedule %1"_s.arg(kOwnExpiryBlock)), u"none"_s, 20000);
        stopProgram(app, hook);
        QDBusConnection::disconnectFromBus(kDaemonBus);
    }

    // For a picture of a real notification: with ORVEX_NOTIFICATION_BUS naming the session bus of
    // a notification daemon (and ORVEX_NOTIFICATION_LANG "en" for the English texts), the manager
    // switches the reminders on and the soonest of them is shown there now.
    void aRealDaemonShowsAReminder()
    {
        const QString address = qEnvironmentVariable("ORVEX_NOTIFICATION_BUS");
        if (address.isEmpty())
            QSKIP("ORVEX_NOTIFICATION_BUS names no notification daemon's bus");
        QTemporaryDir home;
        orvex::sample::SampleBackend backend(orvex::sample::SampleBackend::Options{});
        QVERIFY(backend.start() != 0);
        if (qEnvironmentVariable("ORVEX_NOTIFICATION_LANG") == u"en")
            backend.world().userByUsername(u"manager"_s)->lang = u"en"_s;
        const QString hookName = u"orvex-e2e-notify-real-"_s + QUuid::createUuid().toString(QUuid::Id128);
        Hook hook(hookName);
        QProcess app;
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        launchProgram(app, hook, home.path(), backend.baseUrl(), hookName);
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        signInPastTheFirstRun(hook);
        QCOMPARE(hook.ask(u"route /notifications"_s), u"ok"_s);
        QCOMPARE(waitForAnswer(hook, u"settled"_s, u"yes"_s, 20000), u"yes"_s);
        QCOMPARE(hook.ask(u"click expiryRemindersRow"_s), u"ok"_s);
        QString first;
        QVERIFY(QTest::qWaitFor(
            [&] {
                first = hook.ask(u"schedule %1"_s.arg(kOwnExpiryBlock)).section(u',', 0, 0);
                return first != u"none";
            },
            30000));
        QCOMPARE(hook.ask(u"schedule %1 %2 due"_s.arg(kOwnExpiryBlock).arg(first)), u"ok"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!hook.ask(u"schedule %1"_s.arg(kOwnExpiryBlock)).split(u',').contains(first), 20000);
        // With ORVEX_NOTIFICATION_CLICK set the daemon (dunst) is told to act on it, as a click that
        // performs its action does: the program opens the recently expired list.
        if (qEnvironmentVariableIsSet("ORVEX_NOTIFICATION_CLICK")) {
            const auto dunstctl = [&](const QStringList& arguments) {
                QProcess ctl;
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address);
                ctl.setProcessEnvironment(environment);
                ctl.start(u"dunstctl"_s, arguments);
                ctl.waitForFinished(10000);
                return QString::fromUtf8(ctl.readAllStandardOutput()).trimmed();
            };
            QTRY_VERIFY_WITH_TIMEOUT(dunstctl({u"count"_s, u"displayed"_s}).toInt() > 0, 20000);
            dunstctl({u"action"_s, u"0"_s});
            QTRY_COMPARE_WITH_TIMEOUT(hook.ask(u"listview"_s), u"recently_expired"_s, 20000);
            shoot(hook, u"real-daemon-opens-recently-expired"_s);
        }
        stopProgram(app, hook);
    }
};

QTEST_GUILESS_MAIN(TestNotificationsApp)
#include "tst_notifications_app.moc"
