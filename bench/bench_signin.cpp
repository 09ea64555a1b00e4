// Signing in with a large reseller's data, as the program does it: the application's own start-up
// and screens, offscreen, against a backend on 127.0.0.1 (the sample backend, started by
// bench/signin_figures.sh). Prints one line of figures, name=value:
//
//   bench_signin signin   signs in as the manager, opens the own system and lets the downloads
//                         and cache writes finish: the longest stall of the event loop (a 10 ms
//                         heartbeat's worst lateness), the time from the last cache reply until the
//                         caches are on disk as they stay (a watcher process reads the file), and
//                         the memory five seconds after.
//   bench_signin restart  starts again on the same data folder with the backend out of reach and
//                         reports the memory once the cached screens are shown.
//   bench_signin watch <database>   the watcher: prints every change of the cache keys.
//
// XDG_DATA_HOME names the data folder, ORVEX_BASE_URL the backend; BENCH_VERBOSE=1 prints the
// replies, the cache writes and the stalls as they come, BENCH_EVENTS=1 the long events.

#include "app/base/deployment.h"
#include "app/base/detach.h"
#include "app/debts/debts_notifier.h"
#include "app/net/backend_client.h"
#include "app/platform/plugin_registry.h"
#include "app/platform/secure_storage.h"
#include "app/session/app_state_provider.h"
#include "app/session/local_store.h"
#include "app/shell/app_start.h"
#include "app/shell/controller_root_model.h"
#include "app/store/prefs_store.h"
#include "app/subscribers/subscribers_notifier.h"
#include "bench/program_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <malloc.h>
#include <time.h>

#include <chrono>
#include <cstdio>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

using namespace orvex::bench;

// Where the resident memory is, for BENCH_VERBOSE: the C library's heaps and maps.
void printMemory(const char* when)
{
    if (!qEnvironmentVariableIsSet("BENCH_VERBOSE"))
        return;
    const struct mallinfo2 m = mallinfo2();
    std::fprintf(stderr, "%s: heaps %.1f MB (in use %.1f, free %.1f), mapped apart %.1f MB in %zu blocks\n", when,
        double(m.arena) / 1048576.0, double(m.uordblks) / 1048576.0, double(m.fordblks) / 1048576.0,
        double(m.hblkhd) / 1048576.0, m.hblks);
    QFile f(u"/proc/self/smaps_rollup"_s);
    if (f.open(QIODevice::ReadOnly))
        std::fprintf(stderr, "%s", f.readAll().constData());
}

// Prints the changes of the cache keys in the file, with the time each was seen.
int watch(const QString& database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"watch"_s);
    db.setDatabaseName(database);
    db.setConnectOptions(u"QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"_s);
    while (!QFile::exists(database) || !db.open())
        QThread::msleep(5);
    QHash<QString, QByteArray> seen;
    qint64 version = -1;
    for (;;) {
        // data_version moves with every commit of another connection: the values are read only then.
        QSqlQuery v(db);
        if (v.exec(u"PRAGMA data_version"_s) && v.next() && v.value(0).toLongLong() != version) {
            version = v.value(0).toLongLong();
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(u"SELECT key, CAST(value AS BLOB) FROM prefs WHERE key IN ('debts_cache_v1', 'ppp_cache_v1')"_s);
            const qint64 at = nowNs();
            while (q.next()) {
                const QString key = q.value(0).toString();
                const QByteArray value = q.value(1).toByteArray();
                const QByteArray sum = QByteArray::number(qHash(value), 16) + ':' + QByteArray::number(value.size());
                if (seen.value(key) != sum) {
                    if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
                        std::fprintf(stderr, "watch: %s now %lld bytes\n", qPrintable(key),
                            static_cast<long long>(value.size()));
                    seen.insert(key, sum);
                    std::printf("%lld %s %s\n", static_cast<long long>(at), qPrintable(key), sum.constData());
                    std::fflush(stdout);
                }
            }
        }
        QThread::msleep(5);
    }
}

bool isCacheReply(const QNetworkReply* reply)
{
    const QString path = reply->url().path();
    return path.endsWith(u"/reseller/users.php") || path.endsWith(u"/debts/list.php")
        || path.endsWith(u"/reseller/dashboard.php");
}

int signIn()
{
    const QString database = LocalStore::defaultPath();
    QDir().mkpath(QFileInfo(database).path());
    QProcess watcher;
    watcher.start(QCoreApplication::applicationFilePath(), {u"watch"_s, database});
    watcher.waitForStarted();

    Program program;
    program.start();
    QWidget* user = nullptr;
    if (!waitForWidget(u"usernameEdit"_s, &user))
        return 2;
    QTest::qWait(500); // the sign-in screen's entrance
    qint64 lastCacheReply = 0;
    qint64 clicked = nowNs();
    int cacheReplies = 0;
    QObject::connect(&sharedHttpClient(), &QNetworkAccessManager::finished, [&](QNetworkReply* reply) {
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::fprintf(stderr, "%8.0f ms: reply %s (%lld bytes)\n", double(nowNs() - clicked) / 1e6,
                qPrintable(reply->url().path() + u'?' + reply->url().query()),
                static_cast<long long>(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()));
        if (isCacheReply(reply)) {
            lastCacheReply = nowNs();
            ++cacheReplies;
        }
    });
    static_cast<QLineEdit*>(user)->setText(u"manager"_s);
    QWidget* password = nullptr;
    waitForWidget(u"passwordEdit"_s, &password);
    static_cast<QLineEdit*>(password)->setText(u"manager123"_s);
    QWidget* submit = nullptr;
    waitForWidget(u"submitButton"_s, &submit);
    Heartbeat heartbeat;
    heartbeat.start();
    clicked = nowNs();
    QTest::mouseClick(submit, Qt::LeftButton, {}, submit->rect().center());
    QWidget* card = nullptr;
    if (!waitForWidget(u"systemCard_orvex"_s, &card))
        return 3;
    QTest::qWait(300);
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());

    // Every cache download in (nine views, the debts, the dashboard), then quiet on the wire and on
    // the disk for three seconds.
    qint64 lastChange = nowNs();
    QByteArray watched;
    QObject::connect(&watcher, &QProcess::readyReadStandardOutput, [&] {
        watched += watcher.readAllStandardOutput();
        lastChange = nowNs();
    });
    const bool settled = QTest::qWaitFor(
        [&] {
            const qint64 quietSince = std::max(lastChange, lastCacheReply);
            return cacheReplies >= 11 && nowNs() - quietSince > 3'000'000'000;
        },
        120000);
    heartbeat.stop();
    // The memory a few seconds after, as a user who signed in then finds it.
    QTest::qWait(5000);
    printMemory("after the sign-in");
    const double rss = procStatusMb("VmRSS:");
    const double heap = heapInUseMb();
    watcher.kill();
    watcher.waitForFinished();
    watched += watcher.readAllStandardOutput();

    // The caches reached their final form with the last change of each key.
    QHash<QByteArray, qint64> finalAt;
    qint64 cacheBytes = 0;
    QHash<QByteArray, qint64> sizes;
    for (const QByteArray& line : watched.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 3) {
            if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
                std::fprintf(stderr, "%8.0f ms: on disk: %s %s\n", double(parts[0].toLongLong() - clicked) / 1e6,
                    parts[1].constData(), parts[2].constData());
            finalAt.insert(parts[1], parts[0].toLongLong());
            sizes.insert(parts[1], parts[2].split(':').value(1).toLongLong());
        }
    }
    for (const qint64 size : std::as_const(sizes))
        cacheBytes += size;
    const qint64 onDisk = std::max(finalAt.value("debts_cache_v1"), finalAt.value("ppp_cache_v1"));
    AppController* controller = program.controller();
    const SubscribersState held = controller ? subscribersOf(controller->registry()).state() : SubscribersState();
    const qsizetype debtors = controller ? debtsOf(controller->registry()).state().debts.size() : 0;
    if (qEnvironmentVariableIsSet("BENCH_TRIM")) {
        malloc_trim(0);
        std::fprintf(stderr, "trimmed by the benchmark: RSS %.1f MB\n", procStatusMb("VmRSS:"));
    }
    std::printf(
        "settled=%d stall_ms=%.1f busy_ms=%.1f stalls_over_50=%d disk_ms=%.0f rss_mb=%.1f heap_mb=%.1f hwm_mb=%.1f "
        "views=%d users=%d debtors=%d caches_kb=%lld\n",
        settled ? 1 : 0, heartbeat.worstMs(), heartbeat.worstBusyMs(), heartbeat.over50(),
        double(onDisk - lastCacheReply) / 1e6, rss, heap, procStatusMb("VmHWM:"), int(held.views.size()),
        int(held.views.value(u"users"_s).users.size()), int(debtors), static_cast<long long>(cacheBytes / 1024));
    std::fflush(stdout);
    return settled && finalAt.size() == 2 ? 0 : 4;
}

int restart()
{
    Program program;
    program.start();
    // The cached views and debts on screen, then eight seconds for what follows them (as long as the
    // sign-in's figure waits after its last change).
    const bool shown = QTest::qWaitFor(
        [&] {
            AppController* c = program.controller();
            return c && orvex::subscribersOf(c->registry()).state().views.size() == 9
                && !debtsOf(c->registry()).state().debts.isEmpty();
        },
        60000);
    QTest::qWait(8000);
    printMemory("after the restart");
    const SubscribersState held
        = program.controller() ? subscribersOf(program.controller()->registry()).state() : SubscribersState();
    const qsizetype debtors = program.controller() ? debtsOf(program.controller()->registry()).state().debts.size() : 0;
    std::printf("shown=%d rss_mb=%.1f heap_mb=%.1f hwm_mb=%.1f views=%d debtors=%d\n", shown ? 1 : 0,
        procStatusMb("VmRSS:"), heapInUseMb(), procStatusMb("VmHWM:"), int(held.views.size()), int(debtors));
    std::fflush(stdout);
    return shown ? 0 : 4;
}

} // namespace

// With BENCH_EVENTS set, every event that held the UI thread for more than 15 ms is named on
// stderr (its receiver's class and name, and the event's type): what a stall was made of.
class EventTimingApplication final : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Events of other threads (the network's) come through here too; only the UI thread's count.
        if (!m_report || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        // Read before the delivery: the receiver may be gone after it.
        const char* className = receiver->metaObject()->className();
        const QString name = receiver->objectName();
        const int type = int(event->type());
        const qint64 started = nowNs();
        ++m_depth;
        const bool done = QApplication::notify(receiver, event);
        --m_depth;
        const qint64 took = nowNs() - started;
        if (m_depth == 0 && took > 15'000'000)
            std::fprintf(stderr, "event of %.1f ms: %s \"%s\", type %d\n", double(took) / 1e6, className,
                qPrintable(name), type);
        return done;
    }

private:
    const bool m_report = qEnvironmentVariableIsSet("BENCH_EVENTS");
    int m_depth = 0;
};

int main(int argc, char** argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == u"watch" && argc > 2) {
        QCoreApplication app(argc, argv);
        return watch(QString::fromLocal8Bit(argv[2]));
    }
    if (mode != u"signin" && mode != u"restart") {
        std::fprintf(stderr, "usage: bench_signin signin|restart|watch <database>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    EventTimingApplication app(argc, argv);
    QApplication::setApplicationName(u"Orvex Pro"_s);
    QApplication::setOrganizationName(u"Orvex"_s);
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataFolder);
    PluginRegistry registry;
    registry.add(std::make_unique<FileSecureStorage>(dataFolder + u"/bench-secrets.txt"_s));
    setPluginRegistry(&registry);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
        LocalStore::finishBackgroundWrites();
        PrefsStore::flushAll();
    });
    const int code = mode == u"signin" ? signIn() : restart();
    LocalStore::finishBackgroundWrites();
    PrefsStore::flushAll();
    return code;
}
