#include "app/store/file_lock.h"

#include <QCoreApplication>
#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#else
#include <QLockFile>
#endif

namespace orvex {

#ifdef Q_OS_UNIX
struct FileLock::Native
{
    int fd = -1;
};

std::unique_ptr<FileLock> FileLock::tryAcquire(const QString& path, Failure* failure)
{
    const auto fail = [failure](Failure why) {
        if (failure)
            *failure = why;
        return nullptr;
    };
    // The lock is the kernel's, not the file's contents, so nothing is synced to disk: a lock
    // file that must reach the platter first would cost every start a disk flush.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(Failure::error);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return fail(held ? Failure::held : Failure::error);
    }
    // Who holds it, for a person looking at the folder.
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const auto written = ::pwrite(fd, holder.constData(), size_t(holder.size()), 0);
    }
    std::unique_ptr<FileLock> lock(new FileLock);
    lock->m_native = std::make_unique<Native>(Native{fd});
    if (failure)
        *failure = Failure::none;
    return lock;
}

FileLock::~FileLock()
{
    // The file stays: removing it could let a second process lock a new file while a third still
    // holds the old one.
    if (m_native && m_native->fd >= 0)
        ::close(m_native->fd);
}
#else
struct FileLock::Native
{
    explicit Native(const QString& path) : file(path) { }
    QLockFile file;
};

std::unique_ptr<FileLock> FileLock::tryAcquire(const QString& path, Failure* failure)
{
    std::unique_ptr<FileLock> lock(new FileLock);
    lock->m_native = std::make_unique<Native>(path);
    lock->m_native->file.setStaleLockTime(0);
    if (!lock->m_native->file.tryLock(0)) {
        if (failure)
            *failure = lock->m_native->file.error() == QLockFile::LockFailedError ? Failure::held : Failure::error;
        return nullptr;
    }
    if (failure)
        *failure = Failure::none;
    return lock;
}

FileLock::~FileLock() = default;
#endif

} // namespace orvex
