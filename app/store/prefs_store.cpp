#include "app/store/prefs_store.h"

#include "app/store/background_priority.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QUuid>

#include <algorithm>
#include <array>
#include <atomic>

namespace orvex {

namespace {

constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;

std::atomic<bool> g_failOpensAsFull{false};

int sqliteCodeOf(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code : -1;
}

// `busyMs`: how long a statement waits for another program's lock. The writer waits long; an
// open at start-up waits little, so that a held lock soon says so on screen.
QSqlDatabase openConnection(
    const QString& path, const QString& name, QString* error, int busyMs = 5000, QSqlError* failure = nullptr)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        if (failure)
            *failure = db.lastError();
        return db;
    }
    QSqlQuery q(db);
    // A lock held by another program stops here; any other refusal of the journal mode shows in
    // the statements that follow.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
        const int code = sqliteCodeOf(q.lastError()) & 0xff;
        if (code == kSqliteBusy || code == kSqliteLocked) {
            if (error)
                *error = q.lastError().text();
            if (failure)
                *failure = q.lastError();
            db.close();
            return db;
        }
    }
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    q.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(busyMs));
    return db;
}

QString connectionName()
{
    return QStringLiteral("orvex-prefs-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// One value straight from the file, as bytes; none when it is not there or cannot be read.
std::optional<QByteArray> readFromFile(const QString& path, const QString& key)
{
    const QString name = connectionName();
    std::optional<QByteArray> out;
    {
        QString error;
        QSqlDatabase db = openConnection(path, name, &error);
        if (db.isOpen()) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT CAST(value AS BLOB) FROM prefs WHERE key = ?"));
            q.addBindValue(key);
            if (q.exec() && q.next())
                out = q.value(0).toByteArray();
            else
                error = q.lastError().text();
            db.close();
        }
        if (!out)
            qWarning("preferences: cannot read \"%s\": %s", qPrintable(key), qPrintable(error));
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// The files open in this process. Two instances on one file would each keep their own copy and
// write over each other's values, so a file has one instance while anyone holds it.
struct OpenFiles
{
    QMutex mutex;
    QWaitCondition closed;
    QHash<QString, std::weak_ptr<PrefsStore>> stores;
};

OpenFiles& openFiles()
{
    static OpenFiles* files = new OpenFiles; // lives for the whole run
    return *files;
}

// One name per file, whatever spelling of its path reaches it.
QString fileKey(const QString& path)
{
    const QFileInfo info(path);
    if (const QString canonical = info.canonicalFilePath(); !canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + u'/' + info.fileName();
}

qint64 bytesFreeFor(const QString& path)
{
    const QStorageInfo volume(QFileInfo(path).absolutePath());
    return volume.isValid() ? volume.bytesAvailable() : -1;
}

} // namespace

PrefsStore::OpenFailure PrefsStore::classifyOpenError(int sqliteCode, qint64 bytesFree)
{
    switch (sqliteCode & 0xff) {
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return OpenFailure::damaged;
    case kSqliteBusy:
    case kSqliteLocked:
        return OpenFailure::locked;
    case 13: // SQLITE_FULL
        return OpenFailure::full;
    default:
        // A full disk often shows as an I/O error (the shared-memory file cannot grow).
        return bytesFree >= 0 && bytesFree < 4 * 1024 * 1024 ? OpenFailure::full : OpenFailure::unreadable;
    }
}

std::optional<QByteArray> PrefsStore::salvageValue(const QString& path, const QString& key)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const QString name = connectionName();
    std::optional<QByteArray> out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"));
        if (db.open()) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (q.prepare(QStringLiteral("SELECT CAST(value AS BLOB) FROM prefs WHERE key = ?"))) {
                q.addBindValue(key);
                if (q.exec() && q.next())
                    out = q.value(0).toByteArray();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

void PrefsStore::setFailOpensAsFullForTests(bool fail)
{
    g_failOpensAsFull = fail;
}

std::shared_ptr<PrefsStore> PrefsStore::open(
    const QString& path, QString* error, OpenFailure* failure, const QStringList& lazyKeys)
{
    if (failure)
        *failure = OpenFailure::unreadable;
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create the folder of the preferences");
        return nullptr;
    }
    const QString key = fileKey(path);
    OpenFiles& files = openFiles();
    QMutexLocker filesLock(&files.mutex);
    for (;;) {
        const auto it = files.stores.constFind(key);
        if (it == files.stores.cend())
            break;
        if (auto live = it->lock())
            return live;
        // Let go by its last holder and still writing its last batch: read the file after that.
        files.closed.wait(&files.mutex);
    }

    // One process per file: a second instance would keep its own copy and write over ours.
    FileLock::Failure lockFailure = FileLock::Failure::none;
    auto lock = FileLock::tryAcquire(path + u".lock", &lockFailure);
    if (!lock) {
        if (lockFailure == FileLock::Failure::held) {
            if (failure)
                *failure = OpenFailure::inUse;
            if (error)
                *error = QStringLiteral("the preferences are in use by another running instance");
        } else {
            if (failure)
                *failure = classifyOpenError(-1, bytesFreeFor(path));
            if (error)
                *error = QStringLiteral("cannot lock the preferences");
        }
        return nullptr;
    }

    if (g_failOpensAsFull) {
        if (failure)
            *failure = OpenFailure::full;
        if (error)
            *error = QStringLiteral("database or disk is full (test)");
        return nullptr;
    }

    QHash<QString, QByteArray> values;
    QSet<QString> onDisk;
    const QString name = connectionName();
    bool ok = false;
    QSqlError sqlFailure;
    {
        // A lock held by another program is waited for briefly: the screen then says so.
        QSqlDatabase db = openConnection(path, name, error, 1000, &sqlFailure);
        if (db.isOpen()) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            // The lazy keys' values stay in the file until read: opening reads only that they
            // are there (SQLite loads a value only where the CASE takes it), the rest as bytes,
            // never through UTF-16.
            QString marks;
            for (qsizetype i = 0; i < lazyKeys.size(); ++i)
                marks += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
            ok = q.exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"));
            if (ok) {
                ok = q.prepare(lazyKeys.isEmpty()
                        ? QStringLiteral("SELECT key, 0, CAST(value AS BLOB) FROM prefs")
                        : QStringLiteral("SELECT key, key IN (%1), CASE WHEN key IN (%1) THEN NULL ELSE "
                                         "CAST(value AS BLOB) END FROM prefs")
                              .arg(marks));
                for (int pass = 0; pass < 2; ++pass)
                    for (const QString& k : lazyKeys)
                        q.addBindValue(k);
                ok = ok && q.exec();
            }
            while (ok && q.next()) {
                if (q.value(1).toInt() == 0)
                    values.insert(q.value(0).toString(), q.value(2).toByteArray());
                else
                    onDisk.insert(q.value(0).toString());
            }
            // A row that cannot be read ends the walk like the last one: the file did not open
            // whole, and what it holds would be lost to the next writes.
            if (ok && q.lastError().isValid())
                ok = false;
            if (!ok) {
                sqlFailure = q.lastError();
                if (error)
                    *error = q.lastError().text();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok) {
        if (failure)
            *failure = classifyOpenError(sqliteCodeOf(sqlFailure), bytesFreeFor(path));
        return nullptr;
    }
    if (failure)
        *failure = OpenFailure::none;
    std::shared_ptr<PrefsStore> store(
        new PrefsStore(path, std::move(values), std::move(onDisk), std::move(lock)), [key](PrefsStore* prefs) {
            delete prefs; // writes what is pending first
            OpenFiles& files = openFiles();
            QMutexLocker lock(&files.mutex);
            files.stores.remove(key);
            files.closed.wakeAll();
        });
    files.stores.insert(key, store);
    return store;
}

PrefsStore::PrefsStore(
    QString path, QHash<QString, QByteArray> values, QSet<QString> onDisk, std::unique_ptr<FileLock> lock)
    : m_path(std::move(path)), m_values(std::move(values)), m_onDisk(std::move(onDisk)), m_lock(std::move(lock))
{
    m_writer = std::thread([this] { writerLoop(); });
}

PrefsStore::~PrefsStore()
{
    {
        QMutexLocker lock(&m_queueMutex);
        m_stop = true;
        m_queueChanged.wakeAll();
    }
    m_writer.join();
}

std::optional<QString> PrefsStore::value(const QString& key) const
{
    const std::optional<QByteArray> utf8 = bytes(key);
    if (!utf8)
        return std::nullopt;
    // An empty value is an empty text, not a null one.
    return utf8->isEmpty() ? QStringLiteral("") : QString::fromUtf8(*utf8);
}

std::optional<QByteArray> PrefsStore::bytes(const QString& key) const
{
    {
        QMutexLocker lock(&m_mutex);
        if (const auto it = m_values.constFind(key); it != m_values.cend())
            return *it;
        if (!m_onDisk.contains(key))
            return std::nullopt;
    }
    // Read outside the lock: a cache of megabytes must not hold up the other keys. The file has
    // the latest value of a key that is not in memory, since it leaves memory only once written.
    std::optional<QByteArray> loaded = readFromFile(m_path, key);
    QMutexLocker lock(&m_mutex);
    ++m_lazyReads;
    if (const auto it = m_values.constFind(key); it != m_values.cend())
        return *it; // written meanwhile
    if (!m_onDisk.contains(key))
        return std::nullopt; // removed meanwhile
    return loaded;
}

bool PrefsStore::contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key) || m_onDisk.contains(key);
}

int PrefsStore::lazyReads() const
{
    QMutexLocker lock(&m_mutex);
    return m_lazyReads;
}

void PrefsStore::store(const QString& key, QByteArray utf8)
{
    // Called with m_mutex held.
    m_onDisk.remove(key);
    m_values.insert(key, utf8);
    ++m_versions[key];
    queueWrite(key, std::move(utf8));
}

void PrefsStore::set(const QString& key, const QString& value)
{
    QMutexLocker lock(&m_mutex);
    store(key, value.toUtf8());
}

void PrefsStore::setBytes(const QString& key, QByteArray utf8)
{
    QMutexLocker lock(&m_mutex);
    store(key, std::move(utf8));
}

void PrefsStore::remove(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    m_values.remove(key);
    m_onDisk.remove(key);
    ++m_versions[key];
    queueWrite(key, std::nullopt);
}

void PrefsStore::update(const QString& key, const std::function<Change(const std::optional<QString>&)>& mutate)
{
    updateBytes(key, [&](const std::optional<QByteArray>& stored) {
        std::optional<QString> text;
        if (stored)
            text = stored->isEmpty() ? QStringLiteral("") : QString::fromUtf8(*stored);
        return mutate(text);
    });
}

void PrefsStore::updateBytes(const QString& key, const std::function<Change(const std::optional<QByteArray>&)>& mutate)
{
    for (;;) {
        quint64 seen = 0;
        {
            QMutexLocker lock(&m_mutex);
            seen = m_versions.value(key);
        }
        const std::optional<QByteArray> current = bytes(key);
        const Change change = mutate(current);
        QMutexLocker lock(&m_mutex);
        if (m_versions.value(key) != seen)
            continue; // another write came in meanwhile: apply the change to that one
        switch (change.kind) {
        case Change::Kind::Keep:
            return;
        case Change::Kind::Set:
            store(key, change.utf8.isNull() ? change.value.toUtf8() : change.utf8);
            return;
        case Change::Kind::Remove:
            m_values.remove(key);
            m_onDisk.remove(key);
            ++m_versions[key];
            queueWrite(key, std::nullopt);
            return;
        }
    }
}

void PrefsStore::releaseWritten(const QHash<QString, std::optional<QByteArray>>& batch)
{
    // A large value that reached the file and has not changed since leaves memory; it is read
    // again from the file when asked for.
    QMutexLocker lock(&m_mutex);
    for (auto it = batch.cbegin(); it != batch.cend(); ++it) {
        if (!it.value() || it.value()->size() <= kLazyBytes)
            continue;
        const auto held = m_values.find(it.key());
        if (held != m_values.end() && held->isSharedWith(*it.value())) {
            m_values.erase(held);
            m_onDisk.insert(it.key());
        }
    }
}

void PrefsStore::queueWrite(const QString& key, const std::optional<QByteArray>& value)
{
    // Called with m_mutex held, so the queue sees the writes in the order of the memory copy.
    QMutexLocker lock(&m_queueMutex);
    m_pending.insert(key, value);
    ++m_queuedSeq;
    m_queueChanged.wakeAll();
}

quint64 PrefsStore::writeSequence() const
{
    QMutexLocker lock(&m_queueMutex);
    return m_queuedSeq;
}

bool PrefsStore::isWritten(quint64 sequence) const
{
    QMutexLocker lock(&m_queueMutex);
    return m_writtenSeq >= sequence;
}

bool PrefsStore::waitWritten(quint64 sequence, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    QMutexLocker lock(&m_queueMutex);
    // A batch begun after the wait began that failed: the caller hears of it now, not at the limit.
    const quint64 batchesBefore = m_batches;
    while (m_writtenSeq < sequence) {
        if (m_lastFailedBatch > batchesBefore)
            return false;
        if (!m_queueChanged.wait(&m_queueMutex, deadline))
            return m_writtenSeq >= sequence;
    }
    return true;
}

void PrefsStore::setWriteFailureHandler(std::function<void(const QString&)> handler)
{
    QMutexLocker lock(&m_queueMutex);
    m_onFailure = std::move(handler);
}

void PrefsStore::setFailWritesForTests(bool fail)
{
    QMutexLocker lock(&m_queueMutex);
    m_failWrites = fail;
    m_queueChanged.wakeAll();
}

bool PrefsStore::flush()
{
    return waitWritten(writeSequence(), std::chrono::minutes(1));
}

void PrefsStore::flushAll()
{
    QList<std::shared_ptr<PrefsStore>> live;
    {
        OpenFiles& files = openFiles();
        QMutexLocker lock(&files.mutex);
        for (const std::weak_ptr<PrefsStore>& store : std::as_const(files.stores))
            if (auto s = store.lock())
                live.append(std::move(s));
    }
    for (const auto& store : live)
        if (!store->flush())
            qWarning("preferences: some changes could not be written to %s", qPrintable(store->path()));
}

void PrefsStore::writerLoop()
{
    lowerThisThreadForBackgroundWork();
    const QString name = connectionName();
    {
        QString error;
        QSqlDatabase db = openConnection(m_path, name, &error);
        if (!db.isOpen())
            qWarning("preferences: cannot open the store for writing: %s", qPrintable(error));
        // Waits after a failed batch: the writes stay queued and are tried again.
        static constexpr std::array<int, 5> retryMs{50, 200, 1000, 3000, 5000};
        for (;;) {
            QHash<QString, std::optional<QByteArray>> batch;
            quint64 batchSeq = 0;
            bool failWrites = false;
            {
                QMutexLocker lock(&m_queueMutex);
                m_writing = false;
                m_queueChanged.wakeAll();
                if (m_failures > 0 && !m_stop)
                    m_queueChanged.wait(
                        &m_queueMutex, QDeadlineTimer(retryMs[size_t(std::min<int>(m_failures, retryMs.size()) - 1)]));
                while (m_pending.isEmpty() && !m_stop)
                    m_queueChanged.wait(&m_queueMutex);
                if (m_pending.isEmpty() && m_stop)
                    break;
                batch.swap(m_pending);
                batchSeq = m_queuedSeq;
                ++m_batches;
                failWrites = m_failWrites;
                m_writing = true;
            }
            // One transaction per batch: either all of it reaches the disk or none.
            // The bytes go in as they are and become text in the file (UTF-8, the database's
            // encoding): no trip through UTF-16 for caches of megabytes.
            QSqlQuery upsert(db);
            upsert.prepare(QStringLiteral("INSERT INTO prefs (key, value) VALUES (?, CAST(? AS TEXT)) "
                                          "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
            QSqlQuery del(db);
            del.prepare(QStringLiteral("DELETE FROM prefs WHERE key = ?"));
            bool ok = db.isOpen() && !failWrites;
            if (ok)
                ok = db.transaction();
            for (auto it = batch.cbegin(); it != batch.cend() && ok; ++it) {
                if (it.value()) {
                    upsert.bindValue(0, it.key());
                    // An empty value is bound as an empty text: empty bytes would bind as NULL.
                    if (it.value()->isEmpty())
                        upsert.bindValue(1, QStringLiteral(""));
                    else
                        upsert.bindValue(1, *it.value());
                    ok = upsert.exec();
                } else {
                    del.bindValue(0, it.key());
                    ok = del.exec();
                }
            }
            if (ok && db.commit()) {
                releaseWritten(batch);
                QMutexLocker lock(&m_queueMutex);
                m_writtenSeq = std::max(m_writtenSeq, batchSeq);
                const bool recovered = m_failures >= 3;
                m_failures = 0;
                if (recovered && m_onFailure)
                    m_onFailure(QString());
                m_queueChanged.wakeAll();
                continue;
            }
            if (db.isOpen())
                db.rollback();
            const QString reason = failWrites ? QStringLiteral("disk full (test)")
                : db.isOpen()                 ? db.lastError().text()
                                              : QStringLiteral("the store cannot be opened for writing");
            qWarning("preferences: a write failed: %s", qPrintable(reason));
            QMutexLocker lock(&m_queueMutex);
            // Nothing is dropped: what no newer write replaced goes back into the queue.
            for (auto it = batch.cbegin(); it != batch.cend(); ++it)
                if (!m_pending.contains(it.key()))
                    m_pending.insert(it.key(), it.value());
            ++m_failures;
            m_lastFailedBatch = m_batches;
            if (m_failures == 3 && m_onFailure)
                m_onFailure(reason);
            m_queueChanged.wakeAll();
            if (m_stop && m_failures >= 3) {
                qWarning("preferences: %lld writes could not be saved before the end", qlonglong(m_pending.size()));
                break;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace orvex
