#pragma once

#include "app/store/file_lock.h"
#include "app/store/store_open_failure.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace orvex {

// The preferences store: one key-value table in SQLite, held in memory (as UTF-8) for synchronous
// reads and written by one writer thread, every batch in a transaction (WAL), so that a crash never
// leaves a half-written value. Large values (caches) stay on disk until someone reads them, and go
// back to being on disk only once written, so a long run does not hold every cache twice. Safe to
// use from any thread.
class PrefsStore
{
public:
    // Opens (creating when needed) the database file and reads it whole; nullptr on failure. A file
    // that is open already in this process gives the same instance.
    // Only one process may hold a file: a second one gets nullptr and `inUse` set; the other
    // reasons are those of `StoreOpenFailure`.
    using OpenFailure = StoreOpenFailure;
    // The failure a database error at opening stands for (SQLite's result code, primary or
    // extended); `bytesFree` is the room left on the file's disk, negative when unknown.
    static OpenFailure classifyOpenError(int sqliteCode, qint64 bytesFree);
    // One value read straight from a file that does not open as a store (a damaged one), read
    // only and without touching it: what of it can still be read. None when it cannot.
    static std::optional<QByteArray> salvageValue(const QString& path, const QString& key);
    // `lazyKeys` (caches) stay in the file until read.
    static std::shared_ptr<PrefsStore> open(const QString& path, QString* error = nullptr,
        OpenFailure* failure = nullptr, const QStringList& lazyKeys = {});
    // Writes what is still pending before it goes.
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Values above this size leave memory once written, and are read from the file when asked for.
    static constexpr qsizetype kLazyBytes = 16 * 1024;

    std::optional<QString> value(const QString& key) const;
    // The value as stored (UTF-8), without a trip through UTF-16: for caches of megabytes. A large
    // value not read yet is read from the file here, on the caller's thread.
    std::optional<QByteArray> bytes(const QString& key) const;
    bool contains(const QString& key) const;
    void set(const QString& key, const QString& value);
    void setBytes(const QString& key, QByteArray utf8);
    void remove(const QString& key);

    // What a read-modify-write does with the value it was given.
    struct Change
    {
        enum class Kind { Keep, Set, Remove } kind = Kind::Keep;
        QString value;
        QByteArray utf8; // set instead of `value` by setBytes
        static Change keep() { return {}; }
        static Change set(QString v) { return {Kind::Set, std::move(v), {}}; }
        static Change setBytes(QByteArray v) { return {Kind::Set, {}, std::move(v)}; }
        static Change remove() { return {Kind::Remove, {}, {}}; }
    };
    // Read-modify-write of one key that never loses a concurrent write: `mutate` sees the current
    // value and runs again on the newer one whenever the key changed meanwhile. `mutate` may run
    // long (it runs outside the lock) and more than once.
    void update(const QString& key, const std::function<Change(const std::optional<QString>&)>& mutate);
    void updateBytes(const QString& key, const std::function<Change(const std::optional<QByteArray>&)>& mutate);

    // How many large values were read from the file since it opened (tests of what start-up reads).
    int lazyReads() const;

    // Blocks until everything written so far is on disk (tests, shutdown). False when the disk
    // refuses the writes: they stay queued in memory and the writer keeps trying.
    bool flush();
    // Flushes every store open in this process (the end of the run).
    static void flushAll();

    // A number that grows with every write; `isWritten` says whether the writes up to it reached
    // the disk, `waitWritten` blocks for that (false when it failed or the time ran out).
    quint64 writeSequence() const;
    bool isWritten(quint64 sequence) const;
    bool waitWritten(quint64 sequence, std::chrono::milliseconds limit);

    // Called on the writer thread when writes keep failing (after a few tries; once until one
    // succeeds again) with the database's error, and with the empty text once they succeed again.
    void setWriteFailureHandler(std::function<void(const QString& error)> handler);
    // Writes in a test fail while this is set (a full disk without a full disk).
    void setFailWritesForTests(bool fail);
    // Opens in a test fail as if the disk were full while this is set.
    static void setFailOpensAsFullForTests(bool fail);
    QString path() const { return m_path; }

private:
    PrefsStore(QString path, QHash<QString, QByteArray> values, QSet<QString> onDisk, std::unique_ptr<FileLock> lock);
    void store(const QString& key, QByteArray utf8);
    void queueWrite(const QString& key, const std::optional<QByteArray>& value);
    void writerLoop();
    void releaseWritten(const QHash<QString, std::optional<QByteArray>>& batch);

    const QString m_path;
    mutable QMutex m_mutex;
    mutable QHash<QString, QByteArray> m_values; // UTF-8
    mutable QSet<QString> m_onDisk; // large values that are in the file only
    mutable int m_lazyReads = 0;
    QHash<QString, quint64> m_versions;

    mutable QMutex m_queueMutex;
    QWaitCondition m_queueChanged;
    QHash<QString, std::optional<QByteArray>> m_pending; // latest value per key; none = remove
    bool m_writing = false;
    bool m_stop = false;
    quint64 m_queuedSeq = 0; // the sequence of the latest write queued
    quint64 m_writtenSeq = 0; // every write up to this one is on disk
    int m_failures = 0; // failed batches in a row
    quint64 m_batches = 0; // batches taken so far
    quint64 m_lastFailedBatch = 0; // the number of the last batch that failed
    bool m_failWrites = false;
    std::function<void(const QString&)> m_onFailure;
    std::unique_ptr<FileLock> m_lock;
    std::thread m_writer;
};

} // namespace orvex
