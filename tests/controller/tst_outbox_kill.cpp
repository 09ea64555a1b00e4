#include "app/session/local_store.h"
#include "controller_fixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

using namespace orvex;
using namespace orvex::test;

namespace {

const QString kPartial = u"orvex-api/debts/apply_partial_payment.php"_s;
constexpr int kOperations = 1000;

} // namespace

// The outbox survives a program killed at any point: operations queued while offline by a driver
// program that is killed with SIGKILL again and again, then replayed by drivers killed again and
// again. Every operation the driver saw stored reaches the backend, always under its own id, so
// that a resend after a kill is recognised as a repeat.
class TestOutboxKill : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    FakeBackend* m_backend = nullptr;
    QString storePath() const { return m_dir.filePath(u"prefs.sqlite"_s); }

    // Runs the driver; kills it (SIGKILL) once `killWhen` says so, else lets it end.
    QStringList runDriver(
        const QStringList& args, const std::function<bool(const QStringList&)>& killWhen, bool* killed)
    {
        QProcess driver;
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver.start(QStringLiteral(OUTBOX_KILL_DRIVER), QStringList{storePath()} + args);
        if (!driver.waitForStarted(10000))
            qFatal("driver did not start");
        QStringList lines;
        *killed = false;
        // An event loop woken by the driver's output, its end and the backend's requests: a polling
        // wait would sleep between the backend's answers.
        QEventLoop loop;
        bool ended = false;
        const auto check = [&] {
            while (driver.canReadLine())
                lines << QString::fromUtf8(driver.readLine()).trimmed();
            if (ended)
                return;
            if (driver.state() == QProcess::NotRunning) {
                ended = true;
            } else if (killWhen && killWhen(lines)) {
                driver.kill();
                *killed = true;
                ended = true;
            }
            if (ended)
                loop.quit();
        };
        QObject::connect(&driver, &QProcess::readyReadStandardOutput, &loop, check);
        QObject::connect(&driver, &QProcess::finished, &loop, check);
        if (m_backend)
            QObject::connect(m_backend, &FakeBackend::requestReceived, &loop, check);
        QTimer::singleShot(120000, &loop, [&] { qFatal("driver hung"); });
        check();
        if (!ended)
            loop.exec();
        driver.waitForFinished(10000);
        const QByteArray rest = driver.readAllStandardOutput();
        for (const QByteArray& line : rest.split('\n'))
            if (!line.trimmed().isEmpty())
                lines << QString::fromUtf8(line.trimmed());
        return lines;
    }

private slots:
    void nothingLostNothingAppliedTwice()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);
        QElapsedTimer clock;
        clock.start();

        // Queueing while offline (the backend address is a closed port), killed at random points.
        QSet<QString> acknowledged;
        int next = 0;
        int queueRuns = 0;
        int queueKills = 0;
        while (next < kOperations) {
            const int killAfter = int(random.bounded(1, 250));
            const int killSpins = int(random.bounded(0, 4));
            int spins = 0;
            bool killed = false;
            const QStringList lines = runDriver(
                {u"http://127.0.0.1:9/"_s, u"queue"_s, QString::number(next), QString::number(kOperations)},
                [&](const QStringList& seen) { return seen.size() >= killAfter && ++spins > killSpins; }, &killed);
            ++queueRuns;
            queueKills += killed ? 1 : 0;
            for (const QString& line : lines) {
                if (!line.startsWith(u"queued "_s))
                    continue;
                const QString id = line.mid(7);
                acknowledged.insert(id);
                next = std::max(next, id.mid(3).toInt() + 1);
            }
            if (!killed)
                QCOMPARE(lines.value(lines.size() - 1), u"end"_s);
        }
        QCOMPARE(acknowledged.size(), kOperations);

        qInfo("queued in %lld ms", clock.restart());
        // Replay against the backend, killed at random points after some requests.
        FakeBackend backend;
        m_backend = &backend;
        backend.setDefault(kPartial, FakeReply::success(js("{'wa':''}")));
        int replayRuns = 0;
        int replayKills = 0;
        bool done = false;
        while (!done) {
            const int before = int(backend.count(kPartial));
            const bool lastRun = replayKills >= 12;
            const int killAfter = int(random.bounded(1, 150));
            bool killed = false;
            const QStringList lines = runDriver(
                {backend.baseUrl(), u"replay"_s},
                lastRun ? std::function<bool(const QStringList&)>()
                        : [&](const QStringList&) { return backend.count(kPartial) - before >= killAfter; },
                &killed);
            ++replayRuns;
            replayKills += killed ? 1 : 0;
            done = !killed && lines.contains(u"done"_s);
            QVERIFY2(killed || done, qPrintable(lines.join(u'\n')));
        }

        m_backend = nullptr;
        qInfo("replayed in %lld ms", clock.restart());
        QHash<QString, int> sends;
        for (const RecordedRequest& request : backend.requestsTo(kPartial)) {
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
            const QString id = request.field(u"client_op_id"_s);
            QVERIFY2(id.startsWith(u"op-"_s), qPrintable(id));
            ++sends[id];
            // The amount travels with its own operation, whatever the replay.
            QCOMPARE(request.field(u"amount_full"_s).toLongLong(), qint64(1000) * (id.mid(3).toInt() + 1));
        }
        for (const QString& id : std::as_const(acknowledged))
            QVERIFY2(sends.contains(id), qPrintable(u"lost: "_s + id));
        int resent = 0;
        for (auto it = sends.cbegin(); it != sends.cend(); ++it)
            resent += it.value() - 1;
        qInfo("queue runs %d (killed %d), replay runs %d (killed %d), operations %d, requests %lld, "
              "resent under the same id after a kill %d",
            queueRuns, queueKills, replayRuns, replayKills, int(sends.size()), qint64(backend.count(kPartial)), resent);
        QCOMPARE(int(sends.size()), kOperations);

        const auto store = await(LocalStore::open(storePath(), nullptr));
        QVERIFY(store->readOutbox().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOutboxKill)
#include "tst_outbox_kill.moc"
