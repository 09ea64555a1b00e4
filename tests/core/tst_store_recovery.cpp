#include "app/session/local_store.h"
#include "app/session/startup_providers.h"
#include "app/store/prefs_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

// A damaged or unusable preferences file at start-up: moved aside (never deleted) so that the
// store starts fresh, or named as unusable for the screen that says so.
class TestStoreRecovery : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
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
        QVERIFY(!PrefsStore::open(path));

        const StoreRecovery recovery = recoverPreferences(path);
        QCOMPARE(recovery.problem, StoreProblem::setAside);
        QVERIFY(recovery.movedAside);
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

    void folderInPlaceOfTheFileIsUnusable()
    {
        const QString path = m_dir.filePath(u"folder/prefs.sqlite"_s);
        QVERIFY(QDir().mkpath(path));
        const StoreRecovery recovery = recoverPreferences(path);
        QCOMPARE(recovery.problem, StoreProblem::unusable);
        QVERIFY(!recovery.movedAside);
        QVERIFY(recovery.detail.startsWith(path));
        QVERIFY(QFileInfo(path).isDir()); // nothing was moved or removed
    }
};

QTEST_GUILESS_MAIN(TestStoreRecovery)
#include "tst_store_recovery.moc"
