#pragma once

#include <QDir>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QTest>

namespace orvex::test {

// The test's side of the hook: one command socket from the program, and a secret store that
// outlives the program, so a restart finds the session token again.
class Hook final : public QObject
{
public:
    explicit Hook(const QString& name)
    {
        QLocalServer::removeServer(name);
        QLocalServer::removeServer(name + QStringLiteral("-secrets"));
        m_commands.listen(name);
        m_secrets.listen(name + QStringLiteral("-secrets"));
        connect(&m_commands, &QLocalServer::newConnection, this,
            [this] { m_program = m_commands.nextPendingConnection(); });
        connect(&m_secrets, &QLocalServer::newConnection, this, [this] {
            QLocalSocket* s = m_secrets.nextPendingConnection();
            connect(s, &QLocalSocket::readyRead, s, [this, s] {
                while (s->canReadLine())
                    s->write(answerSecret(QString::fromUtf8(s->readLine()).trimmed()).toUtf8() + '\n');
            });
        });
    }

    bool connected() const { return m_program && m_program->state() == QLocalSocket::ConnectedState; }
    void forgetProgram() { m_program = nullptr; }

    QString ask(const QString& command)
    {
        if (!m_program)
            return {};
        m_program->write(command.toUtf8() + '\n');
        QByteArray reply;
        const bool answered = QTest::qWaitFor(
            [&] {
                reply += m_program->readAll();
                return reply.contains('\n');
            },
            10000);
        if (!answered)
            return QStringLiteral("no answer");
        return QString::fromUtf8(reply).trimmed();
    }

    QHash<QString, QString> secrets;

private:
    QString answerSecret(const QString& line)
    {
        const QString op = line.section(QLatin1Char(' '), 0, 0);
        const QString key = line.section(QLatin1Char(' '), 1, 1);
        if (op == QLatin1String("get"))
            return secrets.contains(key) ? secrets.value(key) : QStringLiteral("-");
        if (op == QLatin1String("put"))
            secrets.insert(key, line.section(QLatin1Char(' '), 2, 2));
        else if (op == QLatin1String("del"))
            secrets.remove(key);
        return QStringLiteral("ok");
    }

    QLocalServer m_commands;
    QLocalServer m_secrets;
    QPointer<QLocalSocket> m_program;
};

// The program (the test build with the hook) on the home folder `home` against `baseUrl`, its hook
// connected.
inline void launchProgram(
    QProcess& app, Hook& hook, const QString& home, const QString& baseUrl, const QString& hookName)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("ORVEX_BASE_URL"), baseUrl);
    env.insert(QStringLiteral("ORVEX_TEST_HOOK"), hookName);
    // A machine without a name service would turn the program offline after three probes.
    env.insert(QStringLiteral("ORVEX_PROBE_HOST"), QStringLiteral("localhost"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(ORVEX_APP_BINARY), {});
    QVERIFY(app.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(hook.connected(), 20000);
}

inline void stopProgram(QProcess& app, Hook& hook)
{
    app.terminate();
    QVERIFY(app.waitForFinished(10000));
    hook.forgetProgram();
}

// Asks `command` once a round until it answers `expected` and gives the last answer. The QTRY
// macros ask once more after it held: a screen that changes in between (a sheet that starts to
// come just after "settled" said yes) would fail them.
inline QString waitForAnswer(Hook& hook, const QString& command, const QString& expected, int timeoutMs)
{
    QString answer;
    const bool held = QTest::qWaitFor(
        [&] {
            answer = hook.ask(command);
            return answer == expected;
        },
        timeoutMs);
    return held ? expected : answer;
}

// The sample manager (the sample backend's) signs in and comes to the system chooser.
inline void signInAsSampleManager(Hook& hook)
{
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(QStringLiteral("page")), QStringLiteral("login"), 20000);
    QCOMPARE(hook.ask(QStringLiteral("set usernameEdit manager")), QStringLiteral("ok"));
    QCOMPARE(hook.ask(QStringLiteral("set passwordEdit manager123")), QStringLiteral("ok"));
    QCOMPARE(hook.ask(QStringLiteral("click submitButton")), QStringLiteral("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(QStringLiteral("page")), QStringLiteral("systemChoice"), 20000);
}

// The sample staff user signs in, passes the chooser's intro and opens the own system, where the
// staff have no router of their own: the router list, from which the panel opens.
inline void signInAsSampleStaff(Hook& hook)
{
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(QStringLiteral("page")), QStringLiteral("login"), 20000);
    QCOMPARE(hook.ask(QStringLiteral("set usernameEdit staff")), QStringLiteral("ok"));
    QCOMPARE(hook.ask(QStringLiteral("set passwordEdit staff123")), QStringLiteral("ok"));
    QCOMPARE(hook.ask(QStringLiteral("click submitButton")), QStringLiteral("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(QStringLiteral("page")), QStringLiteral("systemChoice"), 20000);
    QCOMPARE(waitForAnswer(hook, QStringLiteral("settled"), QStringLiteral("yes"), 60000), QStringLiteral("yes"));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QString guide = hook.ask(QStringLiteral("guide"));
            if (guide == QLatin1String("intro"))
                hook.ask(QStringLiteral("click guideIntroButton"));
            return guide != QLatin1String("intro");
        },
        20000));
    QCOMPARE(hook.ask(QStringLiteral("click systemCard_orvex")), QStringLiteral("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(QStringLiteral("page")), QStringLiteral("routerChoice"), 20000);
    QCOMPARE(waitForAnswer(hook, QStringLiteral("settled"), QStringLiteral("yes"), 60000), QStringLiteral("yes"));
}

// The sample manager signs in and opens the own system.
inline void signInToOwnSystem(Hook& hook)
{
    signInAsSampleManager(hook);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(hook.ask(QStringLiteral("click systemCard_orvex")), QStringLiteral("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(QStringLiteral("page")), QStringLiteral("ownSystemShell"), 20000);
}

// A tour that comes once the screen has settled (its intro notice first): this waits a little for
// it, steps through it, and returns once none is on show and the screen has settled.
inline bool putToursAway(Hook& hook)
{
    // Whether it came or not, the walk goes on.
    [[maybe_unused]] const bool came
        = QTest::qWaitFor([&] { return hook.ask(QStringLiteral("guide")) != QLatin1String("none"); }, 6000);
    return QTest::qWaitFor(
        [&] {
            const QString guide = hook.ask(QStringLiteral("guide"));
            if (guide == QLatin1String("intro"))
                hook.ask(QStringLiteral("click guideIntroButton"));
            else if (guide == QLatin1String("tour"))
                hook.ask(QStringLiteral("click guideNext"));
            return guide == QLatin1String("none") && hook.ask(QStringLiteral("settled")) == QLatin1String("yes");
        },
        30000);
}

// On the own system's first run the dashboard's tour comes first (its intro notice before it, when
// not seen yet): this steps through it until the backup address reminder that follows is on show.
inline bool stepThroughDashboardTour(Hook& hook)
{
    return QTest::qWaitFor(
        [&] {
            const QString guide = hook.ask(QStringLiteral("guide"));
            if (guide == QLatin1String("intro"))
                hook.ask(QStringLiteral("click guideIntroButton"));
            else if (guide == QLatin1String("tour"))
                hook.ask(QStringLiteral("click guideNext"));
            return guide == QLatin1String("none")
                && hook.ask(QStringLiteral("find backupEmailLater")) == QLatin1String("visible");
        },
        60000);
}

// "Later" puts the backup address reminder away.
inline void putBackupReminderAway(Hook& hook)
{
    QCOMPARE(hook.ask(QStringLiteral("click backupEmailLater")), QStringLiteral("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(QStringLiteral("find backupEmailLater")), QStringLiteral("absent"), 20000);
}

// Waits for the screen to settle, then saves the window as <name>.png in the screenshots folder.
inline void shoot(Hook& hook, const QString& name)
{
    QDir().mkpath(QStringLiteral(ORVEX_SCREENSHOT_DIR));
    QCOMPARE(waitForAnswer(hook, QStringLiteral("settled"), QStringLiteral("yes"), 20000), QStringLiteral("yes"));
    QCOMPARE(hook.ask(QStringLiteral("shot ") + QStringLiteral(ORVEX_SCREENSHOT_DIR) + QLatin1Char('/') + name
                 + QStringLiteral(".png")),
        QStringLiteral("ok"));
}

// Clicks `name` once it is on show, once: the QTRY macros evaluate their expression again after it
// held, which would click a second time.
inline bool clickWhenShown(Hook& hook, const QString& name)
{
    return QTest::qWaitFor([&] { return hook.ask(QStringLiteral("click ") + name) == QStringLiteral("ok"); }, 20000);
}

// The sample manager signs in, opens the own system and puts the first run's guided tours and the
// backup e-mail reminder away.
inline void signInPastTheFirstRun(Hook& hook)
{
    signInAsSampleManager(hook);
    QCOMPARE(waitForAnswer(hook, QStringLiteral("settled"), QStringLiteral("yes"), 60000), QStringLiteral("yes"));
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QString guide = hook.ask(QStringLiteral("guide"));
            if (guide == QLatin1String("intro"))
                hook.ask(QStringLiteral("click guideIntroButton"));
            return guide != QLatin1String("intro");
        },
        20000));
    QCOMPARE(hook.ask(QStringLiteral("click systemCard_orvex")), QStringLiteral("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(hook.ask(QStringLiteral("page")), QStringLiteral("ownSystemShell"), 20000);
    QVERIFY(stepThroughDashboardTour(hook));
    QCOMPARE(waitForAnswer(hook, QStringLiteral("settled"), QStringLiteral("yes"), 60000), QStringLiteral("yes"));
    putBackupReminderAway(hook);
}

} // namespace orvex::test
