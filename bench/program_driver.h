#pragma once

// What the benchmarks that run the whole program share: clocks, memory figures, an event-loop
// heartbeat, widgets found by name and the program started as the host starts it, offscreen.

#include "app/base/deployment.h"
#include "app/base/detach.h"
#include "app/net/backend_client.h"
#include "app/platform/plugin_registry.h"
#include "app/platform/secure_storage.h"
#include "app/session/app_state_provider.h"
#include "app/session/local_store.h"
#include "app/shell/app_start.h"
#include "app/shell/controller_root_model.h"
#include "app/store/prefs_store.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <linux/perf_event.h>
#include <malloc.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace orvex::bench {

using namespace Qt::StringLiterals;

inline qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The calling thread's instructions in user space, from the processor's counter: the same work
// counts the same however long a loaded machine keeps the thread waiting. `read()` is -1 where the
// counter is not offered (a virtual machine without it, perf_event_paranoid).
class ThreadInstructions
{
public:
    ThreadInstructions()
    {
        perf_event_attr attr{};
        attr.size = sizeof(attr);
        attr.type = PERF_TYPE_HARDWARE;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        m_fd = int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }
    ~ThreadInstructions()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    ThreadInstructions(const ThreadInstructions&) = delete;
    ThreadInstructions& operator=(const ThreadInstructions&) = delete;
    qint64 read() const
    {
        quint64 n = 0;
        return m_fd >= 0 && ::read(m_fd, &n, sizeof(n)) == qint64(sizeof(n)) ? qint64(n) : -1;
    }

private:
    int m_fd = -1;
};

inline double procStatusMb(const char* field)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Memory the C library holds: in use in its heaps and in blocks mapped apart.
inline double heapInUseMb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The secrets of the two runs in a file of the benchmark's temporary data folder (the sample
// backend's token), so that the restart finds the session as a keychain would keep it.
class FileSecureStorage final : public SecureStorage
{
public:
    explicit FileSecureStorage(QString path) : m_path(std::move(path))
    {
        QFile f(m_path);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (const qsizetype tab = line.indexOf('\t'); tab > 0)
                    m_values.insert(QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)));
    }
    bool isPersistent() const override { return true; }
    QCoro::Task<PlatformResult<std::optional<QString>>> read(QString key) override
    {
        co_return PlatformResult<std::optional<QString>>::success(
            m_values.contains(key) ? std::optional(m_values.value(key)) : std::nullopt);
    }
    QCoro::Task<PlatformStatus> write(QString key, QString value) override
    {
        m_values.insert(key, value.replace(u'\n', u' '));
        save();
        co_return PlatformStatus::success();
    }
    QCoro::Task<PlatformStatus> remove(QString key) override
    {
        m_values.remove(key);
        save();
        co_return PlatformStatus::success();
    }

private:
    void save()
    {
        QFile f(m_path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
            f.write(it.key().toUtf8() + '\t' + it.value().toUtf8() + '\n');
    }

    QString m_path;
    QHash<QString, QString> m_values;
};

// Runs the event loop as the program's own loop runs until `done` holds (asked every millisecond)
// or `ms` passed; answers whether it held. QTest's waits sleep 10 ms between passes of the loop: a
// timer or a repaint due meanwhile waits out the sleep, and a stall or a first frame measured
// through them carries it.
template <typename Done> bool spinUntil(Done done, int ms)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    deadline.start(ms);
    loop.exec();
    return done();
}

// The event loop for `ms`, without sleeps.
inline void spinFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The worst lateness of a 10 ms timer while it runs, and how many ticks came over 50 ms late.
class Heartbeat final : public QObject
{
public:
    void start()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = nowNs();
            const qint64 late = now - m_last - 10'000'000;
            const qint64 cpu = threadCpuNs();
            m_last = now;
            if (late > m_worst)
                m_worstEnded = now;
            m_worst = std::max(m_worst, late);
            // The thread's own work between two ticks: a stall that a loaded machine did not cause.
            m_worstBusy = std::max(m_worstBusy, cpu - m_lastCpu);
            m_lastCpu = cpu;
            if (late > 50'000'000) {
                ++m_over50;
                if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
                    std::fprintf(
                        stderr, "%8.0f ms: stall of %.0f ms\n", double(now - m_started) / 1e6, double(late) / 1e6);
            }
        });
        m_last = m_started = nowNs();
        m_lastCpu = threadCpuNs();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double worstMs() const { return double(m_worst) / 1e6; }
    // When the longest stall ended, on the monotonic clock in seconds (steady_clock is it here):
    // where to cut a whole-process profile.
    double worstEndedS() const { return double(m_worstEnded) / 1e9; }
    double worstBusyMs() const { return double(m_worstBusy) / 1e6; }
    int over50() const { return m_over50; }

private:
    QTimer m_timer;
    qint64 m_started = 0;
    qint64 m_last = 0;
    qint64 m_worst = 0;
    qint64 m_worstEnded = 0;
    qint64 m_lastCpu = 0;
    qint64 m_worstBusy = 0;
    int m_over50 = 0;
};

inline QWidget* shownWidget(const QString& name)
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible() && w->window()->isVisible())
            return w;
    return nullptr;
}

inline bool waitForWidget(const QString& name, QWidget** out, int ms = 30000)
{
    return QTest::qWaitFor([&] { return (*out = shownWidget(name)) != nullptr; }, ms);
}

// The program as the host runs it: the start-up in a window of its size.
struct Program
{
    QWidget window;
    QPointer<AppFrame> frame;

    void start()
    {
        window.resize(480, 900);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto running = runApplication(
            LocalStore::defaultPath(),
            [this](QWidget* content) {
                frame = qobject_cast<AppFrame*>(content);
                window.layout()->addWidget(content);
            },
            [this] { window.show(); },
            [](ProviderScope& scope, QObject* parent) -> RootModel* { return new ControllerRootModel(scope, parent); });
        detach(std::move(running));
    }
    AppController* controller() { return frame ? &frame->scope().read(appStateProvider) : nullptr; }
};

// Signs the sample manager in and waits for the system choice: 0, or 2 without a sign-in screen, or 3
// when no choice came. `systemCard` then holds the own system's card.
inline int signInSampleManager(QWidget** systemCard)
{
    QWidget* user = nullptr;
    if (!waitForWidget(QStringLiteral("usernameEdit"), &user))
        return 2;
    static_cast<QLineEdit*>(user)->setText(QStringLiteral("manager"));
    QWidget* password = nullptr;
    waitForWidget(QStringLiteral("passwordEdit"), &password);
    static_cast<QLineEdit*>(password)->setText(QStringLiteral("manager123"));
    QWidget* submit = nullptr;
    waitForWidget(QStringLiteral("submitButton"), &submit);
    QTest::qWait(300);
    QTest::mouseClick(submit, Qt::LeftButton, {}, submit->rect().center());
    return waitForWidget(QStringLiteral("systemCard_orvex"), systemCard) ? 0 : 3;
}

// A benchmark's whole main: the program's names, offscreen, secrets in a file of its data folder,
// `run`, then whatever the stores still have to write.
template <typename Run> int runOffscreenProgram(int argc, char** argv, Run run)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Orvex Pro"_s);
    QApplication::setOrganizationName(u"Orvex"_s);
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataFolder);
    PluginRegistry registry;
    registry.add(std::make_unique<FileSecureStorage>(dataFolder + u"/bench-secrets.txt"_s));
    setPluginRegistry(&registry);
    // As the program's entry does: the connectivity probe looks up the deployment's host. Left at
    // the client's own, which the sandbox cannot resolve, the program went offline a few seconds in
    // and repainted the whole window in the offline colours in the middle of a measured phase.
    if (const QString probeHost = deploymentSettings().probeHost; !probeHost.isEmpty())
        setProbeHost(probeHost);
    const int code = run();
    LocalStore::finishBackgroundWrites();
    PrefsStore::flushAll();
    return code;
}

} // namespace orvex::bench
