/*
 * Shares a file by saving it under a free name in the share folder and then opening the saved
 * copy. The requested name is first cut down to a plain file name, then numbered if that name is
 * taken. A failure to open is reported apart from a failure to save, because the copy stays on
 * disk.
 */
#include "plugins/desktop_sharing.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace orvex {

QString safeShareFileName(const QString& requested)
{
    QString name = requested;
    // Backslashes count as separators on every platform: "..\docs\a.pdf" gives "a.pdf", and
    // "docs/" leaves nothing and gives "shared".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1).trimmed();
    if (name.isEmpty() || name == u"." || name == u"..")
        return QStringLiteral("shared");
    return name;
}

namespace {

// "report.pdf", "report (2).pdf", ... so that an earlier copy is never overwritten.
QString freePath(const QDir& dir, const QString& name)
{
    const QFileInfo info(name);
    // Only the last suffix is split off, so a second "a.tar.gz" becomes "a.tar (2).gz".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    QString candidate = dir.filePath(name);
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = dir.filePath(base + u" (" + QString::number(n) + u')' + suffix);
    return candidate;
}

} // namespace

DesktopSharing::DesktopSharing(QString folder, Opener opener) : m_folder(std::move(folder)), m_opener(std::move(opener))
{
    if (m_folder.isEmpty()) {
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty())
            documents = QDir::tempPath();
        m_folder = QDir(documents).filePath(QStringLiteral("Orvex Pro"));
    }
    if (!m_opener)
        m_opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QCoro::Task<PlatformResult<QString>> DesktopSharing::shareFile(SharedFile file, QString subject)
{
    Q_UNUSED(subject);
    QDir dir(m_folder);
    // Creates the folder with its missing parents, and also succeeds when it already exists.
    if (!dir.mkpath(QStringLiteral(".")))
        co_return PlatformResult<QString>::failure({QStringLiteral("failed"), u"Cannot create " + m_folder});

    const QString path = freePath(dir, safeShareFileName(file.fileName));
    // The bytes reach the final name only on commit, so a failed write leaves no partial file
    // there.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes) != file.bytes.size() || !out.commit())
        co_return PlatformResult<QString>::failure({QStringLiteral("failed"), u"Cannot write " + path});

    // The error message is the path itself, so the caller can still say where the copy is.
    if (!m_opener(QUrl::fromLocalFile(path)))
        co_return PlatformResult<QString>::failure({Sharing::kSavedNotOpened.toString(), path});
    co_return PlatformResult<QString>::success(path);
}

} // namespace orvex
