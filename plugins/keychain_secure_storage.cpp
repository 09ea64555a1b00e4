/*
 * Stores secrets in the system keychain through QtKeychain, with a wrapper that can keep them in
 * memory instead. The keychain class runs one job per operation and turns its error into a text
 * code. The wrapper tries the keychain first and reads those codes to decide whether there is a
 * keychain at all. Once it has switched to memory, later operations skip the keychain.
 */
#include "plugins/keychain_secure_storage.h"

#include <QDebug>
#include <QTimer>

#include <utility>

#include <QCoro/QCoroSignal>

#include <qt6keychain/keychain.h>

namespace orvex {

namespace {

// meansNoKeychain compares these strings, so a changed code must be changed there too.
QString errorCode(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return QStringLiteral("none");
    case QKeychain::EntryNotFound:
        return QStringLiteral("not_found");
    case QKeychain::CouldNotDeleteEntry:
        return QStringLiteral("could_not_delete");
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("access_denied_by_user");
    case QKeychain::AccessDenied:
        return QStringLiteral("access_denied");
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("no_backend");
    case QKeychain::NotImplemented:
        return QStringLiteral("not_implemented");
    case QKeychain::OtherError:
        break;
    }
    return QStringLiteral("other");
}

// Runs a keychain job to its end. The job starts from the event loop, after the wait is in place,
// so an answer given at once is not missed.
QCoro::Task<void> runJob(QKeychain::Job* job)
{
    // The callers keep their jobs as local variables, which a job must not delete by itself.
    job->setAutoDelete(false);
    // Without a keychain the job fails instead of storing the secret unencrypted.
    job->setInsecureFallback(false);
    QTimer::singleShot(0, job, [job] { job->start(); });
    co_await qCoro(job, &QKeychain::Job::finished);
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service) : m_service(std::move(service)) { }

QCoro::Task<PlatformResult<std::optional<QString>>> KeychainSecureStorage::read(QString key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    co_await runJob(&job);
    if (job.error() == QKeychain::NoError)
        co_return PlatformResult<std::optional<QString>>::success(job.textData());
    // A missing entry is a successful read without a value, so callers can tell it from a keychain
    // that failed.
    if (job.error() == QKeychain::EntryNotFound)
        co_return PlatformResult<std::optional<QString>>::success(std::nullopt);
    co_return PlatformResult<std::optional<QString>>::failure({errorCode(job.error()), job.errorString()});
}

QCoro::Task<PlatformStatus> KeychainSecureStorage::write(QString key, QString value)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(value);
    co_await runJob(&job);
    if (job.error() == QKeychain::NoError)
        co_return PlatformStatus::success();
    co_return PlatformStatus::failure({errorCode(job.error()), job.errorString()});
}

QCoro::Task<PlatformStatus> KeychainSecureStorage::remove(QString key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    co_await runJob(&job);
    // Removing an entry that does not exist reaches the wanted state and counts as success.
    if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound)
        co_return PlatformStatus::success();
    co_return PlatformStatus::failure({errorCode(job.error()), job.errorString()});
}

FallbackSecureStorage::FallbackSecureStorage(std::unique_ptr<SecureStorage> keychain) : m_keychain(std::move(keychain))
{ }

bool FallbackSecureStorage::meansNoKeychain(const PlatformError& error)
{
    // A denied access is not in this list: the keychain is there, and its refusal goes back to the
    // caller.
    return error.code == u"no_backend" || error.code == u"not_implemented" || error.code == u"other"
        || error.code == u"unavailable";
}

// Returns true when the caller should carry on in memory. One success rules that out for good,
// because secrets may already be in the keychain and a switch would hide them; later errors are
// then passed on. For example, "no_backend" on the first read switches to memory, but after a
// successful read the same error is returned.
bool FallbackSecureStorage::fallBackAfter(const std::optional<PlatformError>& error)
{
    if (!error) {
        m_keychainAnswered = true;
        return false;
    }
    if (m_keychainAnswered || !meansNoKeychain(*error))
        return false;
    // Said once, also when several reads were on their way together.
    if (!std::exchange(m_memoryOnly, true)) {
        qWarning().noquote() << u"secure storage: no keychain answers (" + error->message
                + u"); secrets are kept in memory for this run only";
    }
    return true;
}

QCoro::Task<PlatformResult<std::optional<QString>>> FallbackSecureStorage::read(QString key)
{
    if (!m_memoryOnly) {
        auto result = co_await m_keychain->read(key);
        if (!fallBackAfter(result.ok() ? std::nullopt : std::optional(result.error())))
            co_return result;
    }
    // Reached at once in memory mode, or right after the keychain attempt that caused the switch;
    // an unknown key gives an empty success, as with the keychain.
    const auto it = m_memory.constFind(key);
    co_return PlatformResult<std::optional<QString>>::success(
        it == m_memory.constEnd() ? std::nullopt : std::optional(*it));
}

QCoro::Task<PlatformStatus> FallbackSecureStorage::write(QString key, QString value)
{
    if (!m_memoryOnly) {
        auto status = co_await m_keychain->write(key, value);
        if (!fallBackAfter(status.error))
            co_return status;
    }
    // The value whose keychain write just failed is kept here, so the caller sees a success and
    // need not repeat the call.
    m_memory.insert(key, value);
    co_return PlatformStatus::success();
}

QCoro::Task<PlatformStatus> FallbackSecureStorage::remove(QString key)
{
    if (!m_memoryOnly) {
        auto status = co_await m_keychain->remove(key);
        if (!fallBackAfter(status.error))
            co_return status;
    }
    m_memory.remove(key);
    co_return PlatformStatus::success();
}

} // namespace orvex
