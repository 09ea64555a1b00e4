#include "app/session/local_store.h"
#include "app/session/startup_providers.h"
#include "app/store/prefs_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// Why the preferences at `path` do not open, as start-up learns it.
StoreOpenReport openReport(const QString& path)
{
    StoreOpenReport report;
    if (PrefsStore::open(path, &report.error, &report.failure))
        report.failure = StoreOpenFailure::none; // opened after all: the tests then fail on it
    return report;
}

PendingOperation queuedPayment(const QString& opId)
{
    PendingOperation op;
    op.opId = opId;
    op.kind = u"mark_month_paid"_s;
    op.routerId = u"7"_s;
    op.username = u"ali"_s;
    op.label = u"Ali · 2026-11"_s;
    op.owner = u"15"_s;
    return op;
}

// A store file written by an older run in the rollback journal, as `rows` of key and value.
void writeStoreFile(const QString& path, const QList<std::pair<QString, QString>>& rows)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString name = u"writer-"_s + path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(u"CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"_s));
        QVERIFY(db.transaction());
        for (const auto& [key, value] : rows) {
            q.prepare(u"INSERT INTO prefs (key, value) VALUES (?, ?)"_s);
            q.addBindValue(key);
            q.addBindValue(value);
            QVERIFY(q.exec());
        }
        QVERIFY(db.commit());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

// The preferences at start-up that do not open: only a damaged file is moved aside (never
// deleted) so that the store starts fresh, and what of its outbox can still be read is kept; a
// full disk, a lock another program holds or an unusable folder leave the file as it is.
class TestStoreRecovery : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString pathFor(const char* name) const { return m_dir.filePath(QLatin1String(name) + u"/prefs.sqlite"_s); }

private slots:
    void openErrorsAreToldApart_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<qint64>("bytesFree");
        QTest::addColumn<int>("failure");
        constexpr qint64 plenty = 10LL * 1024 * 1024 * 1024;
        QTest::newRow("corrupt") << 11 << plenty << int(StoreOpenFailure::damaged);
        QTest::newRow("not a database") << 26 << plenty << int(StoreOpenFailure::damaged);
        QTest::newRow("busy") << 5 << plenty << int(StoreOpenFailure::locked);
        QTest::newRow("busy, extended") << (5 | (1 << 8)) << plenty << int(StoreOpenFailure::locked);
        QTest::newRow("locked") << 6 << plenty << int(StoreOpenFailure::locked);
        QTest::newRow("full") << 13 << plenty << int(StoreOpenFailure::full);
        QTest::newRow("i/o error on a full disk") << 10 << qint64(0) << int(StoreOpenFailure::full);
        QTest::newRow("i/o error with room") << 10 << plenty << int(StoreOpenFailure::unreadable);
        QTest::newRow("cannot open, room unknown") << 14 << qint64(-1) << int(StoreOpenFailure::unreadable);
        QTest::newRow("corrupt on a full disk") << 11 << qint64(0) << int(StoreOpenFailure::damaged);
    }
    void openErrorsAreToldApart()
    {
        QFETCH(int, code);
        QFETCH(qint64, bytesFree);
        QFETCH(int, failure);
        QCOMPARE(int(PrefsStore::classifyOpenError(code, bytesFree)), failure);
    }

    void damagedFilesAreSetAsideAndStartFresh_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("junk") << QByteArray("this is not a database at all, just some junk text\n").repeated(40);
        QTest::newRow("truncated header") << QByteArray("SQLite format 3\0", 16) + QByteArray(100, '\x07');
    }

    void damagedFilesAreSetAsideAndStartFresh()
    {
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(QLatin1String(QTest::currentDataTag()) + u"/prefs.sqlite"_s);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const StoreOpenReport report = openReport(path);
        QCOMPARE(report.failure, StoreOpenFailure::damaged);

        const StoreRecovery recovery = recoverPreferences(path, report);
        QCOMPARE(recovery.problem, StoreProblem::setAside);
        QVERIFY(recovery.movedAside);
        QVERIFY(recovery.queued.isEmpty());
        // Kept, not deleted: the damaged file is where the screen says.
        QFile aside(recovery.detail);
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), content);
        auto store = QCoro::waitFor(LocalStore::open(path, nullptr));
        QVERIFY(store);
        store->saveLanguage(u"en"_s);
        QCoro::waitFor(store->settle());
        QCOMPARE(store->loadSettings().language, u"en"_s);
    }

    // A file damaged where the other values lie still gives its queued operations to the screen
    // that offers to send them.
    void queuedOperationsOfADamagedFileAreRead()
    {
        const QString path = pathFor("damaged-with-outbox");
        const QList<PendingOperation> queued{queuedPayment(u"op-1"_s), queuedPayment(u"op-2"_s)};
        JsonArray list;
        for (const PendingOperation& op : queued)
            list.push_back(op.toJson());
        QList<std::pair<QString, QString>> rows{{QString(storekeys::outbox), writeJsonText(list)}};
        rows.append({u"language"_s, u"en"_s});
        // A large value written last spans the last pages of the file.
        rows.append({u"ppp_cache_v1"_s, QString(200'000, u'x')});
        writeStoreFile(path, rows);
        // A page inside the large value becomes junk: its link to the next page leads nowhere.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.size() > 40 * 4096);
        file.seek(file.size() - 10 * 4096);
        file.write(QByteArray(4096, '\xab'));
        file.close();

        const StoreOpenReport report = openReport(path);
        QCOMPARE(report.failure, StoreOpenFailure::damaged);
        const StoreRecovery recovery = recoverPreferences(path, report);
        QCOMPARE(recovery.problem, StoreProblem::setAside);
        QCOMPARE(recovery.queued, queued);
    }

    // Another program holding the database's lock: said soon, and the file stays as it was.
    void lockedFileIsLeftAsItIs()
    {
        const QString path = pathFor("locked");
        writeStoreFile(path, {{u"language"_s, u"en"_s}});
        const QByteArray before = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        const QString holderName = u"holder"_s;
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase(u"QSQLITE"_s, holderName);
            holder.setDatabaseName(path);
            QVERIFY(holder.open());
            QSqlQuery q(holder);
            QVERIFY(q.exec(u"BEGIN EXCLUSIVE"_s));

            QElapsedTimer took;
            took.start();
            const StoreOpenReport report = openReport(path);
            QCOMPARE(report.failure, StoreOpenFailure::locked);
            QVERIFY2(took.elapsed() < 4000, qPrintable(QString::number(took.elapsed())));
            const StoreRecovery recovery = recoverPreferences(path, report);
            QCOMPARE(recovery.problem, StoreProblem::locked);
            QVERIFY(!recovery.movedAside);
            QVERIFY(recovery.detail.startsWith(path));
            QVERIFY(q.exec(u"ROLLBACK"_s));
            holder.close();
        }
        QSqlDatabase::removeDatabase(holderName);
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({u"*.damaged-*"_s}, QDir::Files), QStringList());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // Once the lock is let go, the same file opens with its values.
        auto store = QCoro::waitFor(LocalStore::open(path, nullptr));
        QVERIFY(store);
        QCOMPARE(store->loadSettings().language, u"en"_s);
    }

    // A full disk says so and renames nothing; the store opens as it was once there is room.
    void fullDiskIsLeftAsItIs()
    {
        const QString path = pathFor("full");
        writeStoreFile(path, {{u"language"_s, u"en"_s}});
        PrefsStore::setFailOpensAsFullForTests(true);
        const auto report = std::make_shared<StoreOpenReport>();
        const auto failed = QCoro::waitFor(LocalStore::open(path, nullptr, report));
        PrefsStore::setFailOpensAsFullForTests(false);
        QVERIFY(!failed);
        QCOMPARE(report->failure, StoreOpenFailure::full);
        const StoreRecovery recovery = recoverPreferences(path, *report);
        QCOMPARE(recovery.problem, StoreProblem::full);
        QVERIFY(!recovery.movedAside);
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({u"*.damaged-*"_s}, QDir::Files), QStringList());
        auto store = QCoro::waitFor(LocalStore::open(path, nullptr));
        QVERIFY(store);
        QCOMPARE(store->loadSettings().language, u"en"_s);
    }

    void folderInPlaceOfTheFileIsUnusable()
    {
        const QString path = m_dir.filePath(u"folder/prefs.sqlite"_s);
        QVERIFY(QDir().mkpath(path));
        const StoreOpenReport report = openReport(path);
        const StoreRecovery recovery = recoverPreferences(path, report);
        QCOMPARE(recovery.problem, StoreProblem::unusable);
        QVERIFY(!recovery.movedAside);
        QVERIFY(recovery.detail.startsWith(path));
        QVERIFY(QFileInfo(path).isDir()); // nothing was moved or removed
    }
};

QTEST_GUILESS_MAIN(TestStoreRecovery)
#include "tst_store_recovery.moc"
