// The real store under kill -9 and a full disk: a child process queues debt operations (each
// acknowledged only once the store says it is on disk) and saves a large cache alongside; the
// parent kills it at a random moment, opens the file and counts acknowledged operations that are
// gone. The disk fills for real: the child's file size limit (RLIMIT_FSIZE) makes the database's
// writes fail part way.
//
// ORVEX_SOAK_RUNS=<n> runs n kills of each kind instead of the short default.

#include "app/debts/debts_cache.h"
#include "app/session/local_store.h"
#include "app/store/prefs_store.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

DebtsSnapshot bigDebts(int n)
{
    DebtsSnapshot s;
    s.router = {u"r1"_s, u"Router"_s};
    for (int i = 0; i < n; ++i) {
        Debtor d;
        d.username = u"user-%1"_s.arg(i);
        d.totalDebtFull = 25'000 + i;
        s.debts.append(d);
    }
    return s;
}

// The child: queue operations one after the other until killed. "ACK <id>" once an operation is
// on disk, "NACK <id>" when the disk refused it.
QCoro::Task<> childLoop(std::shared_ptr<LocalStore> store)
{
    QList<PendingOperation> outbox = store->readOutbox();
    for (int i = 0;; ++i) {
        PendingOperation op;
        op.opId = u"op-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(i);
        op.kind = u"markMonthPaid"_s;
        op.routerId = u"r1"_s;
        op.username = u"ali"_s;
        op.args["month_key"] = "2026-11";
        outbox.append(op);
        if (i % 3 == 0)
            saveDebtsCache(*store->prefs(), u"r1"_s, bigDebts(200 + i % 50));
        auto saving = store->saveOutboxDurably(outbox);
        const bool saved = co_await saving;
        std::printf("%s %s\n", saved ? "ACK" : "NACK", qPrintable(op.opId));
        std::fflush(stdout);
    }
}

int childMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const bool fullDisk = argc > 3 && qstrcmp(argv[3], "full") == 0;
    auto store = QCoro::waitFor(LocalStore::open(path, nullptr));
    if (!store) {
        std::printf("INUSE\n");
        std::fflush(stdout);
        return 3;
    }
    if (fullDisk) {
        // The disk fills a little way on: every file may grow by 256 KB more, no further.
        std::signal(SIGXFSZ, SIG_IGN);
        qint64 biggest = 0;
        for (const char* suffix : {"", "-wal", "-shm"})
            biggest = std::max(biggest, QFileInfo(path + QString::fromLatin1(suffix)).size());
        const rlim_t limit = rlim_t(biggest + 256 * 1024);
        const rlimit lim{limit, limit};
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    auto loop = childLoop(store);
    QCoro::waitFor(std::move(loop));
    return 0;
}

struct RunCounts
{
    int runs = 0;
    int acknowledged = 0;
    int refused = 0;
    int lost = 0;
};

} // namespace

class TestStoreDurability : public QObject
{
    Q_OBJECT

    int runsPerKind() const
    {
        const int soak = qEnvironmentVariableIntValue("ORVEX_SOAK_RUNS");
        return soak > 0 ? soak : 6;
    }

    // One child on `path`, killed after `killAfterMs`; what it acknowledged and refused.
    QStringList runChild(const QString& path, bool fullDisk, int killAfterMs, QStringList* refused)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        QStringList args{u"--child"_s, path};
        if (fullDisk)
            args << u"full"_s;
        child.start(QCoreApplication::applicationFilePath(), args);
        if (!child.waitForStarted(5000))
            return {};
        // Let it acknowledge a few first, then kill it at a random moment.
        QByteArray out;
        [[maybe_unused]] const bool started = QTest::qWaitFor(
            [&] {
                out += child.readAllStandardOutput();
                // On a full disk, until the disk has filled.
                const bool ready = fullDisk ? out.contains("NACK") : out.count('\n') >= 3;
                return ready || child.state() == QProcess::NotRunning;
            },
            10000);
        QTest::qWait(killAfterMs);
        child.kill(); // SIGKILL
        child.waitForFinished(5000);
        out += child.readAllStandardOutput();
        QStringList acknowledged;
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("ACK "))
                acknowledged << QString::fromLatin1(line.mid(4));
            else if (line.startsWith("NACK ") && refused)
                *refused << QString::fromLatin1(line.mid(5));
        }
        return acknowledged;
    }

    RunCounts killRuns(bool fullDisk)
    {
        RunCounts counts;
        QTemporaryDir dir;
        for (int run = 0; run < runsPerKind(); ++run) {
            // A fresh file for the full disk (its limit is taken from the file's size).
            const QString path = dir.filePath(fullDisk ? u"full-%1/prefs.sqlite"_s.arg(run) : u"prefs.sqlite"_s);
            QStringList refused;
            const int killAfter = int(QRandomGenerator::global()->bounded(1, 60));
            const QStringList acknowledged = runChild(path, fullDisk, killAfter, &refused);
            auto store = QCoro::waitFor(LocalStore::open(path, nullptr));
            if (!store)
                qFatal("the store did not open after a kill");
            QSet<QString> kept;
            for (const PendingOperation& op : store->readOutbox())
                kept.insert(op.opId);
            for (const QString& id : acknowledged)
                counts.lost += kept.contains(id) ? 0 : 1;
            counts.acknowledged += int(acknowledged.size());
            counts.refused += int(refused.size());
            ++counts.runs;
            store.reset();
        }
        return counts;
    }

private slots:
    void killedWriterLosesNoAcknowledgedOperation()
    {
        const RunCounts c = killRuns(false);
        qInfo("kill -9: %d runs, %d acknowledged, %d lost", c.runs, c.acknowledged, c.lost);
        QVERIFY(c.acknowledged > 0);
        QCOMPARE(c.lost, 0);
    }

    void fullDiskLosesNoAcknowledgedOperation()
    {
        const RunCounts c = killRuns(true);
        qInfo("full disk + kill -9: %d runs, %d acknowledged, %d refused, %d lost", c.runs, c.acknowledged, c.refused,
            c.lost);
        QVERIFY(c.refused > 0); // the disk did fill
        QCOMPARE(c.lost, 0);
    }

    // A second process on the same data folder is refused and writes nothing.
    void secondInstanceRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"prefs.sqlite"_s);
        QProcess first;
        first.start(QCoreApplication::applicationFilePath(), {u"--child"_s, path});
        QVERIFY(first.waitForStarted(5000));
        QByteArray out;
        QVERIFY(QTest::qWaitFor(
            [&] {
                out += first.readAllStandardOutput();
                return out.contains("ACK");
            },
            10000));
        QProcess second;
        second.start(QCoreApplication::applicationFilePath(), {u"--child"_s, path});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 3);
        QVERIFY(second.readAllStandardOutput().contains("INUSE"));
        first.kill();
        first.waitForFinished(5000);
        // Once the first is gone (even killed), the folder opens again.
        QVERIFY(QCoro::waitFor(LocalStore::open(path, nullptr)));
    }
};

int main(int argc, char** argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return childMain(argc, argv);
    QCoreApplication app(argc, argv);
    TestStoreDurability test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_store_durability.moc"
