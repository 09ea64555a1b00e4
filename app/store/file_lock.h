#pragma once

#include <QString>

#include <memory>

namespace orvex {

// An exclusive lock on a file for the life of the object, held by the operating system: a process
// that dies, even killed, lets go of it at once, so a left-over file never blocks the next start.
class FileLock
{
public:
    enum class Failure { none, held, error };

    // Takes the lock on `path` (created when missing) without waiting; nullptr and a reason when not.
    static std::unique_ptr<FileLock> tryAcquire(const QString& path, Failure* failure = nullptr);
    ~FileLock();

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    FileLock() = default;
    struct Native;
    std::unique_ptr<Native> m_native;
};

} // namespace orvex
